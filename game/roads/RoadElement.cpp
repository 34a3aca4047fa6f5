#include "game/roads/RoadElement.h"

#include "engine/core/Engine.h"
#include "engine/math/Quaternion.h"
#include "engine/tween/Tween.h"
#include "game/grid/GridCell.h"
#include "game/roads/RoadManager.h"
#include "game/toolkit/Pooling.h"

namespace game {

using engine::Vector3;

namespace {

/// Below this a direction counts as none (the neighbour stands on the tile itself).
constexpr float MIN_DIRECTION_DISTANCE = 0.00001f;
/// Two unit directions whose sum is shorter than this point opposite ways: the tile is straight.
constexpr float STRAIGHT_SUM_EPSILON = 1e-6f;

Vector3 DirectionTo(const Vector3& from, const Vector3& to) {
    const Vector3 delta = to - from;
    const float distance = delta.Magnitude();
    return distance < MIN_DIRECTION_DISTANCE ? Vector3::Zero() : delta / distance;
}

} // namespace

void RoadElement::Awake() {
    if (engine::Transform* holder = roadModelParent.Get()) {
        initialModelPos = holder->localPosition();
    }
    poolable = GetComponent<StandardPoolable>();
}

void RoadElement::Initialize(GridCell* owner) {
    GridElement::Initialize(owner);
    engine::Transform* holder = roadModelParent.Get();
    if (holder == nullptr) {
        return;
    }
    // A tile taken from the pool may still carry the tweens of its last placement.
    KillSpawnTweens();
    holder->SetLocalPosition(initialModelPos + Vector3{0, SPAWN_HEIGHT, 0});
    holder->SetLocalScale(Vector3::Zero());
    scaleTween_ =
        engine::Tween::Scale(*holder, MODEL_SCALE, SPAWN_TWEEN_SECONDS).SetEase(engine::Ease::OutBack);
    jumpTween_ = engine::Tween::LocalJump(*holder, initialModelPos, 1.0f, 1, SPAWN_TWEEN_SECONDS)
                     .SetEase(engine::Ease::OutBack)
                     .SetDelay(SPAWN_JUMP_DELAY);
}

void RoadElement::KillSpawnTweens() {
    scaleTween_.Kill();
    jumpTween_.Kill();
    scaleTween_ = {};
    jumpTween_ = {};
}

void RoadElement::SetRoadDirection(const Vector3& from, const Vector3& to) {
    const Vector3 position = transform().position();
    const Vector3 a = DirectionTo(position, from);
    const Vector3 b = DirectionTo(position, to);
    const Vector3 sum = a + b;

    float angle = 0;
    if (sum.SqrMagnitude() > STRAIGHT_SUM_EPSILON) {
        SetRoadVisual(RoadType::Corner);
        angle = Vector3::SignedAngle(intialCornerDir, sum, Vector3::Up());
        // The corner's first child dresses the outer side of the bend: only where a breakable touches the
        // tile, and never in a corner cell of the grid, where that side lies outside the city.
        if (roadModels.size() > 1 && roadModels[1]) {
            engine::Transform& corner = roadModels[1]->transform();
            if (corner.childCount() > 0) {
                bool show = false;
                if (GridCell* cell = GetOwnerCell()) {
                    int missing = 0;
                    for (const engine::Ref<GridCell>& neighbour : cell->GetCellNeighbors(false)) {
                        missing += neighbour ? 0 : 1;
                    }
                    show = missing != 2 && cell->GetNeighboursWithoutBreakablesCount(false) != 4;
                }
                corner.GetChild(0)->sceneObject().SetActive(show);
            }
        }
    } else {
        SetRoadVisual(RoadType::Straight);
        angle = Vector3::SignedAngle(initialStraightDir, a, Vector3::Up());
    }
    transform().SetRotation(engine::Quaternion::AngleAxis(angle, Vector3::Up()));
}

void RoadElement::SetRoadVisual(RoadType type) {
    roadType_ = type;
    // Every rebuild turns every tile of the loop: only a model whose state changes is switched, so a tile
    // that keeps its look costs no disable and enable of its renderers.
    const size_t shown = type == RoadType::Corner ? 1 : 0;
    for (size_t i = 0; i < roadModels.size(); ++i) {
        engine::SceneObject* model = roadModels[i].Get();
        const bool show = i == shown;
        if (model != nullptr && model->activeSelf() != show) {
            model->SetActive(show);
        }
    }
}

void RoadElement::DestroyGridElement() {
    KillSpawnTweens();
    if (StandardPoolable* own = poolable.Get()) {
        own->Dispose();
        return;
    }
    GridElement::DestroyGridElement();
}

} // namespace game

#include "game/collect/CollectableJobHandler.h"

#include "engine/core/Transform.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/StackController.h"
#include "game/services/Logger.h"

namespace game {

namespace {

const NamedLogger LOG("CollectableJobHandler");

} // namespace

void CollectableJobHandler::Awake() {
    SingletonComponent<CollectableJobHandler>::Awake();
    if (IsStray()) {
        return;
    }
    activeCollectables_.reserve(BUFFER_SIZE);
}

void CollectableJobHandler::Start() {
    TakeCar();
}

bool CollectableJobHandler::TakeCar() {
    if (firstCarPart != nullptr && carStack != nullptr && collectableHandler != nullptr) {
        return true;
    }
    if (const CarController* car = CarController::instance.Get()) {
        if (firstCarPart == nullptr && !car->GetCarParts().empty() && car->GetCarParts().front() != nullptr) {
            firstCarPart = &car->GetCarParts().front()->transform();
        }
        if (collectableHandler == nullptr) {
            collectableHandler = car->sceneObject().GetComponentInChildren<CollectableHandler>(true);
        }
    }
    if (carStack == nullptr && collectableHandler != nullptr) {
        carStack = collectableHandler->stackController();
    }
    const bool complete = firstCarPart != nullptr && carStack != nullptr && collectableHandler != nullptr;
    if (!complete && !carMissingReported_) {
        carMissingReported_ = true;
        LOG.LogWarning("no car with a front part, a pile and a CollectableHandler: nothing is picked up");
    }
    return complete;
}

void CollectableJobHandler::RegisterCollectable(CollectableController* collectable) {
    if (collectable != nullptr) {
        activeCollectables_.emplace_back(collectable);
    }
}

void CollectableJobHandler::Update() {
    // The car may be built into the scene after this handler started; TakeCar is cheap once complete.
    if (!TakeCar()) {
        return;
    }
    StackController& stack = *carStack;
    if (!stack.IsAvaiableForStacking()) {
        return;
    }
    const engine::Vector3 front = firstCarPart->position();
    const float rangeSquared = collectRange * collectRange;
    CollectableHandler& handler = *collectableHandler;

    // One compacting pass keeps the registration order: the pieces kept move down over the ones taken.
    size_t kept = 0;
    size_t i = 0;
    for (; i < activeCollectables_.size() && stack.IsAvaiableForStacking(); ++i) {
        CollectableController* piece = activeCollectables_[i].Get();
        // A piece destroyed, returned to its pool or piled by other means has left the roads.
        if (piece == nullptr || piece->collected || piece->insidePool()) {
            continue;
        }
        if (piece->CanBeCollected() &&
            (piece->transform().position() - front).SqrMagnitude() <= rangeSquared) {
            piece->Collected(handler);
            continue;
        }
        activeCollectables_[kept++] = activeCollectables_[i];
    }
    for (; i < activeCollectables_.size(); ++i) {
        activeCollectables_[kept++] = activeCollectables_[i];
    }
    activeCollectables_.resize(kept);
}

} // namespace game

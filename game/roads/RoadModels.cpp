#include "game/roads/RoadModels.h"

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/roads/RoadElement.h"
#include "game/toolkit/Pooling.h"

#include <vector>

namespace game {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshPiece;
using engine::Vector3;
namespace MeshBuilder = engine::MeshBuilder;

namespace {

constexpr Color ASPHALT{0.23f, 0.24f, 0.27f, 1};
constexpr Color LANE_MARK{0.96f, 0.93f, 0.78f, 1};
constexpr Color KERB{0.72f, 0.72f, 0.70f, 1};
constexpr Color PAVEMENT{0.80f, 0.78f, 0.72f, 1};

constexpr float HALF = ROAD_MODEL_SIDE / 2;
constexpr float MARK_HEIGHT = 0.02f;
constexpr float MARK_WIDTH = 0.12f;
constexpr float KERB_WIDTH = 0.14f;
constexpr float KERB_HEIGHT = 0.06f;

/// A box of `size` whose centre stands at `centre`. Without its bottom: a tile only turns about the
/// vertical and the stage's camera looks down on it, so a face looking straight down is only ever seen from
/// behind (culled), and the marks and kerbs lie on the slab anyway.
MeshPiece BoxAt(const Vector3& size, const Vector3& centre, const Color& color) {
    return {MeshBuilder::Box(size, color, MeshBuilder::BoxFace::ALL & ~MeshBuilder::BoxFace::NEGATIVE_Y),
            Matrix4x4::Translate(centre), Color::White()};
}

MeshPiece Slab() {
    return BoxAt({ROAD_MODEL_SIDE, ROAD_SLAB_HEIGHT, ROAD_MODEL_SIDE}, {0, ROAD_SLAB_HEIGHT / 2, 0}, ASPHALT);
}

/// Height of the centre of a mark lying on the slab.
constexpr float MarkY() {
    return ROAD_SLAB_HEIGHT + MARK_HEIGHT / 2;
}

} // namespace

std::shared_ptr<engine::Mesh> BuildStraightRoadMesh() {
    std::vector<MeshPiece> pieces{Slab()};
    // Three dashes, the middle one at the centre, so the line runs on across tiles in a row.
    constexpr float DASH = 0.4f;
    for (const float z : {-2 * HALF / 3, 0.0f, 2 * HALF / 3}) {
        pieces.push_back(BoxAt({MARK_WIDTH, MARK_HEIGHT, DASH}, {0, MarkY(), z}, LANE_MARK));
    }
    for (const float x : {-HALF + KERB_WIDTH / 2, HALF - KERB_WIDTH / 2}) {
        pieces.push_back(BoxAt({KERB_WIDTH, KERB_HEIGHT, ROAD_MODEL_SIDE},
                               {x, ROAD_SLAB_HEIGHT + KERB_HEIGHT / 2, 0}, KERB));
    }
    return MeshBuilder::Merge(pieces, "RoadStraight");
}

std::shared_ptr<engine::Mesh> BuildCornerRoadMesh() {
    std::vector<MeshPiece> pieces{Slab()};
    // The centre line: from the middle of the -x side to the centre, then to the middle of the -z side.
    constexpr float ARM = HALF * 0.6f;
    pieces.push_back(BoxAt({ARM, MARK_HEIGHT, MARK_WIDTH}, {-HALF + ARM / 2 + 0.1f, MarkY(), 0}, LANE_MARK));
    pieces.push_back(BoxAt({MARK_WIDTH, MARK_HEIGHT, ARM}, {0, MarkY(), -HALF + ARM / 2 + 0.1f}, LANE_MARK));
    pieces.push_back(BoxAt({MARK_WIDTH, MARK_HEIGHT, MARK_WIDTH}, {0, MarkY(), 0}, LANE_MARK));
    // Kerbs along the two closed sides (+x and +z) and a stub at the inner corner.
    const float kerbY = ROAD_SLAB_HEIGHT + KERB_HEIGHT / 2;
    pieces.push_back(
        BoxAt({KERB_WIDTH, KERB_HEIGHT, ROAD_MODEL_SIDE}, {HALF - KERB_WIDTH / 2, kerbY, 0}, KERB));
    pieces.push_back(
        BoxAt({ROAD_MODEL_SIDE, KERB_HEIGHT, KERB_WIDTH}, {0, kerbY, HALF - KERB_WIDTH / 2}, KERB));
    pieces.push_back(BoxAt({KERB_WIDTH * 2, KERB_HEIGHT, KERB_WIDTH * 2},
                           {-HALF + KERB_WIDTH, kerbY, -HALF + KERB_WIDTH}, KERB));
    return MeshBuilder::Merge(pieces, "RoadCorner");
}

std::shared_ptr<engine::Mesh> BuildCornerPavementMesh() {
    constexpr float SIDE = HALF * 0.55f;
    constexpr float HEIGHT = 0.12f;
    const std::vector<MeshPiece> pieces{BoxAt(
        {SIDE, HEIGHT, SIDE}, {HALF - SIDE / 2, ROAD_SLAB_HEIGHT + HEIGHT / 2, HALF - SIDE / 2}, PAVEMENT)};
    return MeshBuilder::Merge(pieces, "RoadCornerPavement");
}

engine::Template MakeRoadTileTemplate() {
    // Shared by every tile of the pool: the meshes are plain data and one material serves them all.
    auto straight = BuildStraightRoadMesh();
    auto corner = BuildCornerRoadMesh();
    auto pavement = BuildCornerPavementMesh();
    auto material = std::make_shared<engine::Material>(engine::Shader::TOON_OPAQUE);
    material->name = "Road";

    return {"RoadElement", [straight, corner, pavement, material](engine::SceneObject& root) {
                const auto addModel = [&material](const std::string& name, engine::Transform* parent,
                                                  const std::shared_ptr<engine::Mesh>& mesh) {
                    engine::SceneObject* object = engine::SceneObject::Create(name, parent);
                    object->AddComponent<engine::MeshFilter>(mesh);
                    object->AddComponent<engine::MeshRenderer>(material);
                    return object;
                };
                engine::SceneObject* holder =
                    engine::SceneObject::Create("RoadModelParent", &root.transform());
                holder->transform().SetLocalScale(Vector3::One() * RoadElement::MODEL_SCALE);
                engine::SceneObject* straightModel = addModel("Straight", &holder->transform(), straight);
                engine::SceneObject* cornerModel = addModel("Corner", &holder->transform(), corner);
                addModel("Pavement", &cornerModel->transform(), pavement);
                cornerModel->SetActive(false);

                root.AddComponent<StandardPoolable>();
                auto* element = root.AddComponent<RoadElement>();
                element->roadModelParent = &holder->transform();
                element->roadModels = {straightModel, cornerModel};
            }};
}

std::shared_ptr<PoolRecipe> MakeRoadRecipe(int32_t startingPoolSize) {
    auto recipe = std::make_shared<PoolRecipe>();
    recipe->name = "Road";
    recipe->poolableTemplate = MakeRoadTileTemplate();
    recipe->startingPoolSize = startingPoolSize;
    return recipe;
}

} // namespace game

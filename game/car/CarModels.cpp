/*
 * Builds the car's models in code: meshes made of coloured boxes, cylinders, cones and balls, and
 * the templates for a mergeable part and the effect of adding one. Each mesh function collects
 * pieces in a list and merges them into one mesh; the car bodies stand on y = 0 and face +z, while
 * hammer arms and heads are built round their own pivots. MakeCarPartTemplate makes the meshes of
 * the looks once, and its build function then hangs them under a new part, one object per look
 * with only the first active. Look numbers outside the table wrap round.
 */
#include "game/car/CarModels.h"

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/BreakableHandler.h"
#include "game/car/CarLevelLabel.h"
#include "game/car/HammerIdentifier.h"

#include <array>
#include <string>
#include <vector>

namespace game {

using engine::Color;
using engine::Matrix4x4;
using engine::MeshPiece;
using engine::Quaternion;
using engine::Vector3;
namespace MeshBuilder = engine::MeshBuilder;

namespace {

// These colours do not depend on the look; a wagon's body, its trim and the ends of its hammer
// take theirs from LOOK_COLORS.
constexpr Color TYRE{0.12f, 0.12f, 0.14f, 1};
constexpr Color RIM{0.70f, 0.72f, 0.75f, 1};
constexpr Color STEEL{0.55f, 0.57f, 0.60f, 1};
constexpr Color DARK_STEEL{0.30f, 0.31f, 0.34f, 1};
constexpr Color GLASS{0.55f, 0.80f, 0.95f, 1};
constexpr Color CAB{0.98f, 0.80f, 0.16f, 1};
constexpr Color LAMP{1.0f, 0.97f, 0.80f, 1};
constexpr Color ENGINE_RED{0.85f, 0.25f, 0.20f, 1};

/// Grey, blue, green, orange, red, gold: the colour climbs with the level, so the strongest parts stand out.
constexpr std::array<Color, CAR_LOOK_COUNT> LOOK_COLORS{{
    {0.62f, 0.66f, 0.70f, 1},
    {0.25f, 0.55f, 0.92f, 1},
    {0.30f, 0.75f, 0.38f, 1},
    {0.96f, 0.55f, 0.18f, 1},
    {0.88f, 0.22f, 0.25f, 1},
    {0.98f, 0.80f, 0.22f, 1},
}};

// The radius is also the height of a wheel's centre, so changing it keeps the tyres touching y = 0
// but moves them against the chassis.
constexpr float WHEEL_RADIUS = 0.09f;
constexpr float WHEEL_WIDTH = 0.06f;
constexpr int WHEEL_SEGMENTS = 10;
/// The label's box on its canvas, in canvas units.
constexpr float LABEL_WIDTH = 80;
constexpr float LABEL_HEIGHT = 40;
constexpr int LABEL_FONT_SIZE = 30;
/// Under the HUD, over the play area.
constexpr int LABEL_SORTING_ORDER = -50;

// The remainder of a negative number is zero or negative in C++, so a negative one is lifted by
// the count. With six looks, 6 gives 0, 7 gives 1 and -1 gives 5, and the result is a valid index
// into LOOK_COLORS.
int32_t WrapLook(int32_t look) {
    const int32_t index = look % CAR_LOOK_COUNT;
    return index < 0 ? index + CAR_LOOK_COUNT : index;
}

// Alpha is passed through, so a factor below 1 darkens the colour without making it transparent.
Color Darker(const Color& c, float factor) {
    return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

// `size` is the full extent, so a face lies half a size away from `centre`; the offsets in the
// meshes below build on that. The colour goes into the mesh, and the piece's own colour stays
// white.
MeshPiece BoxAt(const Vector3& size, const Vector3& centre, const Color& color) {
    return {MeshBuilder::Box(size, color), Matrix4x4::Translate(centre), Color::White()};
}

MeshPiece RoundedBoxAt(const Vector3& size, float bevel, const Vector3& centre, const Color& color) {
    return {MeshBuilder::RoundedBox(size, bevel, color), Matrix4x4::Translate(centre), Color::White()};
}

/// A cylinder lying along x (an axle, a wheel).
MeshPiece CylinderAlongX(float radius, float length, const Vector3& centre, const Color& color,
                         int segments = 10) {
    // The cylinder mesh stands along y, as UprightCylinder uses it unturned; 90 degrees about z
    // lays it along x.
    return {MeshBuilder::Cylinder(radius, length, segments, color),
            Matrix4x4::TRS(centre, Quaternion::Euler(0, 0, 90), Vector3::One()), Color::White()};
}

/// A cylinder lying along z (a tank).
MeshPiece CylinderAlongZ(float radius, float length, const Vector3& centre, const Color& color,
                         int segments = 12) {
    return {MeshBuilder::Cylinder(radius, length, segments, color),
            Matrix4x4::TRS(centre, Quaternion::Euler(90, 0, 0), Vector3::One()), Color::White()};
}

MeshPiece UprightCylinder(float radius, float height, const Vector3& centre, const Color& color,
                          int segments = 10) {
    return {MeshBuilder::Cylinder(radius, height, segments, color), Matrix4x4::Translate(centre),
            Color::White()};
}

/// A cone whose apex points along `direction` (a unit axis vector), its base centred at `base`.
MeshPiece ConeTowards(float radius, float height, const Vector3& base, const Vector3& direction,
                      const Color& color) {
    // The cone mesh points up and has its origin at half height. Turning it from up to `direction`
    // and moving it half a height that way puts the base centre on `base`; a height of 0.14 from y
    // = 0.54 is centred at 0.61 and ends at 0.68.
    const Quaternion turn = Quaternion::FromToRotation(Vector3::Up(), direction);
    return {MeshBuilder::Cone(radius, height, 8, color),
            Matrix4x4::TRS(base + direction * (height / 2), turn, Vector3::One()), Color::White()};
}

/// Four wheels under a body of half width `halfWidth` and half length `halfLength`.
void AddWheels(std::vector<MeshPiece>& pieces, float halfWidth, float halfLength) {
    for (const float x : {-halfWidth, halfWidth}) {
        for (const float z : {-halfLength, halfLength}) {
            pieces.push_back(
                CylinderAlongX(WHEEL_RADIUS, WHEEL_WIDTH, {x, WHEEL_RADIUS, z}, TYRE, WHEEL_SEGMENTS));
            // The rim shares the tyre's centre but is a tenth wider, 0.066 against 0.06, so it
            // stands out 0.003 on each side. At equal width the two end faces would coincide and
            // the rim would flicker or vanish.
            pieces.push_back(
                CylinderAlongX(WHEEL_RADIUS * 0.5f, WHEEL_WIDTH * 1.1f, {x, WHEEL_RADIUS, z}, RIM, 6));
        }
    }
}

/// Pieces scaled about the origin.
std::vector<MeshPiece> Scaled(std::vector<MeshPiece> pieces, float scale) {
    const Matrix4x4 s = Matrix4x4::Scale(Vector3::One() * scale);
    for (MeshPiece& piece : pieces) {
        // The scale is multiplied on the left, so it acts after a piece's own placement and
        // stretches its offset along with its size. On the right it would grow each piece where it
        // stands and break the joints between them.
        piece.transform = s * piece.transform;
    }
    return pieces;
}

// The object gets its own filter and renderer, but the mesh and material are shared with whatever
// else holds the pointers, so changing either shows on the other users too.
engine::SceneObject* AddModel(const std::string& name, engine::Transform* parent,
                              const std::shared_ptr<engine::Mesh>& mesh,
                              const std::shared_ptr<engine::Material>& material) {
    engine::SceneObject* object = engine::SceneObject::Create(name, parent);
    object->AddComponent<engine::MeshFilter>(mesh);
    object->AddComponent<engine::MeshRenderer>(material);
    return object;
}

/// The part's label: a text on its own root canvas, kept over the part by a CarLevelLabel.
engine::Text* AddLevelLabel(engine::SceneObject& part) {
    // The label has to sit below this canvas, because CarLevelLabel looks for a canvas among its
    // parents and hides the text when it finds none.
    engine::SceneObject* canvasObject = engine::SceneObject::Create("LevelLabelCanvas", &part.transform());
    canvasObject->AddComponent<engine::Canvas>()->sortingOrder = LABEL_SORTING_ORDER;
    engine::RectTransform::Of(*canvasObject);

    engine::SceneObject* labelObject = engine::SceneObject::Create("LevelLabel", &canvasObject->transform());
    engine::RectTransform& rect = engine::RectTransform::Of(*labelObject);
    // With both anchors in the lower-left corner, the position CarLevelLabel sets counts from that
    // corner, and the centred pivot puts the middle of the text on the point. Other anchors would
    // shift the label away from its part.
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta({LABEL_WIDTH, LABEL_HEIGHT});
    auto* text = labelObject->AddComponent<engine::Text>();
    text->fontSize = LABEL_FONT_SIZE;
    text->alignment = engine::TextAnchor::MiddleCenter;
    // The label must never take a press meant for the play area under it.
    text->raycastTarget = false;
    text->SetRichText(false);
    text->SetText("1");
    labelObject->AddComponent<CarLevelLabel>(&part.transform(), LEVEL_LABEL_HEIGHT);
    return text;
}

/// The meshes of one look.
struct LookMeshes {
    std::shared_ptr<engine::Mesh> wagon;
    std::shared_ptr<engine::Mesh> arm;
    std::shared_ptr<engine::Mesh> head;
};

} // namespace

// --- Looks ---

Color CarLookColor(int32_t look) {
    return LOOK_COLORS[static_cast<size_t>(WrapLook(look))];
}

// Grows from 0.9 for look 0 to 1.15 for look 5. Look 6 wraps to 0 and is back at 0.9, so size does
// not keep growing with the number.
float CarLookScale(int32_t look) {
    return 0.9f + 0.05f * static_cast<float>(WrapLook(look));
}

// --- Meshes ---

std::shared_ptr<engine::Mesh> BuildFrontPartMesh() {
    std::vector<MeshPiece> pieces;
    pieces.push_back(RoundedBoxAt({0.56f, 0.16f, 0.78f}, 0.03f, {0, 0.2f, 0}, DARK_STEEL)); // chassis
    pieces.push_back(RoundedBoxAt({0.52f, 0.34f, 0.40f}, 0.05f, {0, 0.45f, -0.12f}, CAB));  // cab
    // The cab's front face is at z = -0.12 + 0.20 = 0.08 and the glass reaches from 0.075 to
    // 0.095: its back is sunk into the cab and its front stands clear, so no faces coincide. The
    // lamps sit on the bonnet's front at 0.37 in the same way.
    pieces.push_back(BoxAt({0.44f, 0.18f, 0.02f}, {0, 0.5f, 0.085f}, GLASS));               // windscreen
    pieces.push_back(RoundedBoxAt({0.52f, 0.14f, 0.26f}, 0.04f, {0, 0.34f, 0.24f}, CAB));   // bonnet
    pieces.push_back(BoxAt({0.60f, 0.07f, 0.06f}, {0, 0.2f, 0.40f}, STEEL));                // bumper
    for (const float x : {-0.18f, 0.18f}) {
        pieces.push_back(BoxAt({0.08f, 0.06f, 0.02f}, {x, 0.34f, 0.375f}, LAMP));
    }
    // The cab's top is at 0.45 + 0.17 = 0.62, which is where the bar's underside lies; a change to
    // the cab's height has to move the bar too.
    pieces.push_back(BoxAt({0.36f, 0.05f, 0.10f}, {0, 0.645f, -0.14f}, ENGINE_RED)); // beacon bar
    AddWheels(pieces, 0.28f, 0.26f);
    return MeshBuilder::Merge(pieces, "CarFront");
}

std::shared_ptr<engine::Mesh> BuildSecondPartMesh() {
    std::vector<MeshPiece> pieces;
    pieces.push_back(RoundedBoxAt({0.54f, 0.14f, 0.74f}, 0.03f, {0, 0.19f, 0}, DARK_STEEL));
    pieces.push_back(RoundedBoxAt({0.40f, 0.28f, 0.36f}, 0.04f, {0, 0.40f, 0.12f}, ENGINE_RED)); // generator
    pieces.push_back(CylinderAlongZ(0.14f, 0.30f, {0, 0.38f, -0.20f}, STEEL));                   // fuel tank
    // Reaches from y = 0.47 to 0.77, so its foot is hidden inside the generator, whose top is at
    // 0.54.
    pieces.push_back(UprightCylinder(0.04f, 0.30f, {0.16f, 0.62f, 0.16f}, DARK_STEEL, 8));       // exhaust
    for (const float z : {0.04f, 0.12f, 0.20f}) {
        // The fins rest on the generator's top at y = 0.54 and are 0.02 wider than it, so they
        // show at the sides as well.
        pieces.push_back(BoxAt({0.42f, 0.02f, 0.03f}, {0, 0.55f, z}, STEEL)); // cooling fins
    }
    AddWheels(pieces, 0.27f, 0.25f);
    return MeshBuilder::Merge(pieces, "CarSecondPart");
}

std::shared_ptr<engine::Mesh> BuildWagonMesh(int32_t look) {
    // Wrapped once, so that the body shape, the colours, the scale and the mesh name all speak of
    // the same look.
    const int32_t l = WrapLook(look);
    const Color main = CarLookColor(l);
    const Color trim = Darker(main, 0.7f);
    std::vector<MeshPiece> pieces;
    pieces.push_back(RoundedBoxAt({0.52f, 0.12f, 0.70f}, 0.03f, {0, 0.18f, 0}, DARK_STEEL)); // chassis
    switch (l) {
    case 0: // plain box
        pieces.push_back(BoxAt({0.48f, 0.22f, 0.62f}, {0, 0.35f, 0}, main));
        break;
    case 1: // rounded
        pieces.push_back(RoundedBoxAt({0.50f, 0.26f, 0.64f}, 0.08f, {0, 0.37f, 0}, main));
        break;
    case 2: // tank
        pieces.push_back(CylinderAlongZ(0.19f, 0.62f, {0, 0.40f, 0}, main, 14));
        // The bands have a radius of 0.20 against the tank's 0.19, so they ring it 0.01 proud of
        // its surface.
        pieces.push_back(CylinderAlongZ(0.20f, 0.04f, {0, 0.40f, 0.22f}, trim, 14));
        pieces.push_back(CylinderAlongZ(0.20f, 0.04f, {0, 0.40f, -0.22f}, trim, 14));
        break;
    case 3: // with a cabin
        pieces.push_back(BoxAt({0.50f, 0.20f, 0.64f}, {0, 0.34f, 0}, main));
        pieces.push_back(RoundedBoxAt({0.36f, 0.16f, 0.30f}, 0.04f, {0, 0.52f, -0.1f}, trim));
        pieces.push_back(BoxAt({0.30f, 0.08f, 0.02f}, {0, 0.54f, 0.055f}, GLASS));
        break;
    case 4: // armoured, with side plates
        pieces.push_back(RoundedBoxAt({0.50f, 0.28f, 0.66f}, 0.05f, {0, 0.38f, 0}, main));
        // The body's sides are at x = 0.25 and the plates are 0.04 thick round 0.27, so they lie
        // directly against it.
        for (const float x : {-0.27f, 0.27f}) {
            pieces.push_back(BoxAt({0.04f, 0.20f, 0.56f}, {x, 0.34f, 0}, trim));
        }
        break;
    // Wrapped look numbers leave only 5 for this branch. The cones start at y = 0.54, the top of
    // the body at 0.39 + 0.15.
    default: // crowned
        pieces.push_back(RoundedBoxAt({0.52f, 0.30f, 0.68f}, 0.06f, {0, 0.39f, 0}, main));
        for (const float z : {-0.22f, 0.0f, 0.22f}) {
            pieces.push_back(ConeTowards(0.06f, 0.14f, {0, 0.54f, z}, Vector3::Up(), trim));
        }
        break;
    }
    pieces.push_back(
        UprightCylinder(0.07f, 0.10f, {0, HAMMER_ARM_HEIGHT + 0.02f, 0}, DARK_STEEL, 8)); // turret
    AddWheels(pieces, 0.26f, 0.24f);
    // Scaling comes last, so chassis, body, turret and wheels grow together. It works about the
    // origin, where the ground is, so the tyres still touch y = 0 at each size. The list is given
    // away here and must not be used afterwards.
    return MeshBuilder::Merge(Scaled(std::move(pieces), CarLookScale(l)), "CarWagon" + std::to_string(l));
}

std::shared_ptr<engine::Mesh> BuildHammerArmMesh(int32_t look) {
    const int32_t l = WrapLook(look);
    const float thickness = 0.05f + 0.006f * static_cast<float>(l);
    std::vector<MeshPiece> pieces;
    // The origin is the arm's pivot and the bar runs from there to x = -HAMMER_ARM_LENGTH, hence
    // the centre at half the length. The template hangs the head at that same end, so both places
    // must keep using the constant. Only the thickness depends on the look, from 0.05 up to 0.08.
    pieces.push_back(BoxAt({HAMMER_ARM_LENGTH, thickness, thickness}, {-HAMMER_ARM_LENGTH / 2, 0, 0}, STEEL));
    pieces.push_back(UprightCylinder(thickness, thickness * 1.6f, {0, 0, 0}, DARK_STEEL, 8));
    pieces.push_back(UprightCylinder(thickness * 0.8f, thickness * 1.8f, {-HAMMER_ARM_LENGTH, 0, 0},
                                     Darker(CarLookColor(l), 0.8f), 8));
    return MeshBuilder::Merge(pieces, "CarHammerArm" + std::to_string(l));
}

std::shared_ptr<engine::Mesh> BuildHammerHeadMesh(int32_t look) {
    const int32_t l = WrapLook(look);
    const Color main = CarLookColor(l);
    // Distance from the head's centre to each end piece, 0.16 for look 0 and 0.235 for look 5. The
    // cross bar is twice as long, so it ends in the middle of the end pieces and leaves no gap.
    const float reach = 0.16f + 0.015f * static_cast<float>(l);
    std::vector<MeshPiece> pieces;
    pieces.push_back(BoxAt({reach * 2, 0.035f, 0.035f}, {0, 0, 0}, DARK_STEEL)); // cross bar
    for (const float side : {-1.0f, 1.0f}) {
        const Vector3 end{side * reach, 0, 0};
        switch (l) {
        case 0:
            pieces.push_back(BoxAt({0.08f, 0.08f, 0.12f}, end, main));
            break;
        case 1:
            pieces.push_back(RoundedBoxAt({0.09f, 0.09f, 0.14f}, 0.02f, end, main));
            break;
        case 2:
            pieces.push_back(CylinderAlongZ(0.055f, 0.14f, end, main, 10));
            break;
        case 3:
            pieces.push_back(BoxAt({0.08f, 0.08f, 0.12f}, end, main));
            // The spike's base is 0.04 out from the block's centre, which is the outer face of a
            // block 0.08 wide. Multiplying by `side` turns both offset and direction, so the two
            // spikes point away from each other.
            pieces.push_back(
                ConeTowards(0.03f, 0.07f, end + Vector3{side * 0.04f, 0, 0}, {side, 0, 0}, STEEL));
            break;
        case 4:
            pieces.push_back(
                {MeshBuilder::Icosphere(0.065f, 1, main), Matrix4x4::Translate(end), Color::White()});
            // No spike points inwards, where the cross bar enters the ball. The bases sit at 0.055
            // inside a ball of radius 0.065, so their edges do not float above the curved surface.
            for (const Vector3& d :
                 {Vector3{side, 0, 0}, Vector3::Forward(), Vector3::Back(), Vector3::Up()}) {
                pieces.push_back(ConeTowards(0.02f, 0.05f, end + d * 0.055f, d, STEEL));
            }
            break;
        default:
            pieces.push_back(
                {MeshBuilder::Icosphere(0.075f, 1, main), Matrix4x4::Translate(end), Color::White()});
            break;
        }
    }
    if (l >= 5) {
        // A third blade across the others: the top look spins a rotor rather than a bar.
        pieces.push_back(BoxAt({0.035f, 0.035f, reach * 2}, {0, 0, 0}, DARK_STEEL));
        for (const float side : {-1.0f, 1.0f}) {
            pieces.push_back({MeshBuilder::Icosphere(0.06f, 1, main),
                              Matrix4x4::Translate({0, 0, side * reach}), Color::White()});
        }
    }
    return MeshBuilder::Merge(pieces, "CarHammerHead" + std::to_string(l));
}

// --- Templates ---

void BuildFixedCarPart(engine::SceneObject& object, const std::shared_ptr<engine::Mesh>& mesh,
                       const std::shared_ptr<engine::Material>& material) {
    // The model is a child of the part's object and is made first, because the CarPart takes its
    // transform.
    engine::SceneObject* model = AddModel("Model", &object.transform(), mesh, material);
    object.AddComponent<CarPart>(&model->transform());
}

engine::Template MakeCarPartTemplate(float rotSpeed) {
    // The meshes are built here, once per template, and not in the build function. That function
    // copies only the shared pointers, so a spawned part adds objects but no new geometry, and the
    // meshes live as long as the template or a part still holds them.
    std::vector<LookMeshes> meshes;
    for (int32_t look = 0; look < CAR_LOOK_COUNT; ++look) {
        meshes.push_back({BuildWagonMesh(look), BuildHammerArmMesh(look), BuildHammerHeadMesh(look)});
    }
    // One material serves the looks because their colours are in the meshes. It is shared by the
    // parts built from this template, so tinting it for one part would tint them all.
    auto material = std::make_shared<engine::Material>(engine::Shader::TOON_OPAQUE);
    material->name = "Car";

    return {"CarPart", [meshes, material, rotSpeed](engine::SceneObject& root) {
                engine::SceneObject* model = engine::SceneObject::Create("Model", &root.transform());
                // Filled in look order, so an entry's position is its look number: position 2 is
                // Look2.
                std::vector<engine::Ref<engine::SceneObject>> looks;
                for (size_t look = 0; look < meshes.size(); ++look) {
                    const std::string suffix = std::to_string(look);
                    engine::SceneObject* lookObject =
                        engine::SceneObject::Create("Look" + suffix, &model->transform());
                    AddModel("Wagon", &lookObject->transform(), meshes[look].wagon, material);
                    // The arm rests pulled in; the first driving frame swings it out.
                    engine::SceneObject* arm =
                        AddModel("HammerArm", &lookObject->transform(), meshes[look].arm, material);
                    arm->transform().SetLocalPosition({BreakableHandler::HAMMER_IN_X, HAMMER_ARM_HEIGHT, 0});
                    // The head must be the arm's first child: that is where the identifier looks.
                    engine::SceneObject* head =
                        AddModel("Hammer", &arm->transform(), meshes[look].head, material);
                    head->transform().SetLocalPosition({-HAMMER_ARM_LENGTH, 0, 0});
                    arm->AddComponent<HammerIdentifier>();
                    // All looks exist from the start and only look 0 is shown, so another look can
                    // be shown by switching objects without building anything.
                    lookObject->SetActive(look == 0);
                    looks.emplace_back(lookObject);
                }
                engine::Text* label = AddLevelLabel(root);
                // Added last because it takes the model, the looks and the label, which must exist
                // by now. `looks` is moved into the call and is not usable after it.
                root.AddComponent<BreakableHandler>(&model->transform(), std::move(looks), label, 0,
                                                    rotSpeed);
            }};
}

engine::Template MakeCarAddEffectTemplate() {
    return {"CarAddEffect", [](engine::SceneObject& root) {
                auto* sparks = root.AddComponent<engine::ParticleSystem>();
                sparks->main.playOnAwake = true;
                sparks->main.loop = false;
                sparks->main.duration = 0.4f;
                // The burst comes at time 0 and a spark lives at most 0.8 seconds, so the effect
                // is over within the one second the car keeps it. Longer lives would need a longer
                // stay, or sparks would be cut off.
                sparks->main.startLifetime = {0.4f, 0.8f};
                sparks->main.startSpeed = {1.5f, 3.0f};
                sparks->main.startSize = {0.06f, 0.14f};
                sparks->main.startColor = {CarLookColor(5), CarLookColor(1)};
                sparks->main.gravityModifier = 0.6f;
                // In world space the sparks stay where they were thrown out while the car drives
                // on, instead of being dragged along with the part.
                sparks->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
                // No steady stream: the 24 sparks of the single burst are the whole effect.
                sparks->emission.rateOverTime = 0;
                sparks->emission.bursts = {{.time = 0, .count = 24, .cycles = 1, .repeatInterval = 0.01f}};
                sparks->shape.shape = engine::ParticleShapeType::Sphere;
                sparks->shape.radius = 0.35f;
                // Sparks shrink to a fifth of their size, from 0.14 to 0.028 for the largest,
                // while the alpha runs down to 0, so they fade out and do not pop away.
                sparks->lifetime.endSizeMultiplier = 0.2f;
                sparks->lifetime.endAlphaMultiplier = 0;
            }};
}

} // namespace game

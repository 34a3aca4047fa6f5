#pragma once

#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>

namespace engine {
class Material;
}

namespace game {

// The car's low-poly models. A part faces +z; its hammer arm reaches out to its left (-x), towards the
// breakables beside the road. Parts stand one path unit apart, so a model stays within about 0.8 along z.

/// The number of looks of a mergeable part; level n shows look n mod this.
inline constexpr int32_t CAR_LOOK_COUNT = 6;
/// Height of the hammer arm's pivot above the road.
inline constexpr float HAMMER_ARM_HEIGHT = 0.42f;
/// Length of the arm from its pivot to the head's spin axis.
inline constexpr float HAMMER_ARM_LENGTH = 0.6f;
/// Height of the level label's anchor above a part.
inline constexpr float LEVEL_LABEL_HEIGHT = 0.9f;

/// The main colour of a look (0 .. CAR_LOOK_COUNT - 1; others wrap).
engine::Color CarLookColor(int32_t look);
/// The uniform scale of a look's wagon: each look is a little bigger than the one before.
float CarLookScale(int32_t look);

/// The front part: a cab with a windscreen, bumper, lamps and four wheels.
std::shared_ptr<engine::Mesh> BuildFrontPartMesh();
/// The second fixed part: the engine wagon with its generator block, exhaust stack and fuel tank.
std::shared_ptr<engine::Mesh> BuildSecondPartMesh();
/// The wagon body of a look on its wheels; the shape changes with the look (box, rounded, tank, cabin,
/// armoured, crowned).
std::shared_ptr<engine::Mesh> BuildWagonMesh(int32_t look);
/// The arm of a look: a beam from its pivot (the origin) out along -x to the head's axis.
std::shared_ptr<engine::Mesh> BuildHammerArmMesh(int32_t look);
/// The spinning head of a look, centred on its spin axis (local y): hammers, drums, spikes or balls on a
/// cross bar, so that the spin shows.
std::shared_ptr<engine::Mesh> BuildHammerHeadMesh(int32_t look);

/// The mergeable part's template: a root "CarPart" carrying the BreakableHandler (spinning its hammer at
/// `rotSpeed` degrees a second), a "Model" child that shakes, holding one look per level (each a wagon
/// and an arm with its HammerIdentifier, whose first child is the head; look 0 shown), and a level label
/// on its own interface canvas that follows the part on the screen. Meshes and material are made once per
/// template and shared by every part it makes.
engine::Template MakeCarPartTemplate(float rotSpeed);
/// The effect on a newly added part: a short burst of sparks in the look colours.
engine::Template MakeCarAddEffectTemplate();
/// Adds a plain car part to `object` with the model `mesh` under a shaking "Model" child.
void BuildFixedCarPart(engine::SceneObject& object, const std::shared_ptr<engine::Mesh>& mesh,
                       const std::shared_ptr<engine::Material>& material);

} // namespace game

#pragma once

#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Scene.h"
#include "game/toolkit/SingletonComponent.h"

#include <string>
#include <string_view>
#include <vector>

namespace app::dev {

/// Names of the touch test's interface elements, which the readouts name.
namespace TouchTestNames {
inline constexpr const char* SCENE = "touch-test";
inline constexpr const char* TOP_BAR = "Top Bar";
inline constexpr const char* LEFT_BUTTON = "Left Button";
inline constexpr const char* RIGHT_BUTTON = "Right Button";
inline constexpr const char* CENTRE_PANEL = "Centre Panel";
inline constexpr const char* PANEL_LABEL = "Panel Label";
/// What a finger outside every element is over.
inline constexpr const char* NOTHING = "(play area)";
} // namespace TouchTestNames

/// The name of a touch phase: "began", "moved", "stationary", "ended", "canceled".
std::string_view TouchPhaseName(engine::TouchPhase phase);

/// One finger as the touch test shows it.
struct FingerReadout {
    int fingerId = 0;
    /// Screen pixels, origin lower-left.
    engine::Vector2 position;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    /// The topmost interface element that catches the pointer there, or TouchTestNames::NOTHING.
    std::string element;
    /// Frame of the reading.
    int frame = 0;
};

/// Reads every finger each frame: its position, phase and the interface element under it. A finger that
/// went up stays listed, with its last phase, until a finger goes down again, so a tap can be read.
class TouchTestProbe : public game::SingletonComponent<TouchTestProbe> {
public:
    /// The fingers of the last frame (and those lifted since the last new touch), by finger id.
    const std::vector<FingerReadout>& fingers() const { return fingers_; }
    /// Touches begun since the scene opened.
    int touchesBegun() const { return touchesBegun_; }

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<FingerReadout> fingers_;
    int touchesBegun_ = 0;
};

/// The touch test: a camera, an interface of a bar, two buttons and a panel with a label (which lets
/// the pointer through), and the probe. For `--scene touch-test`.
engine::SceneBuilder TouchTestSceneBuilder();

} // namespace app::dev

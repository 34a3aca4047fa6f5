#pragma once

#include "engine/backend/HeadlessHost.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/presentation/InputManager.h"
#include "game/presentation/TouchSurface.h"
#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace touch_test {

using State = game::InputManager::TouchState;
using Data = game::InputManager::TouchData;

/// A stage's input set-up: the input manager, a full-screen play-area surface on a canvas under the
/// interface (as the stage scene lays it out) and a 100 x 100 button at (100, 100) on the HUD. It
/// records every event the manager raises.
struct TouchInputTest : ::testing::Test {
    engine::HeadlessHost host;
    game::InputManager* manager =
        engine::SceneObject::Create("InputManager")->AddComponent<game::InputManager>();
    engine::Canvas* playCanvas = ui_test::MakeCanvas("PlayAreaCanvas", -100);
    engine::SceneObject* playArea = MakePlayArea(*playCanvas);
    engine::Canvas* hud = ui_test::MakeCanvas("Hud", 0);
    engine::Button* button = ui_test::MakeImage("Button", hud->transform(), {100, 100, 100, 100})
                                 ->sceneObject()
                                 .AddComponent<engine::Button>();

    std::vector<Data> starts;
    std::vector<Data> continues;
    std::vector<Data> ends;

    static constexpr engine::Vector2 BUTTON_POINT{150, 150};

    TouchInputTest() {
        manager->TouchStartEvent.Subscribe([this](const Data& d) { starts.push_back(d); });
        manager->TouchContinueEvent.Subscribe([this](const Data& d) { continues.push_back(d); });
        manager->TouchEndEvent.Subscribe([this](const Data& d) { ends.push_back(d); });
    }

    static engine::SceneObject* MakePlayArea(engine::Canvas& canvas) {
        engine::SceneObject* surface = engine::SceneObject::Create("PlayArea", &canvas.transform());
        engine::RectTransform& rect = engine::RectTransform::Of(*surface);
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        surface->AddComponent<engine::Image>()->SetColor(engine::Color{1, 1, 1, 0});
        surface->AddComponent<game::TouchSurface>();
        return surface;
    }

    /// Injects a finger event and runs the frame that applies it.
    void Touch(int finger, engine::TouchPhase phase, const engine::Vector2& at) {
        engine::Input::InjectTouch(finger, phase, at);
        host.Step();
    }
    void Press(int finger, const engine::Vector2& at) { Touch(finger, engine::TouchPhase::Began, at); }
    void Move(int finger, const engine::Vector2& at) { Touch(finger, engine::TouchPhase::Moved, at); }
    void Release(int finger, const engine::Vector2& at) { Touch(finger, engine::TouchPhase::Ended, at); }
};

} // namespace touch_test

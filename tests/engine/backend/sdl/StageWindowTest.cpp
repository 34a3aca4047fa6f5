// A stage of the game built by the game's installers into a window: what the build places is seen and
// heard in the running game, not only in the model.

#include "engine/backend/sdl/SdlHost.h"

#include "WindowTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/demolition/BreakableObject.h"
#include "game/presentation/AudioManager.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageBuild.h"
#include "game/upgrades/AddButtonManager.h"
#include "tests/game/scenes/StageFixtures.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

using namespace engine;

namespace {

class StageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        WindowOptions options;
        options.fixedFrameTime = 1.0 / 60.0;
        options.audio = false;
        host_ = std::make_unique<SdlHost>(options);
        ASSERT_TRUE(host_->ok()) << host_->error();
        build_.emplace(game::BuildStage(Engine::Current().activeScene(), stage_, catalog_,
                                        game::GameStageInstallers(), nullptr, {.soundSampleRate = 8000}));
        ASSERT_TRUE(build_->objects.ok());
        for (int i = 0; i < 30 && !game::RoadManager::IsStageReady(); ++i) {
            ASSERT_TRUE(host_->Frame());
        }
        ASSERT_TRUE(game::RoadManager::IsStageReady());
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(host_->Frame());
        }
    }

    ScreenImage Capture() {
        host_->CaptureNextFrame();
        EXPECT_TRUE(host_->Frame());
        return host_->capturedFrame();
    }

    /// A press and release of the mouse at a screen point (from the bottom), one frame each.
    void Click(Vector2 at) {
        for (const bool down : {true, false}) {
            SDL_Event event{};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<int>(at.x);
            event.button.y = Screen::height() - static_cast<int>(at.y);
            SDL_PushEvent(&event);
            ASSERT_TRUE(host_->Frame());
        }
    }

    game::StageDef stage_ = game::test::SmallStage();
    game::BreakableCatalog catalog_ = game::test::SmallCatalog();
    std::unique_ptr<SdlHost> host_;
    std::optional<game::StageBuild> build_;
};

TEST_F(StageWindow, AHitShakesTheBuildingOnScreen) {
    // The house at the bottom-left corner of the ring, in plain view of the camera.
    game::BreakableObject* house = nullptr;
    for (const Ref<game::BreakableObject>& each : build_->objects.breakables) {
        if (each && each->transform().position() == Vector3{-3, 0, -3}) {
            house = each.Get();
        }
    }
    ASSERT_NE(house, nullptr);
    const Vector3 onScreen = Camera::main()->WorldToScreenPoint(house->transform().position());
    const int cx = static_cast<int>(std::lround(onScreen.x));
    const int cy = Screen::height() - 1 - static_cast<int>(std::lround(onScreen.y));
    const ScreenImage before = Capture();

    house->TakeDamage(1, nullptr);
    Capture();
    const ScreenImage during = Capture();
    const Vector3 scale = house->model->localScale();
    EXPECT_GT(std::abs(scale.x - 1) + std::abs(scale.y - 1) + std::abs(scale.z - 1), 1e-3f)
        << "the look is shaking";
    int changed = 0;
    for (int y = cy - 40; y <= cy + 10; ++y) {
        for (int x = cx - 25; x <= cx + 25; ++x) {
            const test::Rgb a = test::PixelAt(before, x, y);
            const test::Rgb b = test::PixelAt(during, x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 20) << "the building looks different while it shakes";

    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(host_->Frame());
    }
    EXPECT_EQ(house->model->localScale(), (Vector3{1, 1, 1})) << "and comes to rest";
}

// Every breakable has a material of its own (its flash copies it), yet the city's buildings of one mesh
// are drawn together: one call per mesh and texture, not one per building.
TEST_F(StageWindow, TheCityIsDrawnInAFewCallsThoughEachBreakableHasItsOwnMaterial) {
    std::set<const Material*> materials;
    for (const Ref<game::BreakableObject>& each : build_->objects.breakables) {
        if (each) {
            if (const auto* renderer = each->sceneObject().GetComponentInChildren<MeshRenderer>()) {
                materials.insert(renderer->sharedMaterial().get());
            }
        }
    }
    ASSERT_GT(materials.size(), 10u);
    Capture();
    const RenderStats& stats = host_->renderStats();
    // Drawn one call per material, the calls (with the sky and the outline passes) would outnumber the
    // instances.
    EXPECT_GT(stats.instances, static_cast<int>(materials.size()));
    EXPECT_LT(stats.drawCalls * 2, stats.instances) << stats.drawCalls << " calls for " << stats.instances;
}

TEST_F(StageWindow, PressingAnUpgradeButtonPlaysTheClick) {
    game::AudioManager* audio = game::AudioManager::instance.Get();
    ASSERT_NE(audio, nullptr);
    AudioSource* click = audio->GetSource(game::AudioManager::SoundEffectType::UI_Open);
    ASSERT_NE(click, nullptr);
    EXPECT_FALSE(click->isPlaying());
    ASSERT_NE(game::AddButtonManager::instance.Get(), nullptr);
    Click(RectTransform::Of(game::AddButtonManager::instance->sceneObject()).ScreenRect().center());
    EXPECT_TRUE(click->isPlaying());
}

} // namespace

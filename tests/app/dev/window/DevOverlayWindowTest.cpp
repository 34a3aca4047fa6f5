// The development tools in a real window over a stage built by the game's installers: the log console
// drawn over the game with its filtered lines, and a window without the tools showing none of them.

#include "app/dev/DevTools.h"
#include "app/dev/window/DevOverlay.h"
#include "engine/backend/sdl/SdlHost.h"

#include "engine/backend/sdl/WindowTestSupport.h"
#include "engine/log/Log.h"
#include "game/roads/RoadManager.h"
#include "game/scenes/StageBuild.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace engine;
using engine::test::PixelAt;
using engine::test::Rgb;

namespace {

/// Pixels of a region that differ clearly between two images.
int ChangedPixels(const ScreenImage& a, const ScreenImage& b, int x0, int y0, int x1, int y1) {
    int changed = 0;
    for (int y = y0; y < y1; y += 2) {
        for (int x = x0; x < x1; x += 2) {
            changed += PixelAt(a, x, y).MaxDifference(PixelAt(b, x, y)) > 40 ? 1 : 0;
        }
    }
    return changed;
}

/// Pixels of a region close to a colour.
int PixelsNear(const ScreenImage& image, const Rgb& color, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += PixelAt(image, x, y).MaxDifference(color) < 40 ? 1 : 0;
        }
    }
    return count;
}

class DevOverlayWindow : public ::testing::Test {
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
        ASSERT_TRUE(host_->Frame());
        for (int i = 0; i < 30 && !game::RoadManager::IsStageReady(); ++i) {
            ASSERT_TRUE(host_->Frame());
        }
        ASSERT_TRUE(game::RoadManager::IsStageReady());
        // The camera eases in over the first second: the pictures compared are taken after it.
        for (int i = 0; i < 150; ++i) {
            ASSERT_TRUE(host_->Frame());
        }
    }

    ScreenImage Capture() {
        host_->CaptureNextFrame();
        EXPECT_TRUE(host_->Frame());
        return host_->capturedFrame();
    }

    game::StageDef stage_ = game::test::SmallStage();
    game::BreakableCatalog catalog_ = game::test::SmallCatalog();
    std::unique_ptr<SdlHost> host_;
    std::optional<game::StageBuild> build_;
};

TEST_F(DevOverlayWindow, TheConsoleShowsItsFilteredLinesOverTheGameAndAWindowWithoutToolsShowsNone) {
    const ScreenImage bare = Capture();
    const int w = bare.width;
    const int h = bare.height;

    app::dev::DevTools tools({.consoleOpen = false, .consoleFilter = "", .gizmos = false});
    host_->SetOverlay(app::dev::MakeDevOverlay(*host_, tools));
    Log::Info("window test: an information line");
    Log::Error("window test: the error line to find");
    Log::Warning("window test: a warning line");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(host_->Frame());
    }
    const ScreenImage closed = Capture();
    EXPECT_GT(ChangedPixels(bare, closed, 0, 0, w / 2, 30), 50) << "the tools' bar at the top";
    // The console's near-black window: below the city the game draws light buttons on a light ground.
    const Rgb consoleBackground{16, 16, 18};
    const int below = h * 2 / 3;
    EXPECT_LT(PixelsNear(closed, consoleBackground, 0, below, w, h), 3000) << "no console while it is closed";
    EXPECT_EQ(tools.console().unseenErrors(), 1);

    tools.console().SetOpen(true);
    tools.console().SetLevelShown(LogLevel::Info, false);
    tools.console().SetTextFilter("window test");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(host_->Frame());
    }
    const ScreenImage open = Capture();
    EXPECT_GT(ChangedPixels(bare, open, 0, h / 2 + 40, w, h), (w / 2) * (h / 4) / 2)
        << "the console covers the lower half";
    // Its lines: the error line in the error colour and the warning in the warning colour, the
    // information line filtered out (the filtered model is what the window draws).
    const Rgb errorInk{255, 107, 97};
    const Rgb warningInk{255, 209, 89};
    EXPECT_GT(PixelsNear(open, consoleBackground, 0, below, w, h), 50000) << "the console's window";
    EXPECT_EQ(tools.console().VisibleLines().size(), 2u);
    // The same console with a filter that matches no line: the inks were the lines'.
    tools.console().SetTextFilter("a text no line holds");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(host_->Frame());
    }
    const ScreenImage empty = Capture();
    EXPECT_GT(PixelsNear(open, errorInk, 0, h / 2, w, h), PixelsNear(empty, errorInk, 0, h / 2, w, h) + 20)
        << "the error line";
    EXPECT_GT(PixelsNear(open, warningInk, 0, h / 2, w, h),
              PixelsNear(empty, warningInk, 0, h / 2, w, h) + 20)
        << "the warning line";

    // Without the overlay the window is the game's alone again.
    host_->SetOverlay(nullptr);
    const ScreenImage after = Capture();
    EXPECT_LT(ChangedPixels(bare, after, 0, 0, w / 2, 30), 20);
    EXPECT_LT(PixelsNear(after, consoleBackground, 0, below, w, h), 3000);
}

} // namespace

#include "engine/backend/sdl/SdlHost.h"

#include "WindowTestSupport.h"
#include "app/ShowcaseScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/core/SceneObject.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "support/TempFolder.h"

#include <SDL.h>
#include <stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

using namespace engine;
using engine::test::PixelAt;
using engine::test::Rgb;

namespace {

/// The showcase in a window on fixed 1/60 s frames, so every run draws the same pictures.
class ShowcaseWindow : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        WindowOptions options;
        options.fixedFrameTime = 1.0 / 60.0;
        options.audio = false;
        host_ = std::make_unique<SdlHost>(options);
        ASSERT_TRUE(host_->ok()) << host_->error();
        app::BuildShowcase();
    }

    /// Runs frames until `done` holds after one (at most `limit`), capturing the last.
    ScreenImage RunUntil(const std::function<bool()>& done, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            host_->CaptureNextFrame();
            EXPECT_TRUE(host_->Frame());
            if (done()) {
                return host_->capturedFrame();
            }
        }
        ADD_FAILURE() << "the condition never held";
        return host_->capturedFrame();
    }
    ScreenImage RunFrames(int frames) {
        int count = 0;
        return RunUntil([&] { return ++count >= frames; });
    }

    template <class T> static T* Named(const std::string& name) {
        for (T* found : Engine::Current().FindObjectsOfType<T>(true)) {
            if (found->sceneObject().name() == name) {
                return found;
            }
        }
        throw std::runtime_error("the showcase has no " + name);
    }

    /// Where a world point shows in a screen image: column and row from the top.
    static std::pair<int, int> ImagePoint(const Vector3& world) {
        const Vector3 screen = Camera::main()->WorldToScreenPoint(world);
        return {static_cast<int>(std::lround(screen.x)),
                Screen::height() - 1 - static_cast<int>(std::lround(screen.y))};
    }
    /// The screen radius of a sphere of `radius` at `centre`, in pixels.
    static float ScreenRadius(const Vector3& centre, float radius) {
        const Vector3 a = Camera::main()->WorldToScreenPoint(centre);
        const Vector3 b =
            Camera::main()->WorldToScreenPoint(centre + Camera::main()->transform().right() * radius);
        return std::hypot(b.x - a.x, b.y - a.y);
    }

    std::unique_ptr<SdlHost> host_;
};

constexpr float SPHERE_RADIUS = 0.9f; // as the showcase builds it

TEST_F(ShowcaseWindow, ToonShadingLightsTheSphereInAFewFlatBands) {
    const ScreenImage image = RunFrames(10);
    const Vector3 centre = Named<MeshRenderer>(app::ShowcaseNames::SPHERE)->transform().position();
    const auto [cx, cy] = ImagePoint(centre);
    const float r = ScreenRadius(centre, SPHERE_RADIUS);
    ASSERT_GT(r, 40) << "the sphere should be large on screen";
    // Across the sphere from the lit upper left to the shadowed lower right.
    std::map<Rgb, int> counts;
    int samples = 0;
    for (float t = -0.85f; t <= 0.85f; t += 0.01f) {
        const int x = cx + static_cast<int>(std::lround(t * r * 0.7071f));
        const int y = cy + static_cast<int>(std::lround(t * r * 0.7071f));
        ++counts[PixelAt(image, x, y)];
        ++samples;
    }
    std::vector<std::pair<int, Rgb>> ranked;
    for (const auto& [color, count] : counts) {
        ranked.emplace_back(count, color);
    }
    std::sort(ranked.rbegin(), ranked.rend());
    ASSERT_GE(ranked.size(), 2u);
    // Smooth shading would spread the samples over dozens of colours; bands put most on a few.
    int top = 0;
    for (size_t i = 0; i < std::min<size_t>(3, ranked.size()); ++i) {
        top += ranked[i].first;
    }
    EXPECT_GE(top, samples * 3 / 4) << "most common " << ranked[0].second << " x" << ranked[0].first;
    // And the two largest bands are clearly different light levels of the sphere's colour.
    EXPECT_GE(ranked[1].first, samples / 10);
    EXPECT_GE(std::abs(ranked[0].second.Luminance() - ranked[1].second.Luminance()), 12)
        << ranked[0].second << " and " << ranked[1].second;
    EXPECT_GT(ranked[0].second.r, ranked[0].second.b) << "the sphere is orange";
}

TEST_F(ShowcaseWindow, OutlinePassDrawsADarkRingAroundTheSphere) {
    const ScreenImage image = RunFrames(10);
    const Vector3 centre = Named<MeshRenderer>(app::ShowcaseNames::SPHERE)->transform().position();
    const auto [cx, cy] = ImagePoint(centre);
    const float r = ScreenRadius(centre, SPHERE_RADIUS);
    const std::pair<int, int> directions[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (const auto& [dx, dy] : directions) {
        SCOPED_TRACE(testing::Message() << "direction " << dx << "," << dy);
        const auto at = [&](float distance) {
            return PixelAt(image, cx + static_cast<int>(std::lround(dx * distance)),
                           cy + static_cast<int>(std::lround(dy * distance)));
        };
        float ring = -1;
        for (float d = 0.6f * r; d < 1.4f * r; d += 1.0f) {
            if (at(d).Luminance() < 50) {
                ring = d;
                break;
            }
        }
        ASSERT_GT(ring, 0) << "no dark outline pixel out to 1.4 radii";
        EXPECT_NEAR(ring, r, 0.15f * r);
        EXPECT_GT(at(0.8f * r).Luminance(), 80) << "inside: the sphere";
        // Past the ring (a few pixels wide) comes the scene again.
        float beyond = ring;
        while (beyond < ring + 12 && at(beyond).Luminance() < 50) {
            beyond += 1.0f;
        }
        EXPECT_LT(beyond - ring, 12) << "the ring is thin";
        EXPECT_GT(at(beyond + 3).Luminance(), 80) << "outside: the background";
    }
}

TEST_F(ShowcaseWindow, TransparentVariantBlendsTheFadingCrateOverWhatIsBehindIt) {
    MeshRenderer* crate = Named<MeshRenderer>(app::ShowcaseNames::FADING_CRATE);
    ASSERT_NE(crate, nullptr);
    const auto alpha = [&] { return crate->sharedMaterial()->GetFloat("_alpha"); };
    const auto [x, y] = ImagePoint(crate->transform().position() + Vector3{0, 0.2f, 0});

    const ScreenImage opaque = RunUntil([&] { return Time::time() > 0.5f && alpha() >= 1.0f; });
    EXPECT_FALSE(crate->sharedMaterial()->isTransparent());
    const ScreenImage faded = RunUntil([&] { return alpha() < 0.6f; });
    const float a = alpha();
    ASSERT_GT(a, 0.35f);
    EXPECT_TRUE(crate->sharedMaterial()->isTransparent());
    crate->sceneObject().SetActive(false);
    const ScreenImage behind = RunFrames(1);

    const Rgb p1 = PixelAt(opaque, x, y);
    const Rgb p2 = PixelAt(faded, x, y);
    const Rgb b = PixelAt(behind, x, y);
    ASSERT_GT(p1.MaxDifference(b), 30) << "the crate must stand out from what is behind it";
    const Rgb expected{static_cast<int>(std::lround(a * p1.r + (1 - a) * b.r)),
                       static_cast<int>(std::lround(a * p1.g + (1 - a) * b.g)),
                       static_cast<int>(std::lround(a * p1.b + (1 - a) * b.b))};
    EXPECT_LE(p2.MaxDifference(expected), 8) << "opaque " << p1 << ", behind " << b << ", alpha " << a
                                             << ": got " << p2 << ", blending gives " << expected;
}

TEST_F(ShowcaseWindow, InterfaceTextDrawsGlyphsInTheLabelAndTagColoursAndTheInlineSprite) {
    const ScreenImage image = RunFrames(5);
    const Rect rect = Named<RectTransform>(app::ShowcaseNames::RICH_LABEL)->ScreenRect();
    const auto isWhite = [](const Rgb& c) { return c.r > 215 && c.g > 215 && c.b > 215; };
    const auto isGold = [](const Rgb& c) { return c.r > 200 && c.g > 150 && c.g < 225 && c.b < 110; };
    const auto isInk = [&](int px, int py) {
        const Rgb c = PixelAt(image, px, Screen::height() - 1 - py);
        return isWhite(c) || isGold(c);
    };
    int white = 0;
    int gold = 0;
    int cyan = 0;
    int solid = 0; // ink pixels in the middle of a 5 x 5 block of ink
    for (int py = static_cast<int>(rect.y); py < static_cast<int>(rect.yMax()); ++py) {
        for (int px = static_cast<int>(rect.x); px < static_cast<int>(rect.xMax()); ++px) {
            const Rgb c = PixelAt(image, px, Screen::height() - 1 - py);
            white += isWhite(c) ? 1 : 0;
            gold += isGold(c) ? 1 : 0;
            cyan += c.r < 170 && c.g > 170 && c.b > 220 ? 1 : 0;
            bool block = isInk(px, py);
            for (int dy = -2; dy <= 2 && block; ++dy) {
                for (int dx = -2; dx <= 2 && block; ++dx) {
                    block = isInk(px + dx, py + dy);
                }
            }
            solid += block ? 1 : 0;
        }
    }
    EXPECT_GT(white, 60) << "the label's own colour";
    EXPECT_GT(gold, 40) << "the <color=#FFC83D> run";
    EXPECT_GT(cyan, 40) << "the inline gem sprite";
    // Letters are thin strokes of coverage; a glyph drawn as its whole box would leave blocks of ink.
    EXPECT_LE(solid, 3) << "glyphs are strokes, not filled boxes";
}

TEST_F(ShowcaseWindow, FilledImageShowsItsFillAmountAndMasksClip) {
    const ScreenImage image = RunFrames(30);
    Image* fill = Named<Image>(app::ShowcaseNames::PROGRESS_FILL);
    const float amount = fill->fillAmount();
    ASSERT_LT(amount, 0.8f);
    const Rect rect = fill->rectTransform()->ScreenRect();
    const int row = Screen::height() - 1 - static_cast<int>(rect.center().y);
    const Rgb filled = PixelAt(image, static_cast<int>(rect.x + rect.width * amount * 0.5f), row);
    const Rgb empty = PixelAt(image, static_cast<int>(rect.x + rect.width * (amount + 1) * 0.5f), row);
    EXPECT_GT(filled.r, 200) << filled;
    EXPECT_LT(filled.b, 110) << filled;
    EXPECT_LT(empty.Luminance(), 90) << empty;

    // The ticker's line runs far past its masked strip; its ink shows only inside.
    const Rect strip = Named<RectTransform>("Ticker Strip")->ScreenRect();
    const auto isTickerInk = [](const Rgb& c) { return c.r > 200 && c.g > 180 && c.b < 170 && c.b > 60; };
    int inside = 0;
    int outside = 0;
    for (int py = static_cast<int>(strip.y) + 2; py < static_cast<int>(strip.yMax()) - 2; ++py) {
        for (int px = 0; px < Screen::width(); ++px) {
            const bool ink = isTickerInk(PixelAt(image, px, Screen::height() - 1 - py));
            const bool within = px >= static_cast<int>(strip.x) && px < static_cast<int>(strip.xMax());
            (within ? inside : outside) += ink ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(ShowcaseWindow, ClickingTheButtonPlaysItsSoundThroughTheInterface) {
    RunFrames(2);
    RectTransform* button = Named<RectTransform>(app::ShowcaseNames::SOUND_BUTTON);
    const Vector2 centre = button->ScreenRect().center();
    // SDL's window coordinates run from the top; the window is not high-density here.
    const auto mouse = [&](bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(centre.x);
        event.button.y = Screen::height() - static_cast<int>(centre.y);
        SDL_PushEvent(&event);
    };
    auto* speaker = button->GetComponent<AudioSource>();
    ASSERT_NE(speaker, nullptr);
    EXPECT_FALSE(speaker->isPlaying());
    mouse(true);
    ASSERT_TRUE(host_->Frame());
    mouse(false);
    ASSERT_TRUE(host_->Frame());
    EXPECT_TRUE(speaker->isPlaying());
}

TEST_F(ShowcaseWindow, ScreenFollowsTheDrawableAndAQuitEndsTheFrames) {
    ASSERT_TRUE(host_->Frame());
    EXPECT_EQ(Screen::width(), host_->drawableWidth());
    EXPECT_EQ(Screen::height(), host_->drawableHeight());
    EXPECT_GE(host_->drawableWidth(), 540);
    EXPECT_GT(host_->renderStats().instances, 20);
    // Trees and stones share a mesh and a material each: far fewer calls than objects.
    EXPECT_LT(host_->renderStats().drawCalls, host_->renderStats().instances);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host_->Frame());
}

// A frame is shown one Frame later than it is drawn (the rasterizer fills it in meanwhile), but its
// capture must be that frame's own picture, not the one still waiting to be shown.
TEST(SdlHostFrames, EachCaptureIsTheFrameJustRunThoughItIsShownAtTheNext) {
    REQUIRE_DISPLAY();
    WindowOptions options;
    options.fixedFrameTime = 1.0 / 60.0;
    options.audio = false;
    SdlHost host(options);
    ASSERT_TRUE(host.ok()) << host.error();
    auto* camera = SceneObject::Create("Camera")->AddComponent<Camera>();
    camera->SetTagMain(true);
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 0}};
    for (const Rgb& colour : colours) {
        camera->SetBackgroundColor(Color{static_cast<float>(colour.r) / 255.0f,
                                         static_cast<float>(colour.g) / 255.0f,
                                         static_cast<float>(colour.b) / 255.0f, 1});
        host.CaptureNextFrame();
        ASSERT_TRUE(host.Frame());
        const ScreenImage& shot = host.capturedFrame();
        EXPECT_EQ(PixelAt(shot, shot.width / 2, shot.height / 2), colour);
    }
    // An uncaptured frame leaves the last capture as it was; showing what is pending twice is harmless.
    camera->SetBackgroundColor(Color{0, 0, 0, 1});
    ASSERT_TRUE(host.Frame());
    host.PresentPending();
    host.PresentPending();
    EXPECT_EQ(PixelAt(host.capturedFrame(), 10, 10), colours[4]);

    // A resize while a frame of the old size waits to be shown: the next frames draw at the new size.
    const int oldWidth = host.drawableWidth();
    SDL_SetWindowSize(host.sdlWindow(), 400, 700);
    for (int i = 0; i < 30 && host.drawableWidth() == oldWidth; ++i) {
        ASSERT_TRUE(host.Frame());
        SDL_Delay(5);
    }
    ASSERT_NE(host.drawableWidth(), oldWidth) << "the window never took its new size";
    host.CaptureNextFrame();
    ASSERT_TRUE(host.Frame());
    EXPECT_EQ(host.capturedFrame().width, host.drawableWidth());
    EXPECT_EQ(host.capturedFrame().height, host.drawableHeight());
    EXPECT_EQ(PixelAt(host.capturedFrame(), host.drawableWidth() - 2, host.drawableHeight() - 2),
              (Rgb{0, 0, 0}));
}

TEST(RunWindowed, WritesTheLastFrameAsAPngAndReportsAnUnwritablePath) {
    REQUIRE_DISPLAY();
    test::TempFolder folder;
    WindowOptions options;
    options.screenshotPath = folder.Path() + "/showcase.png";
    options.frames = 3;
    options.audio = false;
    ASSERT_EQ(RunWindowed(options, [] { app::BuildShowcase(); }), 0);
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(options.screenshotPath.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, 540);
    EXPECT_EQ(height, 960);
    // The showcase, not a cleared screen: many distinct colours. The first row is the sky (image rows
    // run from the top, so the flip happened).
    std::map<int, int> colours;
    for (int i = 0; i < width * height; i += 97) {
        ++colours[(pixels[i * 3] << 16) | (pixels[i * 3 + 1] << 8) | pixels[i * 3 + 2]];
    }
    EXPECT_GT(colours.size(), 200u);
    EXPECT_GT(pixels[2], pixels[0]) << "blue sky at the top";
    stbi_image_free(pixels);

    LogCapture log;
    options.screenshotPath = folder.Path() + "/missing/folder/shot.png";
    options.frames = 1;
    EXPECT_EQ(RunWindowed(options, [] { app::BuildShowcase(); }), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Screenshot not written"));
}

} // namespace

#include "engine/backend/sdl/SceneRenderer.h"

#include "engine/backend/sdl/ToonProperties.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

ToonAmbiance Foggy() {
    ToonAmbiance ambiance;
    ambiance.fogColor = Color{0.8f, 0.85f, 0.9f, 1};
    ambiance.linearFogStart = 20;
    ambiance.linearFogDepth = 10;
    ambiance.verticalFogStart = -1;
    ambiance.verticalFogDepth = 5;
    return ambiance;
}

} // namespace

// A draw is shaded without the fog only when no point of it can be fogged; one wrongly left out would
// show unfogged in the distance, so the edges of both fogs are pinned here.
TEST(SceneRendererFog, DrawsOutsideBothFogsAloneAreLeftUnfogged) {
    const Vector3 eye{0, 10, 0};
    struct Case {
        const char* what;
        Bounds box;
        float reach;
        bool fogged;
    };
    const Case cases[] = {
        {"a box near the eye, above the ground", Bounds::FromMinMax({-1, 0, 5}, {1, 2, 7}), 0, false},
        {"its farthest corner past the distance fog's start", Bounds::FromMinMax({-1, 0, 15}, {1, 2, 17.5f}),
         0, true},
        {"only the far corner, not the centre, is past the start",
         Bounds::FromMinMax({-13, -0.5f, 10}, {13, 1, 12}), 0, true},
        {"just inside the start", Bounds::FromMinMax({0, 10, 19}, {0, 10, 19.9f}), 0, false},
        {"dipping below the height fog's start", Bounds::FromMinMax({-1, -1.5f, 5}, {1, 2, 7}), 0, true},
        {"the outline's shell reaching past the start", Bounds::FromMinMax({-1, 0, 16}, {1, 2, 17}), 0.5f,
         true},
        {"the outline's shell reaching below the height fog", Bounds::FromMinMax({-1, -0.8f, 5}, {1, 2, 7}),
         0.5f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayReceiveFog(c.box, c.reach, eye, Foggy()), c.fogged) << c.what;
        if (c.reach > 0) {
            EXPECT_FALSE(MayReceiveFog(c.box, 0, eye, Foggy())) << c.what << ", without the shell";
        }
    }

    ToonAmbiance clear = Foggy();
    clear.fogColor.a = 0;
    EXPECT_FALSE(MayReceiveFog(Bounds::FromMinMax({-1, -5, 50}, {1, 2, 60}), 0, eye, clear))
        << "without fog strength nothing is fogged, however far or low";
}

// Flushing mid-frame pays only where the GL calls' thread bins for rasterizer threads that wait for a
// flush; a GPU driver, a phone's tiled one above all, would split its passes for nothing.
TEST(SceneRendererFlush, OnlyMesasThreadedSoftwareRendererIsHandedTheFrameInPieces) {
    EXPECT_GT(FlushIntervalFor("llvmpipe (LLVM 15.0.6, 256 bits)"), 0);
    for (const char* gpu : {"softpipe", "Mali-G78", "Adreno (TM) 650",
                            "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "WebKit WebGL", ""}) {
        EXPECT_EQ(FlushIntervalFor(gpu), 0) << gpu;
    }
}

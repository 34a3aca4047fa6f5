/*
 * Runs the host's frame loop over a table of limits and stop conditions, with a new host for each
 * case, and checks how many frames ran and when the setup, after-frame and done callbacks were
 * called.
 */
#include "engine/backend/HeadlessHost.h"

#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(HeadlessHost, RunSetsUpThenRunsFramesUntilTheLimitOrUntilDone) {
    struct Case {
        const char* what;
        int frames;
        /// The frame after which `done` first holds; unset: no `done` given.
        std::optional<int> doneAfter;
        int expectedRun;
    };
    const Case cases[] = {
        {"no stop", 5, std::nullopt, 5},
        {"done part-way", 10, 3, 3},
        {"done from the start still runs one frame", 10, 0, 1},
        {"done after the limit", 4, 9, 4},
        {"no frames", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::HeadlessHost host;
        int framesAtSetup = -1;
        int afterFrames = 0;
        // Stays -1 if done is never asked, which is what the case with a limit of zero expects.
        int framesWhenAsked = -1;
        std::function<bool()> done;
        if (c.doneAfter) {
            done = [&] {
                // Asked only after afterFrame has seen the frame.
                EXPECT_EQ(afterFrames, engine::Time::frameCount());
                framesWhenAsked = afterFrames;
                // Asked after each frame and not before the first, so a condition that holds from
                // the start still lets one frame run.
                return afterFrames >= *c.doneAfter;
            };
        }
        const int ran = host.Run([&] { framesAtSetup = engine::Time::frameCount(); }, [&] { ++afterFrames; },
                                 c.frames, done);
        // Setup must see frame count 0, before any frame has run.
        EXPECT_EQ(framesAtSetup, 0);
        EXPECT_EQ(ran, c.expectedRun);
        EXPECT_EQ(afterFrames, c.expectedRun);
        EXPECT_EQ(engine::Time::frameCount(), c.expectedRun);
        if (c.doneAfter) {
            EXPECT_EQ(framesWhenAsked, c.expectedRun == 0 ? -1 : c.expectedRun);
        }
    }
}

} // namespace

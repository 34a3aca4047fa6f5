/*
 * Checks the log console's model without any drawing: which lines the filters and pausing let
 * through, what copying yields, the capacity, the error badge and listening to the engine's log,
 * along with the three-finger tap detector. Storage and view are separate in the model: filters
 * and pause affect only what VisibleLines returns, while lineCount goes on counting what is
 * stored. Most tests feed lines with Add and explicit times, so they do not depend on a clock; one
 * goes through the real log and a second thread.
 */
#include "app/dev/LogConsoleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using app::dev::ConsoleLine;
using app::dev::LogConsoleModel;
using app::dev::ThreeFingerTap;
using engine::LogLevel;

namespace {

std::vector<std::string> Messages(const LogConsoleModel& console) {
    std::vector<std::string> out;
    // Reads the view and not the store, so level filter, text filter and pause all take part in
    // the result.
    for (const ConsoleLine& line : console.VisibleLines()) {
        out.push_back(line.message);
    }
    return out;
}

/// A small log: two of each level, with mixed case.
void Fill(LogConsoleModel& console) {
    console.Add(LogLevel::Info, "Firebase initialized. Name: app", 1.0);
    console.Add(LogLevel::Warning, "Tween capacity grows", 2.0);
    console.Add(LogLevel::Error, "FIREBASE | fetch failed", 3.0);
    console.Add(LogLevel::Info, "opened stage 1", 4.0);
    console.Add(LogLevel::Error, "Road search gave up", 5.0);
    console.Add(LogLevel::Warning, "disk almost full", 6.0);
}

TEST(LogConsoleModel, FiltersByLevelAndByTextIgnoringCase) {
    struct Case {
        const char* name;
        // Levels to switch off; a new console shows all of them, as the first case proves by
        // hiding none.
        std::vector<LogLevel> hidden;
        std::string text;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"everything",
         {},
         "",
         {"Firebase initialized. Name: app", "Tween capacity grows", "FIREBASE | fetch failed",
          "opened stage 1", "Road search gave up", "disk almost full"}},
        {"errors only",
         {LogLevel::Info, LogLevel::Warning},
         "",
         {"FIREBASE | fetch failed", "Road search gave up"}},
        {"text in any case", {}, "firebase", {"Firebase initialized. Name: app", "FIREBASE | fetch failed"}},
        {"text and level together", {LogLevel::Info}, "FireBase", {"FIREBASE | fetch failed"}},
        {"text that matches nothing", {}, "nothing like it", {}},
        {"every level hidden", {LogLevel::Info, LogLevel::Warning, LogLevel::Error}, "", {}},
    };
    for (const Case& c : cases) {
        // A new console for each case, since the level switches and the text filter would
        // otherwise carry over into the next one.
        LogConsoleModel console;
        Fill(console);
        for (const LogLevel level : c.hidden) {
            console.SetLevelShown(level, false);
        }
        console.SetTextFilter(c.text);
        EXPECT_EQ(Messages(console), c.shown) << c.name;
        // The filters hide lines; they never drop them.
        EXPECT_EQ(console.lineCount(), 6u) << c.name;
    }
}

TEST(LogConsoleModel, CopyTakesTheShownLinesWithTimeAndLevel) {
    LogConsoleModel console;
    Fill(console);
    console.SetLevelShown(LogLevel::Info, false);
    // All four warnings and errors contain an "a", so only the hidden Info level takes lines away
    // here: six lines less two leaves four.
    console.SetTextFilter("a");
    // Times are padded to eight characters with three decimals, and each line, the last one
    // included, ends in a newline. With nothing shown the text is empty, without a stray newline.
    EXPECT_EQ(console.CopyText(), "   2.000 [warning] Tween capacity grows\n"
                                  "   3.000 [error] FIREBASE | fetch failed\n"
                                  "   5.000 [error] Road search gave up\n"
                                  "   6.000 [warning] disk almost full\n");
    console.SetTextFilter("no such line");
    EXPECT_EQ(console.CopyText(), "");
}

TEST(LogConsoleModel, PauseHoldsTheViewWhileLinesKeepArrivingAndClearForgetsThem) {
    LogConsoleModel console;
    console.Add(LogLevel::Info, "before", 1.0);
    console.SetPaused(true);
    console.Add(LogLevel::Error, "during", 2.0);
    // The line added during the pause is stored, as the count of 2 shows, but stays out of the
    // view until the pause ends.
    EXPECT_EQ(Messages(console), std::vector<std::string>{"before"});
    EXPECT_EQ(console.lineCount(), 2u);
    console.SetPaused(false);
    EXPECT_EQ(Messages(console), (std::vector<std::string>{"before", "during"}));

    console.Clear();
    EXPECT_TRUE(Messages(console).empty());
    console.Add(LogLevel::Info, "after", 3.0);
    EXPECT_EQ(Messages(console), std::vector<std::string>{"after"});
}

TEST(LogConsoleModel, KeepsTheNewestLinesWithinItsCapacity) {
    LogConsoleModel console(3);
    for (int i = 0; i < 5; ++i) {
        console.Add(LogLevel::Info, std::to_string(i), i);
    }
    // Five lines into room for three: 0 and 1, the oldest, are pushed out and counted, 5 - 3 = 2
    // dropped.
    EXPECT_EQ(Messages(console), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(console.droppedCount(), 2u);
}

TEST(LogConsoleModel, TheBadgeCountsErrorsThatCameWhileClosedUntilItOpens) {
    LogConsoleModel console;
    Fill(console); // closed at the start: two errors, the rest not counted
    EXPECT_EQ(console.unseenErrors(), 2);
    console.SetOpen(true);
    EXPECT_EQ(console.unseenErrors(), 0);
    console.Add(LogLevel::Error, "seen at once", 7.0);
    // An error that arrives while the console is open counts as seen, so it does not turn up in
    // the badge after closing either.
    EXPECT_EQ(console.unseenErrors(), 0);
    console.SetOpen(false);
    console.Add(LogLevel::Warning, "not an error", 8.0);
    console.Add(LogLevel::Error, "missed", 9.0);
    // Of the two lines added since closing only the error counts; the two from before the first
    // opening do not come back.
    EXPECT_EQ(console.unseenErrors(), 1);
}

TEST(LogConsoleModel, HearsTheEngineLogFromAnyThreadUntilItGoes) {
    // Other parts of the engine may log during the test, so the text filter on this marker picks
    // out just the lines written here.
    const std::string marker = "console listener check";
    {
        LogConsoleModel console;
        console.Listen();
        console.Listen(); // a second call adds no second listener
        engine::Log::Warning("{} on the main thread", marker);
        // Joined at once, so the worker's line has arrived before the view is read and is sure to
        // come second.
        std::thread([&] { engine::Log::Error("{} from a worker", marker); }).join();
        console.SetTextFilter(marker);
        const std::vector<ConsoleLine> lines = console.VisibleLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_EQ(lines[1].level, LogLevel::Error);
        EXPECT_EQ(lines[1].message, marker + " from a worker");
        // Not strictly less, because two lines logged close together may carry the same time.
        EXPECT_LE(lines[0].seconds, lines[1].seconds);
    }
    // The console is gone and so is its listener: logging goes on without it.
    engine::Log::Info("{} after the console", marker);
}

TEST(ThreeFingerTap, OnlyThreeFingersTogetherAndQuicklyMakeATap) {
    struct Event {
        bool down;
        int finger;
        double at;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool tap;
    };
    // The accepted tap lifts its last finger at 0.25, the one held too long at 0.9. The fingers
    // pressed one after another also finish at 0.25, so that case can fail only because three are
    // never down together.
    const std::vector<Case> cases{
        {"three together",
         {{true, 1, 0}, {true, 2, 0.05}, {true, 3, 0.1}, {false, 1, 0.2}, {false, 2, 0.2}, {false, 3, 0.25}},
         true},
        {"two fingers", {{true, 1, 0}, {true, 2, 0.05}, {false, 1, 0.2}, {false, 2, 0.2}}, false},
        {"four fingers",
         {{true, 1, 0},
          {true, 2, 0},
          {true, 3, 0},
          {true, 4, 0},
          {false, 1, 0.1},
          {false, 2, 0.1},
          {false, 3, 0.1},
          {false, 4, 0.1}},
         false},
        {"held too long",
         {{true, 1, 0}, {true, 2, 0}, {true, 3, 0}, {false, 1, 0.5}, {false, 2, 0.6}, {false, 3, 0.9}},
         false},
        {"one after another",
         {{true, 1, 0}, {false, 1, 0.05}, {true, 2, 0.1}, {false, 2, 0.15}, {true, 3, 0.2}, {false, 3, 0.25}},
         false},
    };
    for (const Case& c : cases) {
        ThreeFingerTap tap;
        bool tapped = false;
        for (const Event& e : c.events) {
            if (e.down) {
                tap.FingerDown(e.finger, e.at);
            } else {
                // FingerUp stands first so that it is called for every lift. With `tapped` in
                // front, the short circuit would stop feeding the detector after the first tap.
                tapped = tap.FingerUp(e.finger, e.at) || tapped;
            }
        }
        EXPECT_EQ(tapped, c.tap) << c.name;
    }
}

} // namespace

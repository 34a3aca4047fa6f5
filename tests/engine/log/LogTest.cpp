/*
 * Exercises the process-wide log through its static calls: listeners, level-filtered sinks, scoped
 * captures, logging from inside a listener, several threads, file sinks and standard error. A
 * message goes in through Info, Warning or Error, and the tests read it back from a lambda's
 * vector, a LogCapture, a file or captured stderr. Sinks outlive the statement that adds them and
 * are shared by the whole process, so tests remove theirs by id or hold them in a scoped object.
 * The order in which sinks are added matters in several tests, because lines are delivered in that
 * order.
 */
#include "engine/log/Log.h"

#include "engine/log/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;
using engine::LogLine;
using engine::LogSinkId;
using testing::ElementsAre;

// Keeps test lines off the terminal and restores the process-wide stderr settings afterwards.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        // Both settings are read before stderr is switched off; read later, the saved flag would
        // be false and TearDown would leave stderr disabled.
        stderrEnabled_ = Log::StderrEnabled();
        stderrLevel_ = Log::StderrLevel();
        Log::SetStderrEnabled(false);
    }
    // GoogleTest runs this after a failed ASSERT as well, so a test that switched stderr on or
    // changed its level cannot affect the next one.
    void TearDown() override {
        Log::SetStderrEnabled(stderrEnabled_);
        Log::SetStderrLevel(stderrLevel_);
    }

private:
    bool stderrEnabled_ = true;
    LogLevel stderrLevel_ = LogLevel::Info;
};

// Builds a path in a shared temp folder and deletes whatever file an earlier run left there, so
// the caller starts with a name that has no file behind it. The seed is part of the name, so runs
// with the same seed use the same path. Only the folder is created, not the file.
std::filesystem::path FreshFile(const std::string& name) {
    const auto directory = std::filesystem::temp_directory_path() / "engine_log_test";
    std::filesystem::create_directories(directory);
    const auto path =
        directory / (name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove(path);
    return path;
}

// Binary mode keeps line ends exactly as written, so the comparisons hold on platforms that
// translate them. A missing file and an empty one both come back as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- Lines and listeners ---

TEST_F(LogTest, ListenersReceiveEveryLineInOrderAndInTheOrderTheyWereAdded) {
    std::vector<std::string> trace;
    const LogSinkId first = Log::AddListener([&](LogLevel level, std::string_view message) {
        trace.push_back("first " + std::string(engine::LogLevelName(level)) + " " + std::string(message));
    });
    const LogSinkId second = Log::AddListener(
        [&](LogLevel, std::string_view message) { trace.push_back("second " + std::string(message)); });

    Log::Info("one");
    Log::Warning("two {} {}", 2, "b");
    Log::Error("three");
    Log::RemoveListener(first);
    Log::RemoveListener(second);

    // Both listeners write to one vector, so this order also shows that a line reaches both of
    // them before the next line starts. The message arrives formatted but without a level prefix,
    // since the level is a separate argument.
    EXPECT_THAT(trace, ElementsAre("first info one", "second one", "first warning two 2 b", "second two 2 b",
                                   "first error three", "second three"));
}

TEST_F(LogTest, RemovedListenerGetsNoFurtherLines) {
    int calls = 0;
    const LogSinkId id = Log::AddListener([&](LogLevel, std::string_view) { ++calls; });
    Log::Info("counted");
    EXPECT_TRUE(Log::RemoveListener(id));
    Log::Info("not counted");
    EXPECT_EQ(calls, 1);
    // A second removal with the same id reports false, so the result tells whether a sink was
    // really taken out. Id 0 matches no sink either, which lets a caller use 0 for "none yet".
    EXPECT_FALSE(Log::RemoveListener(id));
    EXPECT_FALSE(Log::RemoveSink(0));
}

TEST_F(LogTest, SinkGetsOnlyLinesAtOrAboveItsMinimum) {
    std::vector<std::string> seen;
    // The minimum is inclusive: with Warning as the limit, "info" is dropped while "warning" and
    // "error" pass.
    const LogSinkId id = Log::AddSink([&](LogLevel, std::string_view message) { seen.emplace_back(message); },
                                      LogLevel::Warning);
    Log::Info("info");
    Log::Warning("warning");
    Log::Error("error");
    // A new level affects only later lines, so the "warning" already received stays in the result
    // while "late warning" is dropped.
    EXPECT_TRUE(Log::SetSinkLevel(id, LogLevel::Error));
    Log::Warning("late warning");
    Log::Error("late error");
    Log::RemoveSink(id);
    EXPECT_FALSE(Log::SetSinkLevel(id, LogLevel::Info));
    EXPECT_THAT(seen, ElementsAre("warning", "error", "late error"));
}

TEST_F(LogTest, PlainTextIsNotTreatedAsAFormat) {
    const LogCapture capture;
    // Without arguments the text is logged as it stands, so braces from user data or file names
    // can neither fail nor be replaced. Only a call with arguments formats, as {:03} turning 7
    // into 007 shows.
    const std::string braces = "{} and {0} stay";
    Log::Info(braces);
    Log::Info("value {:03}", 7);
    EXPECT_THAT(capture.Messages(), ElementsAre("{} and {0} stay", "value 007"));
}

TEST(LogLine, InformationIsPlainAndOtherLevelsArePrefixed) {
    EXPECT_EQ(engine::FormatLogLine(LogLevel::Info, "ready"), "ready");
    EXPECT_EQ(engine::FormatLogLine(LogLevel::Warning, "slow"), "[warning] slow");
    EXPECT_EQ(engine::FormatLogLine(LogLevel::Error, "broken"), "[error] broken");
}

// --- Capture ---

TEST_F(LogTest, CaptureCollectsLinesWhileItLives) {
    LogCapture outer;
    {
        // Captures nest independently. The inner one filters out the info line by its own minimum,
        // while the outer one still receives it along with everything else.
        const LogCapture inner(LogLevel::Warning);
        Log::Info("inside info");
        Log::Warning("inside warning");
        EXPECT_THAT(inner.Lines(), ElementsAre(LogLine{LogLevel::Warning, "inside warning"}));
    }
    Log::Error("after");
    EXPECT_EQ(outer.Count(LogLevel::Info), 1U);
    EXPECT_EQ(outer.Count(LogLevel::Error), 1U);
    // Contains looks for a substring: "side warn" is found within "inside warning". With a level
    // given, text and level must match on the same line, so "after" is found as an error but not
    // as info.
    EXPECT_TRUE(outer.Contains("side warn"));
    EXPECT_TRUE(outer.Contains(LogLevel::Error, "after"));
    EXPECT_FALSE(outer.Contains(LogLevel::Info, "after"));
    outer.Clear();
    EXPECT_TRUE(outer.Lines().empty());
}

// --- Re-entry ---

TEST_F(LogTest, LineLoggedFromAListenerFollowsTheCurrentLineForEverySink) {
    // One capture is added ahead of the echoing listener and one behind it. If the nested line
    // were delivered at once, the later capture would see "echo first" before "first"; equal
    // results show that it waits until the current line has reached every sink.
    const LogCapture before;
    const engine::ScopedLogListener echo([](LogLevel, std::string_view message) {
        // Without this test the listener would answer its own echoes. Taking substr from 0 is fine
        // for messages shorter than five characters, as it just returns what there is.
        if (message.substr(0, 5) != "echo ") {
            Log::Warning("echo {}", message);
        }
    });
    const LogCapture after;
    Log::Info("first");
    Log::Info("second");
    const std::vector<std::string> expected{"first", "echo first", "second", "echo second"};
    EXPECT_EQ(before.Messages(), expected);
    EXPECT_EQ(after.Messages(), expected);
}

TEST_F(LogTest, ListenerThatLogsOnEveryLineCannotLoop) {
    const LogCapture capture;
    int calls = 0;
    const engine::ScopedLogListener chatty([&](LogLevel, std::string_view message) {
        ++calls;
        Log::Info("about: {}", message);
    });
    Log::Error("start");
    // "start" is call 1 and logs "about: start"; that line is call 2, and what call 2 logs is
    // dropped. One level of re-entry is therefore delivered and no more.
    EXPECT_THAT(capture.Messages(), ElementsAre("start", "about: start"));
    EXPECT_EQ(calls, 2);
    // The log is usable again afterwards.
    Log::Info("next");
    // "next" and "about: next" join the two earlier lines, which makes four; a guard left set
    // after the first round would lose the echo.
    EXPECT_EQ(capture.Messages().size(), 4U);
}

TEST_F(LogTest, ListenerMayRemoveItselfAndAddOthersWhileALineIsDelivered) {
    const LogCapture capture;
    std::vector<std::string> trace;
    LogSinkId self = 0;
    LogSinkId added = 0;
    // The id is known only once AddListener returns, so the lambda captures self by reference and
    // reads it when the first line arrives.
    self = Log::AddListener([&](LogLevel, std::string_view message) {
        trace.push_back("self " + std::string(message));
        Log::RemoveListener(self);
        added = Log::AddListener(
            [&](LogLevel, std::string_view m) { trace.push_back("added " + std::string(m)); });
    });
    Log::Info("one");
    Log::Info("two");
    Log::RemoveListener(added);
    // The listener added during "one" does not get that line, only "two", and the removed one gets
    // nothing after "one". The capture, added earlier, misses neither line.
    EXPECT_THAT(trace, ElementsAre("self one", "added two"));
    EXPECT_THAT(capture.Messages(), ElementsAre("one", "two"));
}

TEST_F(LogTest, ThrowingListenerDoesNotStopLaterSinksOrTheCaller) {
    // The throwing listener must be added before the capture: only then would an exception that
    // cut the delivery short show up as a missing line.
    const engine::ScopedLogListener thrower(
        [](LogLevel, std::string_view) { throw std::runtime_error("listener failed"); });
    const LogCapture capture;
    EXPECT_NO_THROW(Log::Error("still delivered"));
    EXPECT_TRUE(capture.Contains("still delivered"));
}

// --- Threads ---

TEST_F(LogTest, LinesFromSeveralThreadsAllArriveWholeAndInEachThreadsOrder) {
    const LogCapture capture;
    constexpr int THREADS = 4;
    constexpr int LINES = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < LINES; ++i) {
                Log::Info("{} {}", t, i);
            }
        });
    }
    // All workers are joined before the messages are read, so the count of 4 * 500 = 2000 is
    // final.
    for (auto& worker : workers) {
        worker.join();
    }
    // Holds the line number expected next from each thread. Threads may interleave freely, but a
    // lost, doubled or reordered line within one thread makes its number differ.
    std::vector<int> next(THREADS, 0);
    const std::vector<std::string> messages = capture.Messages();
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(THREADS * LINES));
    for (const std::string& message : messages) {
        std::istringstream in(message);
        int thread = -1;
        int line = -1;
        in >> thread >> line;
        // This must be an ASSERT, because thread is used as an index into next just below; a line
        // torn by another thread could yield a number out of range.
        ASSERT_TRUE(thread >= 0 && thread < THREADS) << message;
        EXPECT_EQ(line, next[thread]++) << message;
    }
}

// --- Files ---

TEST_F(LogTest, FileSinkAppendsFormattedLinesAndFlushesEachOne) {
    const auto path = FreshFile("append");
    { std::ofstream(path, std::ios::binary) << "earlier run\n"; }
    // The file already has content, so opening it must append; truncating would lose "earlier
    // run".
    const auto id = Log::AddFileSink(path, LogLevel::Info);
    ASSERT_TRUE(id.has_value());
    Log::Info("one");
    Log::Warning("two");
    // Read while the sink is still open: each line is already on disk.
    EXPECT_EQ(ReadFile(path), "earlier run\none\n[warning] two\n");
    EXPECT_TRUE(Log::RemoveSink(*id));
    Log::Info("after removal");
    EXPECT_EQ(ReadFile(path), "earlier run\none\n[warning] two\n");
    std::filesystem::remove(path);
}

TEST_F(LogTest, FileSinkKeepsItsMinimumLevel) {
    const auto path = FreshFile("level");
    const auto id = Log::AddFileSink(path, LogLevel::Error);
    ASSERT_TRUE(id.has_value());
    Log::Info("skipped");
    Log::Warning("skipped too");
    Log::Error("kept");
    Log::RemoveSink(*id);
    EXPECT_EQ(ReadFile(path), "[error] kept\n");
    std::filesystem::remove(path);
}

TEST_F(LogTest, FileSinkThatCannotOpenLogsAnErrorAndReturnsNothing) {
    const LogCapture capture;
    // The fresh path does not exist, so neither do the folders below it, and the open fails.
    const auto path = FreshFile("missing") / "no" / "such" / "folder.log";
    EXPECT_EQ(Log::AddFileSink(path), std::nullopt);
    // The failure is reported through the log itself, so the other sinks see it, and it names the
    // path.
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot open log file"));
    EXPECT_TRUE(capture.Contains(path.string()));
}

TEST_F(LogTest, FileSinkThatCannotWriteWarnsOnceAndLoggingGoesOn) {
    // On Linux /dev/full can be opened but fails each write as if the disk were full, which
    // separates write errors from open errors. Platforms without it skip the test.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "needs /dev/full to fail writes";
    }
    const LogCapture capture;
    const auto id = Log::AddFileSink("/dev/full");
    ASSERT_TRUE(id.has_value());
    Log::Info("first");
    Log::Info("second");
    Log::RemoveSink(*id);
    // The warning follows "first", the line whose write failed. "second" fails too but adds no
    // further warning, so a full disk cannot flood the other sinks.
    EXPECT_THAT(
        capture.Messages(),
        ElementsAre("first", testing::StartsWith("log file '/dev/full' could not be written"), "second"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1U);
}

// --- Standard error ---

TEST_F(LogTest, StandardErrorGetsReadableLinesAtOrAboveItsLevel) {
    Log::SetStderrEnabled(true);
    Log::SetStderrLevel(LogLevel::Info);
    // Redirects stderr until GetCapturedStderr, which ends the redirection and returns the text,
    // so nothing logged in between reaches the terminal.
    testing::internal::CaptureStderr();
    Log::Info("plain line");
    Log::Warning("careful");
    Log::SetStderrLevel(LogLevel::Error);
    Log::Warning("hidden warning");
    Log::Error("shown error");
    // Switching stderr off outranks the level: even an error is dropped from here on.
    Log::SetStderrEnabled(false);
    Log::Error("silenced");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain line\n[warning] careful\n[error] shown error\n");
}

} // namespace

/*
 * Checks the text StatusReporter writes to a stream the test hands it. Scene lines come through
 * the sceneLoaded listener it holds while it lives; status lines come from AfterFrame, which the
 * test calls after each step as a run would.
 */
#include "app/StatusReporter.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace {

using app::StatusReporter;

/// A host with a two-scene build list (entry, one stage) whose scenes hold nothing.
struct StatusReporterTest : ::testing::Test {
    engine::HeadlessHost host;

    void SetUp() override {
        engine::SceneManager::SetBuildList(
            {{"Entry", [](engine::Scene&) {}}, {"Docks", [](engine::Scene&) {}}});
    }

    static void Open(int buildIndex, engine::HeadlessHost& host) {
        engine::SceneManager::LoadScene(buildIndex);
        // The scene has opened by the end of this step, so each Open adds one frame to the host's
        // count.
        host.Step();
    }
};

TEST_F(StatusReporterTest, NamesEachSceneAsItOpensAndPrintsAStatusLinePerSimulatedSecond) {
    std::ostringstream out;
    StatusReporter reporter({.stageFiles = {"stages/docks.json"}, .statusLines = true, .out = &out});
    Open(0, host);
    Open(1, host);
    // A builder passed directly has no place in the build list, which is why the status lines
    // below show scene=-1.
    engine::SceneManager::LoadScene(engine::SceneBuilder{"Loose", [](engine::Scene&) {}});
    host.Step();
    EXPECT_EQ(out.str(), "[game] entry scene opened\n"
                         "[game] opened stage 1 'Docks' from stages/docks.json\n"
                         "[game] opened 'Loose' outside the build list\n");

    // Empties the stream so that the count of line ends covers the status lines alone.
    out.str("");
    for (int frame = 0; frame < 150; ++frame) {
        host.Step();
        reporter.AfterFrame();
    }
    // 153 frames of 1/60 s: the lines at one and two seconds, none in between.
    const std::string lines = out.str();
    EXPECT_NE(lines.find("[game] t=1.00s frame=60 scene=-1 'Loose' objects="), std::string::npos) << lines;
    EXPECT_NE(lines.find("[game] t=2.00s frame=120 scene=-1 'Loose'"), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
}

TEST_F(StatusReporterTest, WithoutStatusLinesOnlyTheOpenedScenesArePrinted) {
    std::ostringstream out;
    StatusReporter reporter({.stageFiles = {"stages/docks.json"}, .statusLines = false, .out = &out});
    Open(0, host);
    // With the one in Open this makes 121 frames, past the two-second mark, so status lines would
    // have shown by now.
    for (int frame = 0; frame < 120; ++frame) {
        host.Step();
        reporter.AfterFrame();
    }
    EXPECT_EQ(out.str(), "[game] entry scene opened\n");
}

TEST_F(StatusReporterTest, OneDestroyedBeforeTheEngineContextIsNeverCalledAgain) {
    std::ostringstream out;
    // Others may listen already, so the test compares with this count and not with zero.
    const size_t listenersBefore = engine::SceneManager::sceneLoaded().Count();
    auto reporter = std::make_unique<StatusReporter>(
        StatusReporter::Options{.stageFiles = {"stages/docks.json"}, .out = &out});
    EXPECT_EQ(engine::SceneManager::sceneLoaded().Count(), listenersBefore + 1);
    reporter.reset();
    EXPECT_EQ(engine::SceneManager::sceneLoaded().Count(), listenersBefore);
    // Scenes opened after the reset would reach a listener left behind; the empty stream shows
    // there is none.
    Open(0, host);
    Open(1, host);
    EXPECT_EQ(out.str(), "");
}

} // namespace

#include "app/Session.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/files/DataFolder.h"
#include "game/scenes/GameBuild.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

/// One small ring of shipped breakables around a 4x4 centre: the bot clears it in about a minute and a
/// half of play.
const char* const SMALL_STAGE = R"({
  "name": "Small",
  "theme": "Plain",
  "gridSide": 6,
  "centreSide": 4,
  "legend": {"A": "building_blue", "t": "tree_green", "s": "stone_gray"},
  "map": ["AtsAts", "A....t", "t....s", "s....A", "A....t", "tsAtsA"],
  "levelGridData": {
    "name": "Small_LayerData",
    "gridLayerData": [{"layerIndex": 1, "maxHealthMultiplier": 1.0, "collectableAmountMultiplier": 1.0}]
  }
})";

/// A content folder with the shipped breakables and one small stage, and a data folder beside it.
struct SessionTest : ::testing::Test {
    engine::test::TempFolder folder;
    std::string content = engine::JoinPath(folder.Path(), "content");
    std::string stageFile = engine::JoinPath(content, "stages/01_small.json");

    void SetUp() override {
        std::filesystem::create_directories(engine::JoinPath(content, "stages"));
        std::filesystem::copy_file(engine::JoinPath(game::DefaultContentFolder(), "breakables.json"),
                                   engine::JoinPath(content, "breakables.json"));
        std::ofstream(stageFile) << SMALL_STAGE;
    }

    app::Options Autoplay() const {
        app::Options options;
        options.autoplay = true;
        options.contentDir = content;
        options.dataDir = engine::JoinPath(folder.Path(), "data");
        return options;
    }
};

TEST_F(SessionTest, LoadRefusesARunWithNothingToPlay) {
    struct Case {
        const char* what;
        std::function<void(app::Options&)> edit;
        bool loads;
    };
    const Case cases[] = {
        {"the build list", [](app::Options&) {}, true},
        {"a stage file", [&](app::Options& o) { o.stage = stageFile; }, true},
        {"the showcase, whatever the content",
         [](app::Options& o) { o.scene = "showcase", o.contentDir = "/none"; }, true},
        {"no stage in the content folder", [](app::Options& o) { o.contentDir = "/nowhere/at/all"; }, false},
        {"a broken stage file",
         [&](app::Options& o) {
             o.stage = engine::JoinPath(content, "stages/02_broken.json");
             std::ofstream(o.stage) << R"({"name": 3})";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::Options options = Autoplay();
        c.edit(options);
        app::Session session(options);
        EXPECT_EQ(session.Load(), c.loads);
    }
}

TEST_F(SessionTest, AnAutoplayRunIsDoneOnceTheBotHasClearedEveryStageAndSaysSo) {
    app::Session session(Autoplay());
    ASSERT_TRUE(session.Load());
    engine::HeadlessHost host({.dataFolder = session.dataFolder()});
    testing::internal::CaptureStdout();
    const int ran = host.Run([&] { session.Start(); }, [&] { session.AfterFrame(); },
                             session.HeadlessFrames(), [&] { return session.Done(); });
    const int code = session.Finish(ran);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(session.Done());
    EXPECT_LT(ran, session.HeadlessFrames());
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("[game] entry scene opened\n[game] opened stage 1 'Small' from " + stageFile),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[bot] stage 1 'Small' cleared in "), std::string::npos) << out;
    EXPECT_NE(out.find("[bot] 1 of 1 stages cleared in "), std::string::npos) << out;
    EXPECT_NE(out.find("[game] done: " + std::to_string(ran) + " frames, "), std::string::npos) << out;
    EXPECT_EQ(out.find("[game] t="), std::string::npos) << "the bot's run prints no status lines";
}

TEST_F(SessionTest, AFrameCountRunsToItsEndAndOnlyARunWithoutOneMustClearEveryStage) {
    struct Case {
        const char* what;
        std::optional<int> frames;
        int exitCode;
    };
    const Case cases[] = {
        {"frame count given: the stages left are no fault", 120, 0},
        {"no frame count: stopped before the stage was cleared", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::test::TempFolder data;
        app::Options options = Autoplay();
        options.frames = c.frames;
        options.dataDir = data.Path();
        app::Session session(options);
        ASSERT_TRUE(session.Load());
        engine::HeadlessHost host({.dataFolder = session.dataFolder()});
        testing::internal::CaptureStdout();
        // Two seconds of play: far too short for the stage.
        const int ran = host.Run([&] { session.Start(); }, [&] { session.AfterFrame(); }, 120,
                                 [&] { return session.Done(); });
        const int code = session.Finish(ran);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ran, 120);
        EXPECT_FALSE(session.Done());
        EXPECT_EQ(code, c.exitCode);
        EXPECT_NE(out.find("[bot] 0 of 1 stages cleared in 2 s of play\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("[game] done:") != std::string::npos, c.exitCode == 0) << out;
    }
}

// A run of more stages than the build holds goes on past its last stage (the campaign then picks stages at
// random) and leaves one line of figures per cleared stage, none with an error line. This content has no
// remote configuration to serve, so the remote values never arrive: what waits for them must not pile up.
TEST_F(SessionTest, AStageCountBeyondTheBuildPlaysOnAndRecordsEveryStage) {
    app::Options options = Autoplay();
    options.stages = 3;
    options.stageStats = engine::JoinPath(folder.Path(), "stats.jsonl");
    app::Session session(options);
    ASSERT_TRUE(session.Load());
    engine::HeadlessHost host({.dataFolder = session.dataFolder()});
    testing::internal::CaptureStdout();
    const int ran = host.Run([&] { session.Start(); }, [&] { session.AfterFrame(); },
                             session.HeadlessFrames(), [&] { return session.Done(); });
    const int code = session.Finish(ran);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("[bot] 3 of 3 stages cleared in "), std::string::npos) << out;

    std::ifstream in(options.stageStats);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].dump());
        EXPECT_EQ(lines[i]["stage"], i + 1);
        EXPECT_EQ(lines[i]["build_index"], 1);
        EXPECT_EQ(lines[i]["errors"], 0);
        EXPECT_GT(lines[i]["rss_kib"].get<int64_t>(), 0);
        EXPECT_GT(lines[i]["objects"].get<int64_t>(), 0);
        EXPECT_GT(lines[i]["pooled"].get<int64_t>(), 0);
        // The same city opens to the same counts each time after its first visit (which the entry scene's
        // start-up still shares): nothing of the stage before is left over.
        if (i > 1) {
            for (const char* count :
                 {"objects", "components", "routines", "tweens", "sequences", "pooled", "delayed_destroys"}) {
                EXPECT_LE(lines[i]["opened"][count], lines[i - 1]["opened"][count]) << count;
            }
        }
    }
}

} // namespace

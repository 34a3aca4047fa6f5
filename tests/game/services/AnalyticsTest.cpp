// The analytics front: what each report hands to which SDK, with and without an instance, and the
// event-name helper. The start chain and the launch events are tested against the emulator
// (tests/app/AnalyticsRunTest.cpp).

#include "game/services/Analytics.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/SceneObject.h"
#include "engine/log/LogCapture.h"
#include "game/services/AnalyticsStringExtensions.h"
#include "game/services/FirebaseManager.h"
#include "sdk/analytics/DesignAnalytics.h"
#include "sdk/analytics/EventAnalytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/social/Social.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Analytics;
using nlohmann::ordered_json;

/// "name" of each record an SDK still has to send, with "category" or "parameters" where it has them.
std::vector<std::string> Sent(const sdk::QueuedSdk& client) {
    // The queues are read without being drained, so a second call in the same test returns the
    // earlier records again, followed by the new ones. The expectations therefore list everything
    // reported since the test began.
    std::vector<std::string> out;
    for (ordered_json record : client.queue().Pending()) {
        std::string line = record.at("name").get<std::string>();
        // A progression carries a status next to its name: name level_5 with status Complete
        // becomes "level_5 Complete".
        if (record.contains("status")) {
            line += " " + record.at("status").get<std::string>();
        }
        // An ordered_json object dumps its keys in insertion order, so the expected strings also
        // pin the order in which the parameters were added.
        if (record.contains("parameters")) {
            line += " " + record.at("parameters").dump();
        }
        out.push_back(line);
    }
    return out;
}

using Names = std::vector<std::string>;

struct AnalyticsTest : ::testing::Test {
    engine::HeadlessHost host;

    /// An Analytics instance (its chain waits for services this test has not) and a services platform
    /// taken as initialised.
    void AddInstances() {
        engine::SceneObject::Create("Analytics")->AddComponent<Analytics>();
        engine::SceneObject::Create("Firebase")->AddComponent<game::FirebaseManager>()->firebaseInitialized =
            true;
    }
};

TEST_F(AnalyticsTest, StageTwoMilestoneTokensGoOutEvenWithoutAnInstanceAndNothingElseDoes) {
    engine::LogCapture log;
    // This first call accounts for two of the four tokens, as the next test shows. The calls
    // together give four, while the design and event queues stay empty and no line is logged.
    Analytics::LogLayerCompleted(2, 1);
    Analytics::LogLayerCompleted(2, 12);
    Analytics::LogLayerCompleted(3, 1);
    Analytics::LogLayerCompleted(2, 2);
    Analytics::LogLevelCompleted(5);
    EXPECT_EQ(Sent(sdk::Attribution::Get()), (Names{"gq2nfy", "hz8bwk", "tm3kxe", "pw7rdj"}));
    EXPECT_TRUE(Sent(sdk::DesignAnalytics::Get()).empty());
    EXPECT_TRUE(Sent(sdk::EventAnalytics::Get()).empty());
    EXPECT_TRUE(log.Messages().empty());

    // Unlike the milestone tokens above, a token passed in directly is refused without an
    // instance: the queue stays at four and a single log line names the token.
    Analytics::LogAdjustEvent("abc123");
    EXPECT_EQ(Sent(sdk::Attribution::Get()).size(), 4u) << "a token event needs the instance";
    EXPECT_EQ(log.Messages(), (Names{"(Analytics - Not Initialized) abc123 | Adjust)"}));
}

TEST_F(AnalyticsTest, ACompletedLayerOfStageTwoSendsItsTokensThenTheGenericAndTheEventAnalyticsEvents) {
    AddInstances();
    // Design analytics has to be started before the report, or the generic event would be skipped,
    // as the level 5 case in the next test shows.
    sdk::DesignAnalytics::Get().Initialize();
    engine::LogCapture log;
    Analytics::LogLayerCompleted(2, 1);
    EXPECT_EQ(Sent(sdk::Attribution::Get()), (Names{"gq2nfy", "hz8bwk"}));
    EXPECT_EQ(Sent(sdk::DesignAnalytics::Get()), (Names{"LayerCompleted:2:1"}));
    EXPECT_EQ(Sent(sdk::EventAnalytics::Get()), (Names{R"(LayerCompleted {"LevelIndex":2,"LayerIndex":1})"}));
    EXPECT_EQ(log.Messages(), (Names{"(Analytics) LayerCompleted:2:1"}));
    EXPECT_TRUE(Sent(sdk::Social::Get()).empty()) << "the social SDK has not been initialised";
}

TEST_F(AnalyticsTest, ACompletedStageIsADesignEventAProgressionAndAnEventAnalyticsEvent) {
    AddInstances();
    // Design analytics not started: the design event is skipped, the progression is kept for it.
    Analytics::LogLevelCompleted(5);
    // "LevelCompleted:5" is absent because design events are not kept for a later start; only the
    // progression is queued.
    EXPECT_EQ(Sent(sdk::DesignAnalytics::Get()), (Names{"level_5 Complete"}));
    EXPECT_EQ(Sent(sdk::EventAnalytics::Get()), (Names{R"(LevelCompleted {"LevelIndex":5})"}));

    sdk::DesignAnalytics::Get().Initialize();
    sdk::Social::Get().Init({});
    // A frame runs between the social SDK's Init and the next report. Its queue then holds level 6
    // alone, since level 5 was reported before Init.
    host.Step();
    Analytics::LogLevelCompleted(6);
    EXPECT_EQ(Sent(sdk::DesignAnalytics::Get()),
              (Names{"level_5 Complete", "LevelCompleted:6", "level_6 Complete"}));
    EXPECT_EQ(Sent(sdk::Social::Get()), (Names{"LevelCompleted:6"}));
}

TEST_F(AnalyticsTest, EventAnalyticsNeedsAnInitialisedPlatformAndSendsABareEventWithoutParameters) {
    // Two different refusals come first: here there is no manager, and below there is one whose
    // platform flag is still false. Neither event is kept, so raising the flag later does not
    // bring them back.
    game::FirebaseManager::LogEvent("Dropped", {{"A", 1}});
    auto* firebase = engine::SceneObject::Create("Firebase")->AddComponent<game::FirebaseManager>();
    game::FirebaseManager::LogEvent("AlsoDropped", {});
    firebase->firebaseInitialized = true;
    game::FirebaseManager::LogEvent("Bare", {});
    game::FirebaseManager::LogEvent("Typed", {{"Text", "x"}, {"Whole", std::int64_t{7}}, {"Real", 2.5}});
    EXPECT_EQ(Sent(sdk::EventAnalytics::Get()),
              (Names{"Bare", R"(Typed {"Text":"x","Whole":7,"Real":2.5})"}));
    // An empty parameter list leaves the key out of the record altogether; an empty object would
    // have been printed by Sent as "Bare {}".
    EXPECT_FALSE(sdk::EventAnalytics::Get().queue().Pending()[0].contains("parameters"));
}

TEST(AnalyticsStringExtensions, SanitizeForEventDropsSpacesDotsAndColonsAndTurnsHyphensIntoUnderscores) {
    // In the first case the spaces, the dot and the colon vanish and the hyphen becomes an
    // underscore, giving "BigCity_v12final". Tabs and newlines go the same way as spaces, so text
    // made only of whitespace ends up empty.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Big City - v1.2: final", "BigCity_v12final"},
        {" \t\n ", ""},
        {"", ""},
        {"already_fine", "already_fine"},
        {"a-b-c", "a_b_c"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(game::AnalyticsStringExtensions::SanitizeForEvent(text), expected) << text;
    }
}

} // namespace

/*
 * Checks how a remote JSON payload is turned into economy records and handed to the upgrade
 * buttons. `OnRemoteValuesFetched` and `ProcessRemoteData` take a reader that answers a key with
 * text, while `ProcessRemotePayload` takes the text itself. Accepted records land in a dictionary
 * under their plain names, where the static `TryGetRemoteValue` finds them. The stage tests then
 * check that a button swaps its record for the remote one of the same name. Bad input is logged as
 * an error and loses the entry or the payload it is in.
 */
#include "game/upgrades/RemoteEconomyDataFetcher.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "tests/game/upgrades/UpgradeFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace engine;
using game::RemoteEconomyDataFetcher;
using game::UpgradeEconomyDataSO;
using game::test::UpgradeStage;

namespace {

/// A remote service that holds one payload under one key.
RemoteEconomyDataFetcher::RemoteValueReader Service(std::string key, std::string payload) {
    // Another key gets an empty object, so a fetcher that asks for the wrong one stores nothing
    // and a test that expects a record fails.
    return [key = std::move(key), payload = std::move(payload)](std::string_view asked) {
        return asked == key ? payload : std::string("{}");
    };
}

// Members are initialised in the order they are declared, so the host exists before the fetcher is
// created. Keep `host` first.
struct RemoteEconomyDataFetcherTest : ::testing::Test {
    HeadlessHost host;
    RemoteEconomyDataFetcher* fetcher =
        SceneObject::Create("Fetcher")->AddComponent<RemoteEconomyDataFetcher>();
};

TEST_F(RemoteEconomyDataFetcherTest, EachEntryBecomesARecordNamedRemoteAndALaterEntryOfANameWins) {
    // Three entries with two names give two records: the later speed entry, cost 8, replaces the
    // one with cost 9. The unknown field `note` is passed over without dropping the entry.
    fetcher->ProcessRemoteData(Service("economy_config", R"({"data": [
        {"name": "AddEconomy", "cost": 12, "multiplier": 1.25, "note": "ignored"},
        {"name": "SpeedEconomy", "cost": 9, "multiplier": 2},
        {"name": "SpeedEconomy", "cost": 8, "multiplier": 3}]})"));
    ASSERT_EQ(fetcher->remoteDataDict().size(), 2u);
    UpgradeEconomyDataSO record;
    ASSERT_TRUE(RemoteEconomyDataFetcher::TryGetRemoteValue("AddEconomy", record));
    EXPECT_EQ(record.name, "AddEconomy_remote");
    EXPECT_EQ(record.cost, 12);
    EXPECT_FLOAT_EQ(record.multiplier, 1.25f);
    ASSERT_TRUE(RemoteEconomyDataFetcher::TryGetRemoteValue("SpeedEconomy", record));
    EXPECT_EQ(record.cost, 8);
    EXPECT_FALSE(RemoteEconomyDataFetcher::TryGetRemoteValue("MergeEconomy", record));
    EXPECT_EQ(record.cost, 8) << "a failed lookup leaves the record as it was";
}

TEST(RemoteEconomyDataFetcher, ABrokenPayloadOrEntryLogsTheErrorAndKeepsTheOtherEntries) {
    struct Case {
        const char* payload;
        const char* why;
        size_t kept;
    };
    // The first three payloads are well-formed with one bad entry, and `kept` counts the good ones
    // beside it. A cost left out reads as 0 and fails the lower limit of 1. The string "12" is
    // refused, not converted to a number.
    const Case cases[] = {
        {R"({"data": [{"name": "AddEconomy", "cost": 12, "multiplier": 1}, {"name": "MergeEconomy", "multiplier": 1}]})",
         "data[1] ('MergeEconomy') has cost 0, expected 1 or more", 1},
        {R"({"data": [{"name": "AddEconomy", "cost": 12, "multiplier": 1}, {"cost": 3, "multiplier": 1}]})",
         "data[1] has no name", 1},
        {R"({"data": [{"name": "AddEconomy", "cost": 12, "multiplier": -1}]})",
         "data[0] ('AddEconomy') has multiplier -1, expected a number above 0", 0},
        {R"({"data": [{"name": "AddEconomy", "cost": 12)", "JSON parse error", 0},
        {R"({"data": {"name": "AddEconomy"}})", "data: expected an array, got an object", 0},
        {R"({"data": [{"name": "AddEconomy", "cost": "12", "multiplier": 1}]})",
         "data[0].cost: expected an integer, got the string \"12\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        // Each payload gets a fresh host and fetcher, so records kept from one case cannot be
        // counted in the next.
        HeadlessHost host;
        auto* fetcher = SceneObject::Create("Fetcher")->AddComponent<RemoteEconomyDataFetcher>();
        LogCapture log;
        fetcher->ProcessRemotePayload(c.payload);
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, std::string("RemoteEconomyDataFetcher errored out: ") + c.why));
        EXPECT_EQ(fetcher->remoteDataDict().size(), c.kept);
    }
}

TEST_F(RemoteEconomyDataFetcherTest, ARefusedEntryCostsOnlyItselfAndTheEntriesAfterItAreRead) {
    LogCapture log(LogLevel::Error);
    // Entries 1 to 4 are refused, entries 0 and 5 stored. Entry 5 repeats the name of entry 4, so
    // a refusal must not block a later good entry of that name.
    fetcher->ProcessRemotePayload(R"({"data": [
        {"name": "AddEconomy", "cost": 12, "multiplier": 1},
        {"cost": 3, "multiplier": 1},
        {"name": "MergeEconomy", "cost": 0, "multiplier": 1},
        {"name": "SpeedEconomy", "cost": 5, "multiplier": 0},
        {"name": "CapacityEconomy", "cost": 7, "multiplier": "x"},
        {"name": "CapacityEconomy", "cost": 6, "multiplier": 1.5}]})");
    EXPECT_EQ(
        log.Messages(),
        (std::vector<std::string>{
            "RemoteEconomyDataFetcher errored out: data[1] has no name",
            "RemoteEconomyDataFetcher errored out: data[2] ('MergeEconomy') has cost 0, expected 1 or more",
            "RemoteEconomyDataFetcher errored out: data[3] ('SpeedEconomy') has multiplier 0, expected a "
            "number above 0",
            "RemoteEconomyDataFetcher errored out: data[4].multiplier: expected a number, got the string "
            "\"x\""}));
    ASSERT_EQ(fetcher->remoteDataDict().size(), 2u);
    UpgradeEconomyDataSO record;
    ASSERT_TRUE(RemoteEconomyDataFetcher::TryGetRemoteValue("CapacityEconomy", record));
    EXPECT_EQ(record.cost, 6);
    EXPECT_FLOAT_EQ(record.multiplier, 1.5f);
    EXPECT_TRUE(RemoteEconomyDataFetcher::TryGetRemoteValue("AddEconomy", record));
}

TEST_F(RemoteEconomyDataFetcherTest, AHostilePayloadIsOneClearErrorAndStoresNothing) {
    // The brackets balance, so depth is the one thing wrong: 100,000 arrays inside the `data`
    // array and its object, against a limit of 64.
    const std::string deep = R"({"data": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    LogCapture log;
    fetcher->ProcessRemotePayload(deep);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "RemoteEconomyDataFetcher errored out: JSON nesting deeper than 64 levels at line 1"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(fetcher->remoteDataDict().empty());
}

TEST_F(RemoteEconomyDataFetcherTest, DevelopmentBuildsReadTheDebugKeyAndLogEachEntry) {
    // The reader below has a payload for the debug key alone, so a stored record proves which key
    // was asked for.
    fetcher->developmentBuild = true;
    LogCapture log;
    fetcher->ProcessRemoteData(Service(
        "economy_config_debug", R"({"data": [{"name": "CapacityEconomy", "cost": 4, "multiplier": 1}]})"));
    EXPECT_EQ(fetcher->remoteDataDict().count("CapacityEconomy"), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Processed remote data: CapacityEconomy"));
}

TEST(RemoteEconomyDataFetcher, WithoutAFetcherNothingIsFoundAndCallbacksAreDropped) {
    HeadlessHost host;
    bool called = false;
    RemoteEconomyDataFetcher::RegisterFetchCallback([&called](RemoteEconomyDataFetcher&) { called = true; });
    host.StepFrames(3);
    EXPECT_FALSE(called);
    UpgradeEconomyDataSO record;
    EXPECT_FALSE(RemoteEconomyDataFetcher::TryGetRemoteValue("AddEconomy", record));
}

// --- The buttons ---

TEST(RemoteEconomyDataFetcher, AnEntryMatchingNoRecordChangesNothing) {
    UpgradeStage s({.withFetcher = true});
    s.WaitUntilReady();
    // `Add` is just the start of `AddEconomy`; names must match in full, so the button keeps its
    // record and its price of 20.
    s.fetcher->OnRemoteValuesFetched(
        Service("economy_config", R"({"data": [{"name": "Add", "cost": 99, "multiplier": 9}]})"));
    s.host.StepFrames(2);
    EXPECT_EQ(s.add->economyDataSO.name, "AddEconomy");
    EXPECT_EQ(s.add->CurrentPrice(), 20);
    EXPECT_EQ(s.add->costText->text(), "20");
    EXPECT_EQ(s.speed->economyDataSO.name, "SpeedEconomy");
    EXPECT_EQ(s.speed->CurrentPrice(), 24);
}

TEST(RemoteEconomyDataFetcher, AMatchingEntryReplacesTheButtonsRecordAndRefreshesPriceAndState) {
    UpgradeStage s({.withFetcher = true});
    s.WaitUntilReady();
    // 30 gold covers the old price of 24 but not the new one. At cost level 1 that is 20 * 2 * 2 =
    // 80, so the button has to turn passive although the gold has not changed.
    s.SetGold(30);
    ASSERT_TRUE(s.speed->buttonIsAvailable());
    s.fetcher->OnRemoteValuesFetched(
        Service("economy_config", R"({"data": [{"name": "SpeedEconomy", "cost": 20, "multiplier": 2}]})"));
    s.host.StepFrames(2);
    EXPECT_EQ(s.speed->economyDataSO.name, "SpeedEconomy_remote");
    EXPECT_EQ(s.speed->CurrentPrice(), 80);
    EXPECT_EQ(s.speed->costText->text(), "80");
    EXPECT_FALSE(s.speed->buttonIsAvailable());
    EXPECT_EQ(s.capacity->CurrentPrice(), 20) << "the other buttons keep theirs";
}

} // namespace

namespace {

TEST_F(RemoteEconomyDataFetcherTest, AFailingRemoteServiceIsLoggedAndStillCountsAsProcessed) {
    LogCapture log;
    // The exception from the reader must not leave this call: its text goes into the error log,
    // and the fetcher is marked as processed.
    fetcher->OnRemoteValuesFetched(
        [](std::string_view) -> std::string { throw std::runtime_error("offline"); });
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RemoteEconomyDataFetcher errored out: offline"));
    EXPECT_TRUE(fetcher->remoteDataDict().empty());
    EXPECT_TRUE(fetcher->remoteDataProcessed()) << "consumers wait for the attempt, not for its success";
}

} // namespace

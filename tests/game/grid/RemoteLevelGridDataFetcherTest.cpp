/*
 * Follows a remote JSON payload from the reader that delivers it, through parsing into named
 * tables, to the multipliers of the cells in a built stage. The fetcher asks the reader for one
 * key, stores each accepted entry by its record name, and marks itself processed even when the
 * payload was broken. Callbacks then run in a later frame, which is why the tests step the host
 * between delivering values and checking their effect. The static lookup and registration calls
 * are also exercised with no fetcher present.
 */
#include "game/grid/RemoteLevelGridDataFetcher.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "tests/game/grid/GridManagerFixture.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace engine;
using game::GridLayerData;
using game::LevelGridDataSO;
using game::RemoteLevelGridDataFetcher;

namespace {

using Entry = std::tuple<int32_t, float, float>;

/// The table's entries as (layerIndex, maxHealthMultiplier, collectableAmountMultiplier).
std::vector<Entry> EntriesOf(const LevelGridDataSO& table) {
    std::vector<Entry> entries;
    for (const GridLayerData& entry : table.gridLayerData) {
        // Tuples compare member by member, so comparing two of these vectors checks the values and
        // the order of the entries at once.
        entries.emplace_back(entry.layerIndex, entry.maxHealthMultiplier, entry.collectableAmountMultiplier);
    }
    return entries;
}

// Holds three entries under two names, an unknown member to be skipped, and entries without
// collectableAmountMultiplier. Tests that count tables therefore expect 2, not 3.
const char* const GOOD_PAYLOAD = R"({"data": [
    {"name": "Two_LayerData", "gridLayerData": [
        {"layerIndex": 1, "maxHealthMultiplier": 3, "collectableAmountMultiplier": 2, "note": "ignored"},
        {"layerIndex": 2, "maxHealthMultiplier": 4.5, "collectableAmountMultiplier": 2.5}]},
    {"name": "Other", "gridLayerData": [{"layerIndex": 1, "maxHealthMultiplier": 9}]},
    {"name": "Other", "gridLayerData": [{"layerIndex": 1, "maxHealthMultiplier": 8}]}]})";

// Members are initialised in declaration order, so the host has to stay above the fetcher, whose
// initialiser already creates a scene object. The fetcher is a plain pointer that the fixture
// never deletes.
struct RemoteLevelGridDataFetcherTest : ::testing::Test {
    HeadlessHost host;
    RemoteLevelGridDataFetcher* fetcher =
        SceneObject::Create("Fetcher")->AddComponent<RemoteLevelGridDataFetcher>();

    /// A remote service that holds one payload under one key.
    static RemoteLevelGridDataFetcher::RemoteValueReader Service(std::string key, std::string payload) {
        // The lambda owns both strings, so the reader stays valid after Service returns. Asking
        // for another key yields an empty object, which counts as valid and adds no table, so
        // reading the wrong key shows up as missing data and not as an error.
        return [key = std::move(key), payload = std::move(payload)](std::string_view asked) {
            return asked == key ? payload : std::string("{}");
        };
    }
};

TEST_F(RemoteLevelGridDataFetcherTest, EachEntryBecomesATableNamedRemoteUnderTheRecordItReplaces) {
    fetcher->ProcessRemoteData(Service("level_gridcell_config", GOOD_PAYLOAD));
    ASSERT_EQ(fetcher->remoteDataDict().size(), 2u);

    LevelGridDataSO table;
    // The lookup is static and takes the name of the record to be replaced, without the suffix;
    // only the name inside the returned table carries "_remote".
    ASSERT_TRUE(RemoteLevelGridDataFetcher::TryGetRemoteValue("Two_LayerData", table));
    EXPECT_EQ(table.name, "Two_LayerData_remote");
    EXPECT_EQ(EntriesOf(table), (std::vector<Entry>{{1, 3.0f, 2.0f}, {2, 4.5f, 2.5f}}));
    // A later entry of a name replaces the earlier; a missing member keeps its initial value.
    ASSERT_TRUE(RemoteLevelGridDataFetcher::TryGetRemoteValue("Other", table));
    EXPECT_EQ(EntriesOf(table), (std::vector<Entry>{{1, 8.0f, 0.0f}}));
    EXPECT_FALSE(RemoteLevelGridDataFetcher::TryGetRemoteValue("Missing", table));
}

TEST_F(RemoteLevelGridDataFetcherTest, DevelopmentBuildsReadTheDebugKeyAndLogEachEntry) {
    fetcher->developmentBuild = true;
    // The capture has to exist before the payload is processed, since the log line is written
    // during that call.
    LogCapture log;
    fetcher->ProcessRemoteData(Service("level_gridcell_config_debug", GOOD_PAYLOAD));
    EXPECT_EQ(fetcher->remoteDataDict().size(), 2u);
    EXPECT_TRUE(log.Contains("RemoteLevelGridDataFetcher | Processed remote data: Two_LayerData"));

    // A release build reads the release key, which here still holds "{}".
    fetcher->developmentBuild = false;
    // The new table is offered under the debug key alone. If the fetcher still read that key after
    // the switch, "Late" would turn up in the dictionary.
    fetcher->ProcessRemoteData(Service("level_gridcell_config_debug", R"({"data": [{"name": "Late",
        "gridLayerData": [{"layerIndex": 1}]}]})"));
    EXPECT_EQ(fetcher->remoteDataDict().count("Late"), 0u);
}

TEST_F(RemoteLevelGridDataFetcherTest, ABrokenPayloadLogsItsErrorAndKeepsWhatWasStoredBefore) {
    fetcher->ProcessRemotePayload(GOOD_PAYLOAD);
    // A copy, not a reference, so that it still describes the earlier state after the broken
    // payloads have been processed.
    const std::map<std::string, LevelGridDataSO> before = fetcher->remoteDataDict();
    struct Case {
        const char* payload;
        const char* why;
    };
    // Each payload is paired with a fragment its error must contain. The cases go from text that
    // can't be parsed, through wrong types at growing depth, to well-formed entries that lack a
    // name or layers. A layerIndex of 1.5 is refused, not rounded to 1.
    const Case cases[] = {
        {"", "JSON parse error"},
        {"not json", "JSON parse error"},
        {"[1, 2]", "object"},
        {R"({"data": 5})", "data"},
        {R"({"data": [{"name": "X", "gridLayerData": [{"layerIndex": 1.5}]}]})", "layerIndex"},
        {R"({"data": [{"name": "X", "gridLayerData": [{"maxHealthMultiplier": "high"}]}]})",
         "maxHealthMultiplier"},
        {R"({"data": [{"gridLayerData": [{"layerIndex": 1}]}]})", "data[0] has no name"},
        {R"({"data": [{"name": "X", "gridLayerData": []}]})", "data[0] ('X') has no gridLayerData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        // A new capture for each payload makes the count of one error apply to this payload alone.
        LogCapture log;
        fetcher->ProcessRemotePayload(c.payload);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "RemoteLevelGridDataFetcher errored out: "));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << log.Messages().front();
        EXPECT_EQ(fetcher->remoteDataDict().size(), before.size());
        EXPECT_EQ(fetcher->remoteDataDict().count("X"), 0u);
    }
}

TEST_F(RemoteLevelGridDataFetcherTest, ARefusedEntryCostsOnlyItselfAndAnEmptyObjectHoldsNone) {
    LogCapture log(LogLevel::Error);
    // A missing "data" member means there is nothing to store and is no error, unlike a "data"
    // member of the wrong type.
    fetcher->ProcessRemotePayload("{}");
    EXPECT_TRUE(fetcher->remoteDataDict().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // The two bad entries sit between good ones, so "Third" is stored only if processing goes on
    // after a refusal. The messages name the position in the array, data[1] and data[2], and come
    // in that order, one for each refused entry.
    fetcher->ProcessRemotePayload(R"({"data": [{"name": "First", "gridLayerData": [{"layerIndex": 1}]},
                                               {"name": "", "gridLayerData": [{"layerIndex": 1}]},
                                               {"name": "Typed", "gridLayerData": [{"layerIndex": "1"}]},
                                               {"name": "Third", "gridLayerData": [{"layerIndex": 1}]}]})");
    EXPECT_EQ(fetcher->remoteDataDict().count("First"), 1u);
    // The string "1" is not converted to a number; the whole entry is refused for it.
    EXPECT_EQ(fetcher->remoteDataDict().count("Typed"), 0u);
    EXPECT_EQ(fetcher->remoteDataDict().count("Third"), 1u);
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"RemoteLevelGridDataFetcher errored out: data[1] has no name",
                                        "RemoteLevelGridDataFetcher errored out: data[2].gridLayerData[0]."
                                        "layerIndex: expected an integer, got the string \"1\""}));
}

TEST_F(RemoteLevelGridDataFetcherTest, CallbacksRunOnceAfterProcessingAndNeverWithoutAFetcher) {
    int calls = 0;
    RemoteLevelGridDataFetcher* seen = nullptr;
    RemoteLevelGridDataFetcher::RegisterFetchCallback([&](RemoteLevelGridDataFetcher& f) {
        ++calls;
        seen = &f;
    });
    // Frames alone must not trigger the callback while no values have arrived.
    host.StepFrames(3);
    EXPECT_EQ(calls, 0);

    // A broken payload still ends in the processed state, so code waiting on the callback is not
    // left waiting when the remote data is unusable.
    fetcher->OnRemoteValuesFetched(Service("level_gridcell_config", "not json")); // processed, with an error
    EXPECT_TRUE(fetcher->remoteDataProcessed());
    // Three frames instead of one, to show that the callback is not repeated in the frames after
    // its call.
    host.StepFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, fetcher);

    // Registered after processing: called in a later frame, not at once.
    RemoteLevelGridDataFetcher::RegisterFetchCallback([&](RemoteLevelGridDataFetcher&) { ++calls; });
    EXPECT_EQ(calls, 1);
    host.Step();
    EXPECT_EQ(calls, 2);
}

// Uses TEST and not the fixture, because the fixture would already have created a fetcher.
TEST(RemoteLevelGridDataFetcher, WithoutAFetcherCallbacksAreDroppedAndNothingIsFound) {
    HeadlessHost host;
    int calls = 0;
    RemoteLevelGridDataFetcher::RegisterFetchCallback([&](RemoteLevelGridDataFetcher&) { ++calls; });
    // The table starts with a name of its own so that the check below can show a failed lookup
    // leaves the caller's table untouched.
    LevelGridDataSO table{.name = "Kept"};
    EXPECT_FALSE(RemoteLevelGridDataFetcher::TryGetRemoteValue("Kept", table));
    EXPECT_EQ(table.name, "Kept");

    // The earlier callback was dropped, not queued: a fetcher that appears later and finishes
    // processing must not call it.
    auto* late = SceneObject::Create("Fetcher")->AddComponent<RemoteLevelGridDataFetcher>();
    late->OnRemoteValuesFetched([](std::string_view) { return std::string("{}"); });
    host.StepFrames(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(RemoteLevelGridDataFetcherTest, AMatchingRemoteTableGivesTheStageItsMultipliers) {
    const game::StageSceneObjects built =
        game::test::BuildStageScene(host.engine().activeScene(), game::test::TwoRingStage(),
                                    game::test::SmallCatalog(), game::test::GridStageManagers());
    ASSERT_TRUE(built.ok());
    host.Step();
    // Cell (-3, 2) is one step left of and one step above a centre of 4, so it lies in layer 1.
    // The value here comes from the stage's own table, before the remote one replaces it.
    EXPECT_FLOAT_EQ(built.CellAt({-3, 2})->maxHealthMultiplier, 1.5f);

    fetcher->OnRemoteValuesFetched(Service("level_gridcell_config", GOOD_PAYLOAD));
    // The callbacks run in a frame after processing, so the new table reaches the manager and the
    // cells only with this step.
    host.Step();
    EXPECT_EQ(game::GridManager::instance->levelGridDataSO.name, "Two_LayerData_remote");
    for (const auto& [position, cell] : built.cellsByPosition) {
        const int32_t layer = game::GridLayerOf(position, 4);
        // The remote table starts at layer 1, so the centre cells find no entry and stay at 1.
        // Layer 1 takes 3 and 2, and the ring outside it takes 4.5 and 2.5.
        EXPECT_FLOAT_EQ(cell->maxHealthMultiplier, layer == 0 ? 1.0f : layer == 1 ? 3.0f : 4.5f);
        EXPECT_FLOAT_EQ(cell->collectableAmountMultiplier, layer == 0 ? 1.0f : layer == 1 ? 2.0f : 2.5f);
    }
    // The breakables read the new multiplier when they next compute their health.
    EXPECT_FLOAT_EQ(game::test::BreakableAt(built, {-3, 2})->GetMaxHealth(), 30 * 3.0f);
}

TEST_F(RemoteLevelGridDataFetcherTest, WithoutAnEntryForTheStageItsDesignerTableStays) {
    const game::StageSceneObjects built =
        game::test::BuildStageScene(host.engine().activeScene(), game::test::TwoRingStage(),
                                    game::test::SmallCatalog(), game::test::GridStageManagers());
    // The values arrive before the stage has run its first frame, the reverse of the order in the
    // test above. The payload is valid, but its name matches no table of this stage.
    fetcher->OnRemoteValuesFetched(Service("level_gridcell_config", R"({"data": [{"name": "Elsewhere",
        "gridLayerData": [{"layerIndex": 1, "maxHealthMultiplier": 9}]}]})"));
    host.StepFrames(2);
    EXPECT_EQ(game::GridManager::instance->levelGridDataSO.name, "Two_LayerData");
    EXPECT_FLOAT_EQ(built.CellAt({-3, 2})->maxHealthMultiplier, 1.5f);
}

} // namespace

/*
 * Checks how the car's pile is saved and restored, by running stages over a temporary save folder
 * and reading the record back from disk. A capacity upgrade is written at once, while a pick-up
 * only marks the record as pending until the next periodic write. Other tests put a truncated or
 * oversized record in the folder before the stage is built, since the stage reads it while getting
 * ready, and then check the log, the pile and the capacity.
 */
#include "engine/log/LogCapture.h"
#include "engine/serialize/JsonRecord.h"
#include "game/car/CarControllerSaveData.h"
#include "game/collect/CollectableData.h"
#include "game/persistence/SaveUtility.h"
#include "tests/game/collect/CollectFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine;
using game::CarCollectableSaveData;
using game::CollectableMeshType;
using game::CollectableTypeData;
using game::test::CollectStage;
using game::test::CollectStageOptions;

namespace {

// Each test gets a folder of its own, so no record carries over between tests. OnDisk passes no
// folder, so it is called only after a stage has been built with Options().
struct SavedPile : ::testing::Test {
    engine::test::TempFolder folder;

    CollectStageOptions Options() const { return {.dataFolder = folder.Path()}; }
    void Write(const std::string& key, const std::string& text) const {
        // The name must have the same form as the one OnDisk loads. The temporary stream closes at
        // the end of the statement, so the text is complete on disk before a stage starts.
        std::ofstream(folder.Path() + "/LevelProgressSave_" + key + ".pelko") << text;
    }
    static std::optional<CarCollectableSaveData> OnDisk() {
        return game::SaveUtility::LoadFromDisk<CarCollectableSaveData>("LevelProgressSave_CarStack");
    }
};

TEST_F(SavedPile, ACapacityUpgradeIsWrittenAtOnceAndARestartRebuildsThePileInOrder) {
    {
        // The inner scope ends the first stage before the second is built over the same folder, as
        // in a restart.
        CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000), Options());
        s.WaitUntilReady();
        s.PlaceFront(s.WorldOf({-2, 1})); // away from the station's stop
        s.LoadCar({3, 8});
        EXPECT_EQ(s.handler->GetStackElementCount(), 2);

        s.handler->OnMaxStackCountIncreased();
        EXPECT_EQ(s.carStack->maxStackCount, 60);
        // No step lies between the upgrade and this read, so a write that waited for the periodic
        // gap would fail here.
        const std::optional<CarCollectableSaveData> saved = OnDisk();
        ASSERT_TRUE(saved.has_value()) << "written in the same frame";
        EXPECT_EQ(saved->maxStackCount, 60);
        const auto red = static_cast<int32_t>(CollectableMeshType::BuildingRed);
        // Each entry holds a price and a type index, listed in loading order. That order is what
        // lets the restart rebuild the same pile.
        EXPECT_EQ(saved->collectableData, (std::vector<CollectableTypeData>{{3, red}, {8, red}}));
    }
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000), Options());
    // This has to come before WaitUntilReady, because the stage is already running while it gets
    // ready.
    s.exchange->isActive = false; // the car resumes standing at the station's stop, which would take the pile
    s.WaitUntilReady();
    EXPECT_EQ(s.carStack->maxStackCount, 60);
    ASSERT_EQ(s.handler->GetStackElementCount(), 2);
    for (size_t i = 0; i < 2; ++i) {
        const game::CollectableController& piece = *s.carStack->stacklist[i];
        EXPECT_EQ(piece.price, i == 0 ? 3 : 8);
        EXPECT_EQ(piece.collectableTypeIndex, static_cast<int32_t>(CollectableMeshType::BuildingRed));
        EXPECT_TRUE(piece.collected);
        EXPECT_FLOAT_EQ(piece.meshParent->localScale().x, 0.5f);
        // Positions are compared in the pile's local space, so where the car stands does not
        // matter. Entry 0 must lie at CalculatePos(0) and entry 1 at CalculatePos(1).
        EXPECT_LT(Vector3::Distance(piece.transform().localPosition(),
                                    s.carStack->CalculatePos(static_cast<int32_t>(i))),
                  1e-4f)
            << "jumped onto its place";
    }
}

TEST_F(SavedPile, APickUpIsSavedWithinThePeriodicGapNotAtOnce) {
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000), Options());
    s.WaitUntilReady();
    s.host.StepSeconds(1.1); // the first start's default record is flushed
    ASSERT_TRUE(OnDisk().has_value());
    EXPECT_TRUE(OnDisk()->collectableData.empty());

    s.PlaceFront(s.WorldOf({-2, 0}));
    s.manager->SpawnCollectable(CollectableMeshType::TreeGreen, s.WorldOf({-2, 0}), s.RoadAt({-2, 0}), 1, 2);
    ASSERT_TRUE(s.host.StepUntil([&] { return s.handler->GetStackElementCount() == 1; }, 60));
    // The wait ends as soon as the piece is on the pile, so the record is already marked while the
    // file still holds the empty pile.
    EXPECT_TRUE(s.saver->IsPending(game::CollectableHandler::CAR_STACK_SAVE_NAME));
    EXPECT_TRUE(OnDisk()->collectableData.empty());

    // Slightly more than a second covers one periodic gap, after which the pending record must be
    // on disk.
    s.host.StepSeconds(1.1);
    EXPECT_EQ(OnDisk()->collectableData.size(), 1u);
}

TEST_F(SavedPile, ABrokenRecordIsReportedAndThePileStartsEmptyWithItsOwnCapacity) {
    {
        std::ofstream out(folder.Path() + "/LevelProgressSave_CarStack.pelko");
        // The text stops where the capacity's value should follow, so it cannot be parsed. The
        // inner scope closes the file before the stage reads it.
        out << "{\"maxStackCount\":";
    }
    LogCapture log;
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000), Options());
    s.WaitUntilReady();
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(s.handler->GetStackElementCount(), 0);
    // The capacity stays at the 50 a stage starts with; the upgrade test above shows it going from
    // there to 60.
    EXPECT_EQ(s.carStack->maxStackCount, 50);
    s.host.StepSeconds(1.1);
    EXPECT_EQ(*OnDisk(), CarCollectableSaveData{}) << "replaced by the default record";
}

} // namespace

namespace {

// Records far beyond what the game holds (written outside it) are cut to size, each with one warning
// naming it, and the stage still starts at once rather than building every entry.
TEST_F(SavedPile, OversizedRecordsAreHeldToWhatTheGameCarriesWithOneWarningEach) {
    const auto red = static_cast<int32_t>(CollectableMeshType::BuildingRed);
    {
        CarCollectableSaveData pile;
        // This is the largest 32-bit signed value, so any sum added to it before limiting would
        // overflow.
        pile.maxStackCount = 2147483647;
        pile.collectableData.assign(50000, {3, red});
        Write("CarStack", engine::ToJsonText(pile));
        game::CarControllerSaveData car;
        car.mergelevels.assign(100000, 1);
        Write("CarController", engine::ToJsonText(car));
        game::CollectableData roads;
        roads.roadData.assign(30000, {2, red, {}});
        Write("CollectableData", engine::ToJsonText(roads));
    }
    LogCapture log;
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000), Options());
    s.exchange->isActive = false;
    s.WaitUntilReady();
    // The wait ends at the first piece seen, yet the next checks expect the full ceiling, so the
    // pile must be restored in one go and not piece by piece over several frames.
    ASSERT_TRUE(s.host.StepUntil([&] { return s.handler->GetStackElementCount() > 0; }, 60));
    constexpr int32_t ceiling = game::CollectableHandler::MAX_STACK_COUNT;
    EXPECT_EQ(s.carStack->maxStackCount, ceiling);
    EXPECT_EQ(s.handler->GetStackElementCount(), ceiling);
    EXPECT_LE(static_cast<int32_t>(s.car->GetCarParts().size()), s.car->maxCarParts);
    // Each text quotes the record's name and its oversized number, so a warning about another
    // record cannot match it.
    for (const char* record :
         {"'CarStack' gives the pile a capacity of 2147483647", "'CarStack' holds 50000 pieces",
          "'CarController' lists 100000 merge levels", "'CollectableData' holds 30000 pieces on the roads"}) {
        size_t lines = 0;
        for (const LogLine& line : log.Lines()) {
            // The conditional covers the whole && expression: a line adds 1 only if it is a
            // warning and also contains the text.
            lines +=
                line.level == LogLevel::Warning && line.message.find(record) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(lines, 1u) << record;
    }
    // An oversized record is still readable, so it gives warnings only, unlike the broken one
    // above.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

} // namespace

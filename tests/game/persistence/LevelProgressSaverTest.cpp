/*
 * Checks how level progress records are queued, written about once a second or at once on request,
 * loaded back and erased. The first group of tests drives one saver by stepping simulated time and
 * looks at the files, the pending queue and the save timer. The second group runs inside a loaded
 * stage, where erasing progress and asking for another scene happen in the same frame as the
 * saver's own update. There the erase must also silence the saver for the rest of that frame, or a
 * late write would bring back progress that was just deleted.
 */
#include "game/persistence/LevelProgressSaver.h"

#include "tests/game/persistence/PersistenceFixture.h"

#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

#include <functional>
#include <memory>
#include <vector>

namespace game {
namespace {

using engine::Fault;
using engine::LogCapture;

// The smallest record that can show which version of the data was written. The empty braces that
// come first in each initializer stand for the SaveData base.
struct StackData : SaveData {
    std::vector<int> stack{};
    bool operator==(const StackData&) const = default;
    RECORD_FIELDS_WITH_BASE(StackData, SaveData, stack)
};

struct TimerData : SaveData {
    float elapsedTime = 0;
    RECORD_FIELDS_WITH_BASE(TimerData, SaveData, elapsedTime)
};

class LevelProgressSaverTest : public test::PersistenceTest {
protected:
    LevelProgressSaverTest() {
        // The saver is created after the base fixture has installed the fault-injecting file
        // system, so its writes can be counted and made to fail.
        saver = engine::SceneObject::Create("Saver")->AddComponent<LevelProgressSaver>();
    }

    std::optional<StackData> LoadStack(const std::string& key) const {
        return saver->LoadLevelData<StackData>(key);
    }

    LevelProgressSaver* saver = nullptr;
};

TEST_F(LevelProgressSaverTest, QueuedRecordReachesTheDiskOnlyAtTheFlushAsItIsThen) {
    auto live = std::make_shared<StackData>(StackData{{}, {1, 2}});
    // The record is passed as a shared pointer, so the saver sees later changes to it. The 3 added
    // after queueing must be in the file, because the record is turned into text at the flush and
    // not when it is queued.
    saver->UpdatePendingSaveData(live, LevelProgressKeys::CAR_STACK, false);
    live->stack.push_back(3); // the owner keeps changing its record after queueing it

    host.StepSeconds(0.9);
    EXPECT_FALSE(FileExists("LevelProgressSave_CarStack.pelko"));
    EXPECT_TRUE(saver->IsPending("CarStack"));

    // 0.9 and 0.2 seconds add up to 1.1, which takes the timer past the one-second gap.
    host.StepSeconds(0.2);
    EXPECT_TRUE(FileExists("LevelProgressSave_CarStack.pelko"));
    EXPECT_EQ(LoadStack("CarStack"), (StackData{{}, {1, 2, 3}}));
    EXPECT_EQ(saver->PendingCount(), 0u);
}

TEST_F(LevelProgressSaverTest, RecordQueuedThreeTimesWithinASecondIsWrittenOnceWithItsLatestContent) {
    // Counting starts from zero here, so writes made while setting up do not blur the result.
    faults->ResetCounts();
    // Three rounds of 0.25 seconds reach 0.75, still short of a flush. The further 0.3 below makes
    // 1.05, so exactly one flush falls due, and the key holds the last record, {3}.
    for (int round = 1; round <= 3; ++round) {
        saver->UpdatePendingSaveData(StackData{{}, {round}}, "CollectableData", false);
        host.StepSeconds(0.25);
    }
    EXPECT_EQ(faults->Counts().writes, 0);

    host.StepSeconds(0.3);

    EXPECT_EQ(faults->Counts().writes, 1);
    EXPECT_EQ(LoadStack("CollectableData"), (StackData{{}, {3}}));
}

TEST_F(LevelProgressSaverTest, FlushRunsOncePerSecondEvenWithNothingQueued) {
    host.StepSeconds(0.5);
    // Time advances in whole frames, so the timer is compared with some room. After 1.1 seconds in
    // total it should have restarted and stand near 0.1; a timer that never restarted would be
    // near 1.1.
    EXPECT_GT(saver->saveTimer(), 0.45f);
    host.StepSeconds(0.6);
    EXPECT_LT(saver->saveTimer(), 0.15f); // it flushed (nothing) and restarted
}

TEST_F(LevelProgressSaverTest, ImmediateSaveWritesEveryQueuedRecordAndRestartsTheTimer) {
    saver->UpdatePendingSaveData(StackData{{}, {1}}, "BreakableObjects", false);
    host.StepSeconds(0.5);

    // The last argument asks for an immediate save. It flushes the whole queue, so
    // BreakableObjects, queued half a second earlier, is written along with CarStack.
    saver->UpdatePendingSaveData(StackData{{}, {2}}, "CarStack", true);

    EXPECT_EQ(LoadStack("BreakableObjects"), (StackData{{}, {1}}));
    EXPECT_EQ(LoadStack("CarStack"), (StackData{{}, {2}}));
    EXPECT_EQ(saver->saveTimer(), 0.0f);

    // Had the timer kept running, this record would be written at the old one-second mark.
    saver->UpdatePendingSaveData(StackData{{}, {3}}, "CurrentPathPoint", false);
    // Half a second had passed before the immediate save. A timer left running would stand at 1.4
    // here and have flushed already, while a restarted one is at 0.9 and flushes only after the
    // next step.
    host.StepSeconds(0.9);
    EXPECT_FALSE(FileExists("LevelProgressSave_CurrentPathPoint.pelko"));
    host.StepSeconds(0.2);
    EXPECT_TRUE(FileExists("LevelProgressSave_CurrentPathPoint.pelko"));
}

TEST_F(LevelProgressSaverTest, SaveLevelDataWritesAtOnceAndLoadsBack) {
    // A key that was never saved gives no value rather than a default record, so callers can tell
    // a fresh level from a stored one.
    EXPECT_EQ(LoadStack("CarController"), std::nullopt);

    EXPECT_TRUE(saver->SaveLevelData(StackData{{}, {4, 4, 3}}, "CarController"));

    EXPECT_TRUE(FileExists("LevelProgressSave_CarController.pelko"));
    EXPECT_EQ(LoadStack("CarController"), (StackData{{}, {4, 4, 3}}));
}

TEST_F(LevelProgressSaverTest, GamePausedByTimeScaleStillFlushes) {
    // A time scale of 0 freezes game time. The saver has to count unscaled time, or progress
    // queued in a pause menu would wait until play resumes.
    engine::Time::SetTimeScale(0);
    saver->UpdatePendingSaveData(StackData{{}, {9}}, "CarStack", false);

    host.StepSeconds(1.1);

    EXPECT_EQ(LoadStack("CarStack"), (StackData{{}, {9}}));
}

TEST_F(LevelProgressSaverTest, ApplicationPauseWritesTheQueueAtOnce) {
    saver->UpdatePendingSaveData(StackData{{}, {5}}, "CarStack", false);

    // An app in the background may be ended without further notice, so the queue cannot wait for
    // the timer. One frame is enough here, instead of the full second a normal flush needs.
    host.engine().SetApplicationPause(true);
    host.Step();

    EXPECT_EQ(LoadStack("CarStack"), (StackData{{}, {5}}));
}

TEST_F(LevelProgressSaverTest, FailedFlushKeepsTheRecordQueuedAndWritesItNextTime) {
    // Puts an older record on disk first, so that the failed flush can be seen to leave {1} in
    // place instead of a missing or half-written file.
    saver->SaveLevelData(StackData{{}, {1}}, "CarStack");
    saver->UpdatePendingSaveData(StackData{{}, {2}}, "CarStack", false);
    faults->FailNextWrite(Fault::DiskFull);
    LogCapture log;

    saver->SavePendingData();

    EXPECT_TRUE(HasErrorStartingWith(log, "SaveToDisk errored out: "));
    EXPECT_EQ(LoadStack("CarStack"), (StackData{{}, {1}}));
    EXPECT_TRUE(saver->IsPending("CarStack"));

    // The injected fault hits one write only. The record is still queued, so the next timed flush
    // writes {2} and then drops it from the queue.
    host.StepSeconds(1.1);

    EXPECT_EQ(LoadStack("CarStack"), (StackData{{}, {2}}));
    EXPECT_FALSE(saver->IsPending("CarStack"));
}

TEST_F(LevelProgressSaverTest, EraseLevelProgressDeletesEveryLevelProgressFileAndNoOtherSave) {
    saver->SaveLevelData(StackData{}, "CarStack");
    saver->SaveLevelData(StackData{}, "LevelUpgradeSpeed");
    saver->SaveLevelData(StackData{}, "elapsedTime");
    SaveUtility::SaveToDisk(StackData{}, "PiggyBank_v2");
    // This name contains the level progress prefix but does not begin with it, so a search for the
    // prefix anywhere in the name would delete it by mistake. The text file below has the prefix
    // but the wrong extension.
    SaveUtility::SaveToDisk(StackData{}, "Gold_LevelProgressSave_");
    WriteRaw("LevelProgressSave_notes.txt", "not a save");

    LevelProgressSaver::EraseLevelProgress();

    EXPECT_EQ(disk.List(folder.Path(), "LevelProgressSave_*.pelko").size(), 0u);
    EXPECT_TRUE(FileExists("PiggyBank_v2.pelko"));
    EXPECT_TRUE(FileExists("Gold_LevelProgressSave_.pelko"));
    EXPECT_TRUE(FileExists("LevelProgressSave_notes.txt"));
}

TEST_F(LevelProgressSaverTest, EraseThatCannotDeleteAFileLogsItAndGoesOn) {
    saver->SaveLevelData(StackData{}, "A");
    saver->SaveLevelData(StackData{}, "B");
    // Only the file for A refuses to be deleted. One bad file must not end the loop, so B still
    // has to go.
    faults->FailDeletesMatching("LevelProgressSave_A.pelko", Fault::IoError);
    LogCapture log;

    LevelProgressSaver::EraseLevelProgress();

    EXPECT_TRUE(HasErrorStartingWith(log, "EraseLevelProgress errored out: "));
    EXPECT_FALSE(FileExists("LevelProgressSave_B.pelko"));
}

TEST_F(LevelProgressSaverTest, SecondSaverInTheSceneRemovesItself) {
    engine::SceneObject* duplicate = engine::SceneObject::Create("Saver (copy)");
    auto* second = duplicate->AddComponent<LevelProgressSaver>();
    // The second saver knows it is stray as soon as it is added. Its removal is checked after a
    // frame, and the shared instance must still point to the first one.
    EXPECT_TRUE(second->IsStray());
    host.Step();
    EXPECT_EQ(LevelProgressSaver::instance.Get(), saver);
}

// --- Leaving the stage ---

/// Runs an action from its Update, in creation order with the other components.
struct Action : engine::Component {
    std::function<void()> run;
    explicit Action(std::function<void()> action) : run(std::move(action)) {}
    void Update() override {
        if (run) {
            // The action is taken out of run before it is called. It therefore runs once, not in
            // each frame, and a call that assigns a new action to run is not overwritten
            // afterwards.
            std::exchange(run, nullptr)();
        }
    }
};

class LeavingStageTest : public test::PersistenceTest {
protected:
    LeavingStageTest() {
        // Index 0 is the scene to leave for and index 1 is the stage. The load is only requested
        // below, and the step after it carries it out, so leaver is set by the time the test body
        // starts.
        engine::SceneManager::SetBuildList({
            {"Entry", [](engine::Scene&) {}},
            {"City1",
             [this](engine::Scene& scene) {
                 // The leaver comes first, so its Update runs before the saver's in the same frame.
                 leaver = scene.Create("Leaver")->AddComponent<Action>(nullptr);
                 scene.Create("Saver")->AddComponent<LevelProgressSaver>();
             }},
        });
        engine::SceneManager::LoadScene(1);
        host.Step();
    }

    /// Leaves the stage as the game does: erase the snapshot, then ask for the next scene.
    void LeaveInNextFrame(std::function<void()> alsoThen = nullptr) {
        // Nothing happens yet: the steps run from the leaver's Update in the next frame. The extra
        // action is copied into the lambda because the parameter is gone by then.
        leaver->run = [alsoThen] {
            LevelProgressSaver::EraseLevelProgress();
            engine::SceneManager::LoadScene(0);
            if (alsoThen) {
                alsoThen();
            }
        };
    }

    Action* leaver = nullptr;
};

TEST_F(LeavingStageTest, QueueFlushDueInTheLeavingFrameWritesNothing) {
    LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    ASSERT_NE(saver, nullptr);
    // Queued before the timer is brought close to its limit, so that the record is waiting when
    // the leaving frame's flush falls due.
    saver->UpdatePendingSaveData(StackData{{}, {7}}, "BreakableObjects", false);
    // Stop just short of the flush, so that it falls due in the frame that leaves the stage.
    while (saver->saveTimer() + host.frameTime() < LevelProgressSaver::SAVE_GAP) {
        host.Step();
    }
    LeaveInNextFrame([] {
        // Owners that still save in the leaving frame are not heard either.
        LevelProgressSaver::instance->SaveLevelData(StackData{{}, {8}}, "CarController");
        // Covers the immediate path as well. It would flush the whole queue, including the
        // BreakableObjects record from before the erase.
        LevelProgressSaver::instance->UpdatePendingSaveData(StackData{{}, {9}}, "CarStack", true);
    });

    host.Step();

    // Confirms that the stage really was left. Without this, the empty folder could come from a
    // frame in which nothing ran.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 0);
    EXPECT_EQ(disk.List(folder.Path(), "LevelProgressSave_*.pelko").size(), 0u);
}

TEST_F(LeavingStageTest, RestartedStageFindsNoProgressOfTheRunBefore) {
    LevelProgressSaver::instance->SaveLevelData(StackData{{}, {1}}, "CarController");
    // The new stage holds a saver and nothing else, so no leaver acts in it and the saver can be
    // checked on its own.
    engine::SceneManager::SetBuildList({
        {"Entry", [](engine::Scene&) {}},
        {"City1", [](engine::Scene& scene) { scene.Create("Saver")->AddComponent<LevelProgressSaver>(); }},
    });
    LevelProgressSaver::EraseLevelProgress();
    engine::SceneManager::LoadScene(1);
    host.Step();

    LevelProgressSaver* fresh = LevelProgressSaver::instance.Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->LoadLevelData<StackData>("CarController"), std::nullopt);
    // The erase silenced the saver of the old run. The one created by the reload must not inherit
    // that and has to save normally.
    EXPECT_TRUE(fresh->SaveLevelData(StackData{{}, {2}}, "CarController"));
}

TEST_F(LeavingStageTest, SaverThatOutlivesARefusedLoadSavesAgainFromTheNextFrame) {
    LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    leaver->run = [] {
        LevelProgressSaver::EraseLevelProgress();
        engine::SceneManager::LoadScene(17); // not in the build list: refused, nothing unloads
    };
    // The first frame runs the erase and the refused load, so the saver survives while silenced.
    // The second frame lifts the silence; without that, a load that fails would end saving for the
    // rest of the stage.
    host.Step();
    ASSERT_EQ(LevelProgressSaver::instance.Get(), saver);

    host.Step();
    EXPECT_TRUE(saver->SaveLevelData(StackData{{}, {3}}, "CarController"));
    EXPECT_TRUE(FileExists("LevelProgressSave_CarController.pelko"));
}

} // namespace
} // namespace game

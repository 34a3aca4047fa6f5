/*
 * Checks how a currency controller counts, shows and saves its total. The total is the sum of a
 * transient and a persistent part, and the tests change it through the public operations, then
 * read the counter text, the raised events and the record on disk. Writes are gathered and limited
 * to one per interval, so a test steps the host before it expects a change in the file. An app
 * restart is played by dropping the host and starting another on the same folder, after which a
 * new controller must be made.
 */
#include "game/economy/ResourceController.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/SceneObject.h"
#include "engine/log/LogCapture.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManager.h"
#include "game/persistence/SaveUtility.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

using namespace engine;
using game::GameManager;
using game::ResourceController;
using game::ResourceData;
using game::ResourceType;
using game::SaveUtility;

namespace {

const Color WHITE{1, 1, 1, 1};
const Color GREEN{0, 1, 0, 1};
const Color RED{1, 0, 0, 1};

ResourceData Counts(int32_t transient, int32_t persistent) {
    ResourceData data;
    data.transientCount = transient;
    data.persistentCount = persistent;
    return data;
}

/// A scene with a game manager and one controller per test, on a data folder that outlives hosts, so a
/// test can drop the context and start the next one on the same files (an app restart).
struct ResourceControllerTest : ::testing::Test {
    // Declared before the host and so destroyed after it: the files are still there while the host
    // shuts down.
    test::TempFolder folder;
    std::optional<HeadlessHost> host;
    Text* counter = nullptr;
    RectTransform* icon = nullptr;
    int changes = 0;
    int delayedChanges = 0;

    ResourceControllerTest() { Restart(); }

    // Pointers into the old scene are dead after this, so a test has to call MakeController again.
    // The event counts are not reset and the folder keeps its files.
    void Restart() {
        counter = nullptr;
        host.reset();
        host.emplace(HeadlessHostConfig{.seed = 3, .dataFolder = folder.Path()});
        SceneObject::Create("GameManager")->AddComponent<GameManager>();
    }

    // Points counter and icon at the newly built objects, so a second call leaves the first
    // controller without a handle in the fixture. The counter is white before the controller sees
    // it, as that is the colour a flash returns to. Both events are subscribed after creation and
    // count from there.
    ResourceController* MakeController(ResourceType type = ResourceType::Gold) {
        counter = SceneObject::Create("Counter")->AddComponent<Text>();
        counter->SetColor(WHITE);
        icon = &RectTransform::Of(*SceneObject::Create("Icon"));
        auto* controller =
            SceneObject::Create("Currency")->AddComponent<ResourceController>(type, counter, icon);
        controller->ResourceChangedEvent.Subscribe([this](ResourceController*) { ++changes; });
        controller->ResourceChangedDelayedEvent.Subscribe([this](ResourceController*) { ++delayedChanges; });
        return controller;
    }

    ResourceData OnDisk(const std::string& saveName) const {
        // A missing or unreadable record comes back as -1 and -1, which no test expects, so it
        // cannot pass for a saved zero.
        return SaveUtility::LoadFromDisk<ResourceData>(saveName).value_or(Counts(-1, -1));
    }
};

TEST_F(ResourceControllerTest, FreshInstallStartsAtZeroAndWritesEachRecordAtOnce) {
    for (auto [type, saveName] : std::vector<std::pair<ResourceType, std::string>>{
             {ResourceType::Gold, "n_Gold_resc"}, {ResourceType::Ticket, "n_Ticket_resc"}}) {
        ResourceController* controller = MakeController(type);
        EXPECT_EQ(controller->saveName(), saveName);
        EXPECT_EQ(controller->GetResource(), 0) << saveName;
        EXPECT_EQ(counter->text(), "0") << saveName;
        // No frame has been stepped yet: the first record is written during creation, not by the
        // gathered write.
        EXPECT_TRUE(std::filesystem::exists(folder / (saveName + ".pelko"))) << saveName;
        EXPECT_EQ(OnDisk(saveName), ResourceData{}) << saveName;
    }
}

struct SpendCase {
    int32_t transient;
    int32_t persistent;
    int32_t spend;
    bool paid;
    int32_t transientAfter;
    int32_t persistentAfter;
};

// For 20 + 50 and a spend of 30, the transient 20 goes first and the missing 10 comes from the
// persistent part, leaving 0 + 40. A spend of 71 exceeds the sum of 70 and leaves both parts
// untouched.
TEST_F(ResourceControllerTest, SpendingTakesTheTransientPartFirstAndIsRefusedWhenShort) {
    const std::vector<SpendCase> cases{
        {100, 0, 30, true, 70, 0},   {20, 50, 30, true, 0, 40}, {20, 50, 70, true, 0, 0},
        {20, 50, 71, false, 20, 50}, {0, 0, 1, false, 0, 0},    {5, 5, 0, true, 5, 5},
    };
    ResourceController* controller = MakeController();
    for (const SpendCase& c : cases) {
        // Reach the starting counts through the public operations, from an empty purse.
        controller->ModifyResource(-controller->GetResource());
        ASSERT_EQ(controller->GetResource(), 0);
        controller->AddPersistentResource(c.persistent);
        controller->AddResource(c.transient);
        // Forgets the changes made while reaching the starting counts, so just the spend is
        // counted.
        changes = 0;

        EXPECT_EQ(controller->TrySpendResource(c.spend), c.paid)
            << c.spend << " of " << c.transient << "+" << c.persistent;
        EXPECT_EQ(controller->data().transientCount, c.transientAfter) << c.spend;
        EXPECT_EQ(controller->data().persistentCount, c.persistentAfter) << c.spend;
        EXPECT_EQ(counter->text(), std::to_string(c.transientAfter + c.persistentAfter)) << c.spend;
        // Neither a refusal nor a spend of nothing is a change.
        EXPECT_EQ(changes, c.paid && c.spend != 0 ? 1 : 0) << c.spend;
    }
}

TEST_F(ResourceControllerTest, EveryNonZeroChangeRaisesTheEventEvenARefusedPayment) {
    ResourceController* controller = MakeController();
    controller->ModifyResource(0);
    EXPECT_EQ(changes, 0);
    controller->ModifyResource(40);
    EXPECT_EQ(changes, 1);
    // One more than the 40 available, so nothing is taken, yet the event is raised.
    // TrySpendResource raises none when it refuses, so a listener on this path cannot assume that
    // the total has moved.
    controller->ModifyResource(-41);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(controller->GetResource(), 40);
    controller->AddPersistentResource(7);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(controller->data().persistentCount, 7);
    EXPECT_EQ(counter->text(), "47");
}

TEST_F(ResourceControllerTest, CounterFlashesGreenForGainsRedForPaymentsAndNotForARefusal) {
    ResourceController* controller = MakeController();
    controller->AddResource(10);
    EXPECT_EQ(counter->color(), GREEN);
    host->StepSeconds(0.03);
    EXPECT_LT(icon->transform().localScale().x, 1.0f) << "the icon dips";
    host->StepSeconds(0.6);
    EXPECT_EQ(counter->color(), WHITE);
    EXPECT_NEAR(icon->transform().localScale().x, 1.0f, 1e-4f) << "and comes back";

    EXPECT_FALSE(controller->TrySpendResource(11));
    EXPECT_EQ(counter->color(), WHITE) << "a refusal shows nothing";
    EXPECT_TRUE(controller->TrySpendResource(0));
    EXPECT_EQ(counter->color(), RED) << "a spend of nothing still flashes";
    host->StepSeconds(0.6);
    // A negative gain is taken as a payment: it flashes red and lowers the total from 10 to 7.
    controller->AddResource(-3);
    EXPECT_EQ(counter->color(), RED);
    EXPECT_EQ(controller->GetResource(), 7);
    // A gain that did flash would turn the counter green, so the red shows that this operation
    // leaves the running flash alone.
    controller->AddPersistentResource(5);
    EXPECT_EQ(counter->color(), RED) << "no new flash, the running one goes on";
}

TEST_F(ResourceControllerTest, AFlashDuringARunningOneReplacesIt) {
    ResourceController* controller = MakeController();
    TweenManager& tweens = Engine::Current().GetOrAddModule<TweenManager>();
    // Tweens are counted against this baseline, so that others already running do not matter.
    const int before = tweens.TweenCount();
    controller->AddResource(10);
    const int oneFlash = tweens.TweenCount() - before;
    EXPECT_EQ(oneFlash, 2) << "the tint and the icon's dip";
    // Once in the dip, once on the icon's way back: either way the new flash stops every tween of the old.
    for (const double into : {0.02, 0.1}) {
        // The time runs from the latest flash, as a pass through the loop starts a new one. If the
        // old tweens were left running, the count would rise from 2 to 4.
        host->StepSeconds(into);
        EXPECT_TRUE(controller->TrySpendResource(1));
        EXPECT_EQ(counter->color(), RED);
        EXPECT_EQ(tweens.TweenCount() - before, oneFlash) << into << " s into the flash";
    }
    host->StepSeconds(0.6);
    EXPECT_EQ(counter->color(), WHITE);
    // The icon was interrupted at a reduced size twice; it must still come back to 1 and not to
    // the size at which a new flash found it.
    EXPECT_NEAR(icon->transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(tweens.TweenCount(), before);
}

TEST_F(ResourceControllerTest, BothPartsSurviveAnAppRestartOnTheSameDataFolder) {
    ResourceController* controller = MakeController();
    controller->AddResource(120);
    controller->AddPersistentResource(30);
    // The 20 comes out of the transient 120, so the restored record must hold 100 and 30
    // separately, not just the sum of 130.
    controller->TrySpendResource(20);
    host->StepFrames(2);
    Restart();

    ResourceController* restored = MakeController();
    EXPECT_EQ(restored->data(), Counts(100, 30));
    EXPECT_EQ(counter->text(), "130");
}

TEST_F(ResourceControllerTest, ABurstOfChangesCostsOneWriteAndOneDelayedEventPerInterval) {
    ResourceController* controller = MakeController();
    // Lets the interval after creation run out, so the burst can be written in the very next
    // frame.
    host->StepSeconds(1);
    for (int i = 0; i < 10; ++i) {
        controller->AddResource(1);
    }
    EXPECT_EQ(OnDisk("n_Gold_resc").transientCount, 0) << "nothing written before the next frame";
    host->Step();
    EXPECT_EQ(delayedChanges, 1);
    EXPECT_EQ(OnDisk("n_Gold_resc").transientCount, 10);

    controller->AddResource(5);
    host->StepSeconds(0.1);
    EXPECT_EQ(delayedChanges, 1) << "inside the interval";
    EXPECT_EQ(OnDisk("n_Gold_resc").transientCount, 10);
    // About 0.25 s after the last write the interval is over, and the waiting 5 is written as 10 +
    // 5 = 15.
    host->StepSeconds(0.15);
    EXPECT_EQ(delayedChanges, 2);
    EXPECT_EQ(OnDisk("n_Gold_resc").transientCount, 15);

    host->StepSeconds(1);
    EXPECT_EQ(delayedChanges, 2) << "no write without a change";
    // An explicit save asks for a write even though nothing has changed; it is carried out in the
    // next frame and raises the delayed event as well.
    controller->SaveCurrency();
    host->Step();
    EXPECT_EQ(delayedChanges, 3);
}

TEST_F(ResourceControllerTest, APauseWritesAChangeStillWaitingForItsInterval) {
    ResourceController* controller = MakeController();
    host->StepSeconds(1);
    controller->AddResource(7);
    // Writes the 7 and starts a new interval, so the payment that follows has to wait.
    host->Step();
    ASSERT_TRUE(controller->TrySpendResource(3)); // inside the interval: a later frame writes it, or a pause
    host->engine().SetApplicationPause(true);
    host->Step();
    EXPECT_EQ(OnDisk("n_Gold_resc").transientCount, 4);
}

TEST_F(ResourceControllerTest, LevelChangeClearsTheTransientPartOnDiskAtOnceAndKeepsThePersistentPart) {
    ResourceController* controller = MakeController();
    host->Step(); // enabled: subscribed to the game manager
    controller->AddResource(80);
    controller->AddPersistentResource(25);
    changes = 0;

    GameManager::instance->LevelAboutToChangeEvent.Invoke();
    EXPECT_EQ(controller->data(), Counts(0, 25));
    EXPECT_EQ(OnDisk("n_Gold_resc"), controller->data()) << "written without waiting for a frame";
    EXPECT_EQ(changes, 0) << "the scene is going; nobody is told";
    // The old sum of 80 + 25 stays on screen although the data already holds 0 + 25.
    EXPECT_EQ(counter->text(), "105") << "the counter is left as it was";

    Restart();
    EXPECT_EQ(MakeController()->GetResource(), 25);
}

TEST_F(ResourceControllerTest, UnreadableRecordStartsAtZeroWithAnErrorAndIsReplaced) {
    // A record cut off in the middle of a value. The temporary stream closes at the end of the
    // statement, so the text is on disk before the controller reads it.
    std::ofstream(folder / "n_Gold_resc.pelko") << "{\"transientCount\": tru";
    LogCapture log;
    ResourceController* controller = MakeController();
    EXPECT_EQ(controller->GetResource(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "LoadFromDisk errored out: "));
    // The broken file was replaced during creation, without a frame; if it were still unreadable,
    // this would yield -1 and -1.
    EXPECT_EQ(OnDisk("n_Gold_resc"), ResourceData{});
}

} // namespace

/*
 * Runs the tutorial as a relay of coroutines: SetTutorial picks the entry method for the stored
 * step, that method starts the step's routine, and the routine ends by calling the next entry
 * method. During the drive steps Update measures the car against the markers and sets the lap
 * count and flags those routines wait on. The button steps instead poll the car's parts once a
 * frame and leave the stop-or-go decision to HoldCarForPurchase. Progress is stored on entering a
 * step, from step 1 on, so a resumed tutorial replays its step from the start.
 */
#include "game/tutorial/TutorialManager.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/settings/StoredSettings.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CarController.h"
#include "game/collect/ExchangeManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/flow/GameManager.h"
#include "game/presentation/InputManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/services/Logger.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

const NamedLogger LOG("TutorialManager");

engine::StoredSettings& Settings() {
    return engine::Engine::Current().settings();
}

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.Get()) {
        o->SetActive(shown);
    }
}

void SetShown(const engine::Ref<engine::Transform>& transform, bool shown) {
    if (engine::Transform* t = transform.Get()) {
        t->sceneObject().SetActive(shown);
    }
}

// A missing manager or resource counts as 0 gold, which makes any price above 0 unaffordable to
// HoldCarForPurchase.
int32_t Gold() {
    ResourceManager* resources = ResourceManager::instance.Get();
    const ResourceController* gold =
        resources != nullptr ? resources->GetResource(ResourceType::Gold) : nullptr;
    return gold != nullptr ? gold->GetResource() : 0;
}

int32_t PartCount(const CarController& car) {
    return static_cast<int32_t>(car.GetCarParts().size());
}

template <class Button> void Force(const engine::Ref<Button>& button, bool force) {
    if (Button* b = button.Get()) {
        b->ForceButtonState(force);
    }
}

} // namespace

// --- Lifecycle ---

void TutorialManager::Awake() {
    SingletonComponent::Awake();
}

void TutorialManager::Start() {
    if (IsStray()) {
        return;
    }
    StartRoutine(StartUp());
}

engine::Routine TutorialManager::StartUp() {
    // The markers are placed from the path and the car's parts from their record: both exist once the
    // stage is ready.
    co_await engine::WaitUntil(&RoadManager::IsStageReady);
    co_await engine::WaitFrames(1);
    SetTutorial();
}

void TutorialManager::OnDestroy() {
    if (finished_) {
        return;
    }
    // Gone with an unfinished step (the stage unloads, the player quits): nothing stays stopped or locked.
    firstTutorialHandTween.Kill();
    addButtonHandTween.Kill();
    mergeButtonHandTween.Kill();
    // Still false on an object that never entered a step, such as a stray one. It placed no stop
    // and no lock, so it must not undo those of a tutorial that is running.
    if (running_) {
        StopCar(false);
        LockButtons(false, false, false, false);
    }
}

// --- Stored state ---

void TutorialManager::SetTutorial() {
    // A missing key reads as step 0. FirstTutorial does not save, so a player who quits during
    // step 0 starts there again, unless GetTotalStagePlayed() has risen above 1 by then.
    engine::StoredSettings& settings = Settings();
    int32_t index = settings.GetInt(TUTORIAL_INDEX_KEY, 0);
    int32_t laps = settings.GetInt(LAP_COUNT_KEY, 0);
    // A player who cleared a stage before this game had a tutorial is not a new player.
    if (!settings.HasKey(TUTORIAL_INDEX_KEY) && GameManager::GetTotalStagePlayed() > 1) {
        LOG.Log("stages were played before: the tutorial is skipped");
        index = FINISHED_INDEX;
    }
    // A stored 7 becomes 5 and ends the tutorial; a stored -3 becomes 0 and starts it over.
    if (index < 0 || index > FINISHED_INDEX) {
        const int32_t repaired = std::clamp(index, 0, FINISHED_INDEX);
        LOG.LogWarning(fmt::format("stored {} = {} is outside 0..{}; repaired to {}", TUTORIAL_INDEX_KEY,
                                   index, FINISHED_INDEX, repaired));
        index = repaired;
    }
    // A step has counted at most as many laps as it takes to reach it (one for step 1, two from step 2
    // on); more at step 0 would stop the counting before the first marker was ever reached.
    const int32_t maxLaps = std::min(index, TAUGHT_LAPS);
    if (laps < 0 || laps > maxLaps) {
        const int32_t repaired = std::clamp(laps, 0, maxLaps);
        LOG.LogWarning(fmt::format("stored {} = {} is outside 0..{} for step {}; repaired to {}",
                                   LAP_COUNT_KEY, laps, maxLaps, index, repaired));
        laps = repaired;
    }
    tutorialIndex = index;
    lapCount = laps;
    // Comes before any step is entered, because Update and ArmDistance measure from the markers'
    // positions as soon as running_ is set.
    PlaceMarkers();

    // Set before the switch: FinishedTutorial reads it to tell a tutorial that was played, whose
    // end is logged, from one that was already over when the stage loaded.
    running_ = index < FINISHED_INDEX;
    switch (index) {
    case 0:
        FirstTutorial();
        break;
    case 1:
        SecondTutorial();
        break;
    case 2:
        ThirdTutorial();
        break;
    case 3:
        FourthTutorial();
        break;
    case 4:
        FifthTutorial();
        break;
    default:
        FinishedTutorial();
        break;
    }
}

// Both values are written together because SetTutorial checks the laps against the step. A lap
// counted inside a step reaches the settings only when the next step is entered.
void TutorialManager::Save() const {
    engine::StoredSettings& settings = Settings();
    settings.SetInt(TUTORIAL_INDEX_KEY, tutorialIndex);
    settings.SetInt(LAP_COUNT_KEY, lapCount);
}

void TutorialManager::PlaceMarkers() {
    ExchangeManager* station = ExchangeManager::instance.Get();
    const PathManager* path = PathManager::instance.Get();
    if (station == nullptr) {
        LOG.LogWarning("no exchange station in the stage: the markers stay where they are");
        return;
    }
    const engine::Transform* stop = station->CarStopPos();
    // Without a stop transform the station's own position stands in. Without a valid path both
    // markers stay on that one point, so the first has no lead over the second.
    const engine::Vector3 stopPos = stop != nullptr ? stop->position() : station->transform().position();
    engine::Vector3 firstPos = stopPos;
    engine::Vector3 secondPos = stopPos;
    if (path != nullptr && path->PathIsValid()) {
        // The road point nearest the stop is where the car's front stands when it stops there; the first
        // marker lies a little before it in driving order, so the last drive step begins short of the stop.
        const std::vector<engine::Vector3>& points = path->path();
        // Linear search over the whole path; the comparison is strict, so of two equally near
        // points the earlier one wins.
        size_t nearest = 0;
        for (size_t i = 1; i < points.size(); ++i) {
            if (engine::Vector3::Distance(points[i], stopPos) <
                engine::Vector3::Distance(points[nearest], stopPos)) {
                nearest = i;
            }
        }
        const float count = static_cast<float>(points.size());
        const float stopPoint = path->GetPathPoint(points[nearest]);
        // The path is a closed loop, so the lead may cross its seam. With 20 points and the stop
        // at 1, 1 - 2 + 20 = 19 lands on the last point; with the stop at 5, 23 wraps to 3. Adding
        // count first matters because fmod keeps the sign of a negative value.
        float firstPoint = std::fmod(stopPoint - FIRST_MARKER_LEAD + count, count);
        firstPos = path->GetPathPos(firstPoint);
        secondPos = points[nearest];
    }
    if (engine::Transform* first = firstTrigger.Get()) {
        first->SetPosition(firstPos);
        first->SetParent(&station->transform(), true);
    }
    if (engine::Transform* second = secondTrigger.Get()) {
        second->SetPosition(secondPos);
        second->SetParent(&station->transform(), true);
    }
}

// --- Marker watch ---

void TutorialManager::Update() {
    // Only steps 0 to 2 use the markers. In the button steps the car may be let go to earn gold,
    // and its passes must not count then.
    if (!running_ || finished_ || tutorialIndex > 2) {
        return;
    }
    const GameManager* game = GameManager::instance.Get();
    const CarController* car = CarController::instance.Get();
    const engine::Transform* front = car != nullptr ? car->GetEnginePos() : nullptr;
    if (game == nullptr || !game->isLevelActive || front == nullptr) {
        return;
    }
    // From the second lap on, only the end of the drive is watched. The early return keeps
    // lapCount at 2, the highest value SetTutorial accepts. Lifting the finger counts anywhere on
    // the road, and the flag stays set until ThirdStep reads it.
    if (lapCount >= TAUGHT_LAPS) {
        const engine::Transform* second = secondTrigger.Get();
        const InputManager* input = InputManager::instance.Get();
        if ((second != nullptr &&
             engine::Vector3::Distance(front->position(), second->position()) < TRIGGER_DISTANCE) ||
            (input != nullptr && input->touchState == InputManager::TouchState::End)) {
            isCarTriggeredSecondBrakePoint = true;
        }
        return;
    }
    const engine::Transform* first = firstTrigger.Get();
    if (first == nullptr) {
        return;
    }
    const float d = engine::Vector3::Distance(front->position(), first->position());
    // A car that starts close to the marker has not driven a lap, so it must first get away. This
    // applies again after a resume, since flag is not stored. Once armed it stays armed for the
    // later laps.
    if (!flag) {
        flag = d > ArmDistance();
        return;
    }
    // Counts the entry, not the frames spent inside: at distance 0.9 the lap is added and flag2
    // set, further frames inside add nothing, and leaving the radius clears flag2 for the next
    // lap.
    if (d < TRIGGER_DISTANCE) {
        if (!flag2) {
            flag2 = true;
            lapCount += 1;
            isCarTriggeredFirstBrakePoint = true;
        }
    } else {
        flag2 = false;
    }
}

float TutorialManager::ArmDistance() const {
    // A first loop smaller than the arming distance (a small centre square) would never let the car get
    // that far from the marker, and the drive step would never end: there half the loop's reach will do.
    const PathManager* path = PathManager::instance.Get();
    const engine::Transform* first = firstTrigger.Get();
    if (path == nullptr || first == nullptr || !path->PathIsValid()) {
        return ARM_DISTANCE;
    }
    float farthest = 0;
    for (const engine::Vector3& point : path->path()) {
        farthest = std::max(farthest, engine::Vector3::Distance(point, first->position()));
    }
    // On a loop reaching 6 units from the marker this gives 3; from a reach of 10 on, ARM_DISTANCE
    // applies.
    return std::min(ARM_DISTANCE, 0.5f * farthest);
}

// --- Steps ---

void TutorialManager::FirstTutorial() {
    tutorialIndex = 0;
    LogStep();
    StartRoutine(FirstStep());
}

void TutorialManager::SecondTutorial() {
    tutorialIndex = 1;
    LogStep();
    Save();
    StartRoutine(SecondStep());
}

void TutorialManager::ThirdTutorial() {
    tutorialIndex = 2;
    LogStep();
    Save();
    StartRoutine(ThirdStep());
}

void TutorialManager::FourthTutorial() {
    tutorialIndex = 3;
    LogStep();
    Save();
    StartRoutine(FourthStep());
}

void TutorialManager::FifthTutorial() {
    tutorialIndex = 4;
    LogStep();
    Save();
    StartRoutine(FifthStep());
}

engine::Routine TutorialManager::FirstStep() {
    SetShown(firstTutorialCanvas, true);
    firstTutorialHandTween = PulseHand(firsthand.Get(), 1.2f, 0.85f, 1.0f, true);
    co_await engine::WaitUntil([this] { return isCarTriggeredFirstBrakePoint; });
    SetShown(firstTutorialCanvas, false);
    firstTutorialHandTween.Kill();
    // By now Update has raised lapCount to at least 1, so the save made on entering step 1
    // includes the pass that ended this step.
    SecondTutorial();
}

engine::Routine TutorialManager::SecondStep() {
    // The pass that ended step 0 was the first, so one more ends this step. The overlay appears
    // only then, as the car nears the station on its second lap.
    co_await engine::WaitUntil([this] { return lapCount > 1; });
    SetShown(SecondTutorialCanvas, true);
    ThirdTutorial();
}

engine::Routine TutorialManager::ThirdStep() {
    // Shown by the lap step; shown here too for a tutorial resumed at this step.
    SetShown(SecondTutorialCanvas, true);
    co_await engine::WaitUntil([this] {
        const ExchangeManager* station = ExchangeManager::instance.Get();
        // An inactive station means an exchange is under way, the same reading HoldCarForPurchase
        // uses, so cashing in ends the step even if neither the marker nor a lifted finger was
        // noticed.
        return (station != nullptr && !station->isActive) || isCarTriggeredSecondBrakePoint;
    });
    SetShown(SecondTutorialCanvas, false);
    FourthTutorial();
}

engine::Routine TutorialManager::FourthStep() {
    StopCar(true);
    SetShown(ThirdTutorialCanvas, true);
    SetShown(TutorialBackGround, true);
    SetShown(addButtonHand, true);
    addButtonHandTween = PulseHand(addButtonHand.Get(), 1.3f, 1.0f, 0.5f, false);
    LockButtons(false, true, true, true);
    // Checked every frame rather than on a click, so a resumed player who already has 4 parts
    // passes straight through. A missing car or one without room also ends the step, since no
    // purchase could then complete it. The stop, the backdrop and the locks are left in place for
    // step 4 to take over.
    for (;;) {
        const CarController* car = CarController::instance.Get();
        if (car == nullptr || PartCount(*car) >= TAUGHT_PART_COUNT || !car->IsNewCarPartAddable()) {
            break;
        }
        const AddButtonManager* add = addButton.Get();
        HoldCarForPurchase(add != nullptr ? add->CurrentPrice() : -1);
        co_await engine::WaitFrames(1);
    }
    addButtonHandTween.Kill();
    SetShown(addButtonHand, false);
    SetShown(ThirdTutorialCanvas, false);
    FifthTutorial();
}

engine::Routine TutorialManager::FifthStep() {
    StopCar(true);
    // Step 3 can end while the car is released. A leftover true would no longer match the car just
    // stopped above, and HoldCarForPurchase would then not release it again while gold is short,
    // leaving the player stuck.
    releasedToEarn_ = false;
    unaffordableSince_ = -1;
    SetShown(FourthTutorialCanvas, true);
    SetShown(TutorialBackGround, true);
    SetShown(mergeButtonHand, true);
    mergeButtonHandTween = PulseHand(mergeButtonHand.Get(), 1.3f, 1.0f, 0.5f, false);
    LockButtons(true, false, true, true);
    // With 4 parts the loop waits; a merge that leaves 3 ends it. If the parts cannot be merged
    // the step ends as well, because waiting would never succeed.
    for (;;) {
        const CarController* car = CarController::instance.Get();
        if (car == nullptr || PartCount(*car) <= TAUGHT_PART_COUNT - 1 || !car->IsCarPartsMergable()) {
            break;
        }
        const MergeButtonManager* merge = mergeButton.Get();
        HoldCarForPurchase(merge != nullptr ? merge->CurrentPrice() : -1);
        co_await engine::WaitFrames(1);
    }
    mergeButtonHandTween.Kill();
    SetShown(mergeButtonHand, false);
    LockButtons(false, false, false, false);
    SetShown(FourthTutorialCanvas, false);
    FinishedTutorial();
}

void TutorialManager::FinishedTutorial() {
    if (finished_) {
        return;
    }
    // Set before anything else, so a second call returns at once and the OnDestroy that follows
    // the removal skips its own clean-up.
    finished_ = true;
    tutorialIndex = FINISHED_INDEX;
    if (running_) {
        LogStep();
    }
    // Stored before the event is raised, so listeners already find the finished step in the
    // settings. The object still exists while they run.
    Save();
    TutorialEndedEvent.Invoke();
    StopCar(false);
    SetShown(TutorialBackGround, false);
    // Takes the markers off the station, which stays in the stage, before this object is removed.
    for (const engine::Ref<engine::Transform>& marker : {firstTrigger, secondTrigger}) {
        if (engine::Transform* m = marker.Get()) {
            m->SetParent(&transform(), true);
        }
    }
    engine::Destroy(&sceneObject());
}

// --- Hands ---

namespace {

template <class Button>
void KeepOver(const engine::Ref<engine::Transform>& hand, const engine::Ref<Button>& button) {
    engine::Transform* h = hand.Get();
    const Button* b = button.Get();
    // Hidden hands are skipped, so only the hand of the current button step is moved.
    if (h == nullptr || b == nullptr || !h->sceneObject().activeInHierarchy()) {
        return;
    }
    engine::RectTransform& handRect = engine::RectTransform::Of(h->sceneObject());
    const engine::Transform* layer = h->parent();
    if (layer == nullptr) {
        return;
    }
    // The button and the hand may sit under different parents, so the centre goes through screen
    // space into the hand's own layer. A rect at x = 100 and 80 wide has its centre at 140 before
    // that conversion.
    const engine::Rect target = engine::RectTransform::Of(b->sceneObject()).ScreenRect();
    const engine::Vector2 centre{target.x + target.width * 0.5f, target.y + target.height * 0.5f};
    const engine::Vector2 local = engine::RectTransform::Of(layer->sceneObject()).ScreenToLocal(centre);
    handRect.SetAnchoredPosition({local.x, local.y - TutorialManager::HAND_BELOW_BUTTON});
}

} // namespace

void TutorialManager::LateUpdate() {
    KeepOver(addButtonHand, addButton);
    KeepOver(mergeButtonHand, mergeButton);
}

// --- Helpers ---

void TutorialManager::LogStep() const {
    LOG.Log(fmt::format("step {} at {:.1f} s (frame {})", tutorialIndex, engine::Time::timeAsDouble(),
                        engine::Time::frameCount()));
}

engine::TweenHandle TutorialManager::PulseHand(engine::Transform* hand, float from, float to, float seconds,
                                               bool outBack) {
    if (hand == nullptr) {
        return {};
    }
    hand->SetLocalScale(engine::Vector3::One() * from);
    // The loop has no end of its own, so a step must kill the handle it keeps when it finishes. A
    // missing hand yields an empty handle instead.
    return engine::Tween::Scale(*hand, to, seconds)
        .SetEase(outBack ? engine::Ease::OutBack : engine::Ease::InOutCubic)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void TutorialManager::HoldCarForPurchase(int32_t price) {
    const CarController* car = CarController::instance.Get();
    if (car == nullptr || price < 0) {
        return;
    }
    const ExchangeManager* station = ExchangeManager::instance.Get();
    const bool unloading = station != nullptr && !station->isActive;
    // Each time the price is covered or an exchange is running the timer is cleared, so only an
    // unbroken shortage counts. A car released earlier is stopped again here, ready for the
    // purchase.
    if (Gold() >= price || unloading) {
        unaffordableSince_ = -1;
        if (releasedToEarn_) {
            releasedToEarn_ = false;
            StopCar(true);
        }
        return;
    }
    // Stopped and unable to pay, the player could never finish the step: the car is let go (the other
    // buttons stay locked) until the gold is there.
    const double now = engine::Time::timeAsDouble();
    if (unaffordableSince_ < 0) {
        unaffordableSince_ = now;
    }
    // With a price of 50 and 30 gold first seen at 10.0 s, the car is let go at 11.0 s. The flag
    // keeps the release and its log line from repeating every frame.
    if (!releasedToEarn_ && now - unaffordableSince_ >= UNAFFORDABLE_GRACE_SECONDS) {
        releasedToEarn_ = true;
        LOG.Log(fmt::format("step {}: {} gold of {} needed; the car drives on until it has earned them",
                            tutorialIndex, Gold(), price));
        StopCar(false);
    }
}

// True locks a button and false hands it back. Each call sets all four, so moving from step 3 to
// step 4 frees the merge button and locks the add button without a separate unlock.
void TutorialManager::LockButtons(bool add, bool merge, bool speed, bool capacity) const {
    Force(addButton, add);
    Force(mergeButton, merge);
    Force(speedButton, speed);
    Force(capacityButton, capacity);
}

void TutorialManager::StopCar(bool stop) const {
    CarController* car = CarController::instance.Get();
    // Only a stop of ours is released: releasing a car nobody stopped would mark it as moving.
    if (car != nullptr && car->forceStop != stop) {
        car->ForceToStopCar(stop);
    }
}

} // namespace game

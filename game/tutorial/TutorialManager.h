#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

namespace game {

class AddButtonManager;
class MergeButtonManager;
class SpeedButtonManager;
class CapacityButtonManager;

/// The first-play tutorial: five steps that walk a new player through the loop. Drive until the car
/// passes a marker that rides on the exchange station (0), drive one more lap (1), stop at the station to
/// cash in (2), buy a car part (3), merge two parts (4). The button steps stop the car and lock the upgrade
/// buttons not being taught. The step reached and the laps counted live in the stored settings, so an
/// interrupted tutorial resumes at its step; once it is done its object removes itself, and from then on
/// IsTutorialEnded() is true (the interstitial clock, the buttons' rewarded offers wait for that).
///
/// The designer values (markers, overlays, hands, buttons) are set by BuildTutorial before the first
/// frame. Header kept light on purpose: lower parts of the game include it only for IsTutorialEnded().
class TutorialManager : public SingletonComponent<TutorialManager> {
public:
    /// Stored-settings keys, written together by Save().
    static constexpr const char* TUTORIAL_INDEX_KEY = "_tutorialIndex";
    static constexpr const char* LAP_COUNT_KEY = "_lapCount";
    /// The index of a finished tutorial.
    static constexpr int32_t FINISHED_INDEX = 5;
    /// Laps the drive steps teach; counting stops there.
    static constexpr int32_t TAUGHT_LAPS = 2;
    /// The car's front counts as at a marker closer than this...
    static constexpr float TRIGGER_DISTANCE = 1.0f;
    /// ...and lap counting arms once it has been farther than this from the first marker (or half the
    /// farthest the road gets from it, on a loop too small for this).
    static constexpr float ARM_DISTANCE = 5.0f;
    /// The buy step is done at this many parts (fixed ones included); the merge step at one fewer.
    static constexpr int32_t TAUGHT_PART_COUNT = 4;
    /// The button steps' hands sit this many reference pixels below their button's centre (the fingertip
    /// on the button).
    static constexpr float HAND_BELOW_BUTTON = 16.0f;
    /// The first marker lies this many path points (road cells) before the station's stop point.
    static constexpr float FIRST_MARKER_LEAD = 2.0f;
    /// Seconds a button step may sit with the car stopped and the taught upgrade out of reach before the
    /// car is let go to earn the gold (the station's payment on the stop comes within a frame or two).
    static constexpr float UNAFFORDABLE_GRACE_SECONDS = 1.0f;

    /// Raised once, when the tutorial finishes (also at once for a returning player).
    engine::Event<> TutorialEndedEvent;

    // --- Designer values ---

    /// The markers; children of the tutorial's object until it starts, of the station while it runs.
    engine::Ref<engine::Transform> firstTrigger;
    engine::Ref<engine::Transform> secondTrigger;
    /// The dimming backdrop of the button steps.
    engine::Ref<engine::SceneObject> TutorialBackGround;
    /// Overlay and hand of step 0.
    engine::Ref<engine::SceneObject> firstTutorialCanvas;
    engine::Ref<engine::Transform> firsthand;
    /// Overlay of steps 1 and 2.
    engine::Ref<engine::SceneObject> SecondTutorialCanvas;
    /// Overlay and hand of step 3.
    engine::Ref<engine::SceneObject> ThirdTutorialCanvas;
    engine::Ref<engine::Transform> addButtonHand;
    /// Overlay and hand of step 4.
    engine::Ref<engine::SceneObject> FourthTutorialCanvas;
    engine::Ref<engine::Transform> mergeButtonHand;
    /// The four upgrade buttons.
    engine::Ref<AddButtonManager> addButton;
    engine::Ref<MergeButtonManager> mergeButton;
    engine::Ref<SpeedButtonManager> speedButton;
    engine::Ref<CapacityButtonManager> capacityButton;

    // --- State ---

    /// The current step, 0 to 5 (5 = finished).
    int32_t tutorialIndex = 0;
    /// Passes of the car's front past the first marker.
    int32_t lapCount = 0;
    engine::TweenHandle firstTutorialHandTween;
    engine::TweenHandle addButtonHandTween;
    engine::TweenHandle mergeButtonHandTween;
    /// The first counted pass of the first marker has happened.
    bool isCarTriggeredFirstBrakePoint = false;
    /// After the taught laps, the car's front reached the second marker or the finger was lifted.
    bool isCarTriggeredSecondBrakePoint = false;
    /// Lap counting is armed (the front has been more than ARM_DISTANCE from the first marker).
    bool flag = false;
    /// The front is inside the first marker's radius (one count per entry).
    bool flag2 = false;

    /// True when no tutorial exists in the scene: finished and removed, or never placed.
    static bool IsTutorialEnded() { return !instance; }

    /// SetTutorial has entered a step below FINISHED_INDEX in this scene (a returning player's tutorial
    /// never runs).
    bool isRunning() const { return running_; }
    /// The car was let go during a button step because the taught upgrade could not be paid for.
    bool carReleasedToEarn() const { return releasedToEarn_; }

    // --- Steps ---

    /// Reads (and repairs) the stored step and laps, hangs the markers on the station, enters the step.
    void SetTutorial();
    void FirstTutorial();
    void SecondTutorial();
    void ThirdTutorial();
    void FourthTutorial();
    void FifthTutorial();
    /// The end: stored as finished, TutorialEndedEvent, the car free, the markers back, the object gone.
    void FinishedTutorial();
    /// Writes the step and the lap count to the stored settings.
    void Save() const;

protected:
    void Awake() override;
    /// Starts the start routine: waits for the path and one more frame, then SetTutorial.
    void Start() override;
    /// The marker watch, while the level is active in the drive steps.
    void Update() override;
    /// Keeps the button steps' hands over their buttons, wherever the layout put them.
    void LateUpdate() override;
    /// Unlocks the buttons and frees the car if the tutorial goes before it finished (a scene unload).
    void OnDestroy() override;

private:
    engine::Routine StartUp();
    engine::Routine FirstStep();
    engine::Routine SecondStep();
    engine::Routine ThirdStep();
    engine::Routine FourthStep();
    engine::Routine FifthStep();
    /// ARM_DISTANCE, or half the farthest the road gets from the first marker when that is less.
    float ArmDistance() const;
    /// Puts the markers where the car passes: the first FIRST_MARKER_LEAD road cells before the stop
    /// point, the second on it; both then ride on the station.
    void PlaceMarkers();
    /// Starts a pulse on `hand` from `from` to `to`, back and forth for ever.
    engine::TweenHandle PulseHand(engine::Transform* hand, float from, float to, float seconds, bool outBack);
    /// Keeps the car stopped while the step's upgrade can be paid for (or gold is on its way); lets it
    /// drive when not, so the step cannot hold the player for ever. `price` < 0: nothing to check.
    void HoldCarForPurchase(int32_t price);
    /// One line per step entered, with the time and frame (where a screenshot of it is found).
    void LogStep() const;
    void LockButtons(bool add, bool merge, bool speed, bool capacity) const;
    void StopCar(bool stop) const;

    bool running_ = false;
    bool finished_ = false;
    bool releasedToEarn_ = false;
    double unaffordableSince_ = -1;
};

} // namespace game

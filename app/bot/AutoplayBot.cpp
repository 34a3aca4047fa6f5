#include "app/bot/AutoplayBot.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/ExchangeManager.h"
#include "game/collect/StackController.h"
#include "game/demolition/CoinBreakableObject.h"
#include "game/economy/BuffManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/flow/GameManager.h"
#include "game/grid/GridManager.h"
#include "game/popups/FreeVehiclePopup.h"
#include "game/popups/MergePopUp.h"
#include "game/popups/NewMapUnlockPopUp.h"
#include "game/popups/PiggyBankPopUp.h"
#include "game/popups/PiggyBankPopupOpener.h"
#include "game/popups/ProgressRewardPopup.h"
#include "game/rewarded/BonusUpgradeButton.h"
#include "game/rewarded/RewardedBuffButton.h"
#include "game/rewarded/RewardedManager.h"
#include "game/rewarded/RewardedUpgradeButton.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"
#include "game/settings/RateUsPopUp.h"
#include "game/tutorial/TutorialManager.h"
#include "game/upgrades/AddButtonManager.h"
#include "game/upgrades/CapacityButtonManager.h"
#include "game/upgrades/MergeButtonManager.h"
#include "game/upgrades/SpeedButtonManager.h"
#include "sdk/ads/MediationSdk.h"
#include "sdk/ads/TestAdViews.h"
#include "sdk/platform/NotificationPermission.h"
#include "sdk/platform/StoreReview.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace app {

using engine::Vector2;

namespace {

constexpr int DRIVING_FINGER = 3;
constexpr int TAPPING_FINGER = 4;
/// The car's front must come this close to the stop point before the finger lifts: the station serves a
/// stop within 1.2, and a frame's travel has to fit in the margin.
constexpr float STOP_DISTANCE = 0.9f;
/// Beyond this distance from the stop point the car has left the station (it serves within 1.2).
constexpr float LEAVE_DISTANCE = 1.5f;
/// Frames to wait at the station for the pile to go over before giving up on this stop.
constexpr int UNLOAD_PATIENCE_FRAMES = 30;
/// A pile this full is worth a stop even when nothing can be bought with it yet.
constexpr float WORTHWHILE_PILE_FRACTION = 0.3f;
/// A cheaper upgrade is bought while saving for a better one only when it costs at most this fraction of
/// the better one's price.
constexpr float SIDE_PURCHASE_FRACTION = 0.35f;

game::CollectableHandler* CarPile() {
    game::CarController* car = game::CarController::instance.Get();
    return car != nullptr ? car->sceneObject().GetComponentInChildren<game::CollectableHandler>(true)
                          : nullptr;
}

int32_t Gold() {
    game::ResourceManager* resources = game::ResourceManager::instance.Get();
    game::ResourceController* gold =
        resources != nullptr ? resources->GetResource(game::ResourceType::Gold) : nullptr;
    return gold != nullptr ? gold->GetResource() : 0;
}

int32_t PileValue(const game::CollectableHandler& pile) {
    int32_t value = 0;
    for (const engine::Ref<game::CollectableController>& piece : pile.GetStackList()) {
        if (const game::CollectableController* p = piece.Get()) {
            value += p->price;
        }
    }
    return value;
}

/// The middle of a button on the screen, when it can take a tap.
std::optional<Vector2> TapPointOf(const engine::Button* button) {
    if (button == nullptr || !button->IsInteractable() || !button->sceneObject().activeInHierarchy()) {
        return std::nullopt;
    }
    const engine::Rect rect = engine::RectTransform::Of(button->sceneObject()).ScreenRect();
    if (rect.width <= 0 || rect.height <= 0) {
        return std::nullopt;
    }
    return Vector2{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

/// Subscribes a counter to `event` of `offer` and keeps its undoing in `unsubscribers`.
template <class Offer, class... Args>
void CountOn(Offer* offer, engine::Event<Args...>& event, std::function<void()> count,
             std::vector<std::function<void()>>& unsubscribers) {
    const engine::SubscriptionId id = event.Subscribe([count = std::move(count)](Args...) { count(); });
    unsubscribers.emplace_back([ref = engine::Ref<Offer>(offer), &event, id] {
        // The event lives in the offer: only while the offer does.
        if (ref.Get() != nullptr) {
            event.Unsubscribe(id);
        }
    });
}

/// The stage's upgrade buttons' rewarded and bonus offers, some maybe null.
template <class Manager>
void UpgradeOffersOf(std::vector<game::RewardedUpgradeButton*>& rewarded,
                     std::vector<game::BonusUpgradeButton*>& bonus) {
    if (Manager* manager = Manager::instance.Get()) {
        rewarded.push_back(manager->rewardedUpgradeButton());
        bonus.push_back(manager->bonusUpgradeButton.Get());
    }
}

struct UpgradeOffers {
    std::vector<game::RewardedUpgradeButton*> rewarded;
    std::vector<game::BonusUpgradeButton*> bonus;
};

UpgradeOffers StageUpgradeOffers() {
    UpgradeOffers offers;
    UpgradeOffersOf<game::AddButtonManager>(offers.rewarded, offers.bonus);
    UpgradeOffersOf<game::MergeButtonManager>(offers.rewarded, offers.bonus);
    UpgradeOffersOf<game::SpeedButtonManager>(offers.rewarded, offers.bonus);
    UpgradeOffersOf<game::CapacityButtonManager>(offers.rewarded, offers.bonus);
    return offers;
}

/// "stage 2 'Brick Quarter'", or "stage 'Brick Quarter'" for a stage opened outside the build list.
std::string StageLabel(int buildIndex, const std::string& name) {
    return buildIndex > 0 ? fmt::format("stage {} '{}'", buildIndex, name) : fmt::format("stage '{}'", name);
}

/// What the bot needs of one upgrade: the price of its next level and its button, from its manager
/// while the stage has one, and whether the car can take it now.
struct UpgradeControl {
    AutoplayBot::Upgrade upgrade;
    std::optional<int32_t> (*price)();
    const engine::Button* (*button)();
    bool (*possible)(const game::CarController& car);
};

template <class Manager> std::optional<int32_t> NextPriceOf() {
    const Manager* manager = Manager::instance.Get();
    return manager != nullptr ? std::optional<int32_t>(manager->CurrentPrice()) : std::nullopt;
}

template <class Manager> const engine::Button* UpgradeButtonOf() {
    const Manager* manager = Manager::instance.Get();
    return manager != nullptr ? manager->upgradeButton() : nullptr;
}

bool Always(const game::CarController&) {
    return true;
}

/// In the order of AutoplayBot::Upgrade.
constexpr std::array<UpgradeControl, 4> UPGRADES{{
    {AutoplayBot::Upgrade::Add, &NextPriceOf<game::AddButtonManager>,
     &UpgradeButtonOf<game::AddButtonManager>,
     [](const game::CarController& car) { return car.IsNewCarPartAddable(); }},
    {AutoplayBot::Upgrade::Merge, &NextPriceOf<game::MergeButtonManager>,
     &UpgradeButtonOf<game::MergeButtonManager>,
     [](const game::CarController& car) { return car.IsCarPartsMergable(); }},
    {AutoplayBot::Upgrade::Speed, &NextPriceOf<game::SpeedButtonManager>,
     &UpgradeButtonOf<game::SpeedButtonManager>, &Always},
    {AutoplayBot::Upgrade::Capacity, &NextPriceOf<game::CapacityButtonManager>,
     &UpgradeButtonOf<game::CapacityButtonManager>, &Always},
}};

const UpgradeControl& ControlOf(AutoplayBot::Upgrade upgrade) {
    const UpgradeControl& control = UPGRADES[static_cast<size_t>(upgrade)];
    ENGINE_ASSERT(control.upgrade == upgrade, "the upgrade table is out of the enum's order");
    return control;
}

/// Frames a popup must have been up before the bot taps it: its fade and its content's scale-in (0.5 s), then
/// a moment to read it, as a player would.
constexpr int POPUP_SETTLE_FRAMES = 90;
/// Claims of one popup tried before the bot closes it unclaimed (its ads keep failing).
constexpr int MAX_CLAIM_TRIES = 3;

/// One reward popup as the bot sees it.
struct PopupView {
    const void* popup = nullptr;
    int siblingIndex = 0;
    /// Claims the reward (by ticket or ad); none when it cannot be claimed now.
    const engine::Button* claim = nullptr;
    /// Closes it without claiming (or, for the progress reward, collects the plain reward).
    const engine::Button* close = nullptr;
};

/// The popup of type P when it is up and fully faded in (only then does it take taps).
template <class P> std::optional<PopupView> ViewOf(const engine::Button* claim, const engine::Button* close) {
    const P* popup = P::instance.Get();
    const game::CanvasVisibilityController* fade = popup != nullptr ? popup->visibility.Get() : nullptr;
    if (popup == nullptr || !popup->isShown || fade == nullptr || fade->alpha.currentValue < 0.99f) {
        return std::nullopt;
    }
    return PopupView{popup, popup->transform().GetSiblingIndex(), claim, close};
}

/// The reward popup drawn on top, if any is up.
std::optional<PopupView> TopPopup() {
    // Asked every frame: the highest of the shown popups is kept as they are met, in this order (an
    // earlier one wins a tie), without a list.
    std::optional<PopupView> top;
    const auto consider = [&top](const std::optional<PopupView>& view) {
        if (view && (!top || view->siblingIndex > top->siblingIndex)) {
            top = view;
        }
    };
    if (const auto* p = game::MergePopUp::instance.Get()) {
        consider(ViewOf<game::MergePopUp>(p->vehicleAdvertbutton.Get(), p->okButton.Get()));
    }
    if (const auto* p = game::NewMapUnlockPopUp::instance.Get()) {
        consider(ViewOf<game::NewMapUnlockPopUp>(p->adsButton.Get(), p->closeButton.Get()));
    }
    if (const auto* p = game::FreeVehiclePopup::instance.Get()) {
        consider(ViewOf<game::FreeVehiclePopup>(p->addButton.Get(), p->closeButton.Get()));
    }
    if (const auto* p = game::ProgressRewardPopup::instance.Get()) {
        consider(ViewOf<game::ProgressRewardPopup>(p->adButton.Get(), p->collectButton.Get()));
    }
    if (const auto* p = game::PiggyBankPopUp::instance.Get()) {
        consider(
            ViewOf<game::PiggyBankPopUp>(p->IsFull() ? p->adsButton.Get() : nullptr, p->closeButton.Get()));
    }
    return top;
}

bool IsShown(const void* popup) {
    const auto shown = [popup](const auto* candidate) { return candidate == popup && candidate->isShown; };
    return shown(game::MergePopUp::instance.Get()) || shown(game::NewMapUnlockPopUp::instance.Get()) ||
           shown(game::FreeVehiclePopup::instance.Get()) ||
           shown(game::ProgressRewardPopup::instance.Get()) || shown(game::PiggyBankPopUp::instance.Get());
}

} // namespace

/// What the bot keeps of the stage being played.
struct AutoplayBot::StageState {
    int buildIndex = 0;
    std::string name;
    double openedAt = 0;
    int64_t goldEarned = 0;
    int32_t destroyed = 0;
    int32_t stationStops = 0;
    int32_t upgradesBought = 0;
    int32_t offersTaken = 0;
    int32_t buffsUsed = 0;
    bool subscribed = false;
    bool summarised = false;
    /// The first-play tutorial ran in this stage, and when it ended.
    bool tutorialRan = false;
    std::optional<double> tutorialEndedAt;

    // Its subscriptions to the stage's events, taken back when it goes before the stage does (the bot
    // dropped while a stage is still loaded).
    engine::Ref<game::ExchangeManager> exchange;
    engine::Ref<game::GridManager> grid;
    engine::SubscriptionId exchangeGold = 0;
    engine::SubscriptionId coinGold = 0;
    engine::SubscriptionId destroyedBreakables = 0;
    /// Each takes back one subscription to an offer's claims, if the offer is still there.
    std::vector<std::function<void()>> offerUnsubscribers;

    StageState() = default;
    StageState(const StageState&) = delete;
    StageState& operator=(const StageState&) = delete;
    ~StageState() {
        if (game::ExchangeManager* station = exchange.Get()) {
            station->AddedResourceAmountEvent.Unsubscribe(exchangeGold);
        }
        if (game::GridManager* cells = grid.Get()) {
            cells->BreakableObjectDestroyedEvent.Unsubscribe(destroyedBreakables);
        }
        // The static event outlives every scene.
        game::CoinBreakableObject::AddedResourceAmountEvent.Unsubscribe(coinGold);
        for (const std::function<void()>& unsubscribe : offerUnsubscribers) {
            unsubscribe();
        }
    }
};

AutoplayBot::AutoplayBot(Options options) : options_(options), engine_(&engine::Engine::Current()) {
    subscription_ = engine::SceneManager::sceneLoaded().Subscribe(
        [this](engine::Scene& scene) { OnSceneOpened(scene.buildIndex(), scene.name()); });
    nextProgress_ = options_.progressInterval;
}

AutoplayBot::~AutoplayBot() {
    // A window host drops its engine context before the bot goes; the subscription went with it.
    if (engine::Engine::TryCurrent() == engine_) {
        engine::SceneManager::sceneLoaded().Unsubscribe(subscription_);
    }
}

void AutoplayBot::OnSceneOpened(int buildIndex, const std::string& name) {
    // A new scene has new objects and no touch: start over with the finger up.
    fingerDown_ = false;
    tapPoint_.reset();
    phase_ = Phase::WaitForStage;
    leftStation_ = true;
    passNoted_ = false;
    pileAtLastPass_ = -1;
    phaseFrames_ = 0;
    claimedPopup_ = nullptr;
    claimTries_ = 0;
    popupFrames_ = 0;
    stage_ = std::make_unique<StageState>();
    stage_->buildIndex = buildIndex;
    stage_->name = name;
    stage_->openedAt = engine::Time::timeAsDouble();
}

bool AutoplayBot::WatchAd() {
    const sdk::ads::MediationSdk* ads = sdk::ads::Mediation::Find();
    const sdk::ads::TestAdOverlay* ad = ads != nullptr ? ads->showingAd() : nullptr;
    if (ad == nullptr) {
        return false;
    }
    // An ad covers the screen: let go of the car, watch it to its end, then close it as a player does.
    LiftFinger();
    if (ad->Finished()) {
        if (const std::optional<Vector2> close = TapPointOf(ad->closeButton())) {
            Tap(*close);
        }
    }
    return true;
}

bool AutoplayBot::StageIsReady() const {
    return game::RoadManager::IsStageReady() && game::GameManager::instance && game::CarController::instance;
}

void AutoplayBot::AfterFrame() {
    // First: a row per second also while a tap or an ad holds the bot's turn.
    WriteTrace();
    ++phaseFrames_;
    if (tapPoint_) {
        // The press went down last frame; release it where it landed so the button takes the click.
        if (++tapFrames_ >= 2) {
            engine::Input::InjectTouch(TAPPING_FINGER, engine::TouchPhase::Ended, *tapPoint_);
            tapPoint_.reset();
        }
        return;
    }
    if (AnswerPermissionDialog() || AnswerRateUs() || WatchAd()) {
        return;
    }
    WatchStage();
    if (AnswerPopups()) {
        PrintProgress();
        return;
    }
    if (options_.takeOffers && (phase_ == Phase::Drive || phase_ == Phase::Shop) && TakeOffer()) {
        PrintProgress();
        return;
    }
    switch (phase_) {
    case Phase::WaitForStage:
        if (StageIsReady()) {
            phase_ = Phase::Drive;
            phaseFrames_ = 0;
        }
        break;
    case Phase::Drive:
        Drive();
        break;
    case Phase::Unload:
        Unload();
        break;
    case Phase::Shop:
        Shop();
        break;
    case Phase::StageEnded:
        StageEnded();
        break;
    }
    PrintProgress();
}

bool AutoplayBot::AnswerPermissionDialog() {
    // The system dialog takes every touch while it shows: the bot allows notifications first.
    const std::optional<Vector2> allow = TapPointOf(sdk::NotificationPermission::DialogButton(true));
    if (!allow) {
        return false;
    }
    LiftFinger();
    Tap(*allow);
    return true;
}

bool AutoplayBot::AnswerRateUs() {
    // The review sheet takes every touch while it shows: the bot rates.
    if (const std::optional<Vector2> submit = TapPointOf(sdk::StoreReview::SheetButton(true))) {
        LiftFinger();
        Tap(*submit);
        return true;
    }
    const game::RateUsPopUp* popup = game::RateUsPopUp::instance.Get();
    if (popup == nullptr || !popup->isShown) {
        return false;
    }
    LiftFinger();
    // Once tapped the button stays off while the review runs; the popup closes by itself.
    if (const std::optional<Vector2> rate = TapPointOf(popup->rateUsButton.Get())) {
        Tap(*rate);
    }
    return true;
}

void AutoplayBot::WatchStage() {
    // The entry scene has nothing to play; a stage opened outside the build list has index -1.
    if (!stage_ || stage_->buildIndex == 0) {
        return;
    }
    if (!stage_->subscribed && game::GridManager::instance && game::ExchangeManager::instance) {
        stage_->subscribed = true;
        StageState* state = stage_.get();
        state->exchange = game::ExchangeManager::instance;
        state->grid = game::GridManager::instance;
        state->exchangeGold = state->exchange->AddedResourceAmountEvent.Subscribe(
            [state](int32_t gold) { state->goldEarned += gold; });
        // Bound to the station too, so a stage left before this state goes drops it.
        state->coinGold = game::CoinBreakableObject::AddedResourceAmountEvent.Subscribe(
            &state->exchange->sceneObject(), [state](int32_t gold) { state->goldEarned += gold; });
        state->destroyedBreakables = state->grid->BreakableObjectDestroyedEvent.Subscribe(
            [state](game::GridCell*) { ++state->destroyed; });
        // Every claim counts, whoever tapped it: the bot is the only player.
        if (game::RewardedManager* rewarded = game::RewardedManager::instance.Get()) {
            for (game::RewardedBuffButton* offer :
                 {rewarded->speedBuffButton.Get(), rewarded->damageBuffButton.Get(),
                  rewarded->incomeBuffButton.Get(), rewarded->massBuffButton.Get(),
                  rewarded->addCarBuffButton.Get()}) {
                if (offer != nullptr) {
                    CountOn(
                        offer, offer->BuffClaimedEvent,
                        [this] {
                            NoteOfferTaken();
                            NoteBuffUsed();
                        },
                        state->offerUnsubscribers);
                }
            }
        }
        const UpgradeOffers upgrades = StageUpgradeOffers();
        for (game::RewardedUpgradeButton* offer : upgrades.rewarded) {
            if (offer != nullptr) {
                CountOn(
                    offer, offer->ClaimedEvent, [this] { NoteOfferTaken(); }, state->offerUnsubscribers);
            }
        }
        for (game::BonusUpgradeButton* offer : upgrades.bonus) {
            if (offer != nullptr) {
                CountOn(
                    offer, offer->ClaimedEvent, [this] { NoteOfferTaken(); }, state->offerUnsubscribers);
            }
        }
    }
    if (const game::TutorialManager* tutorial = game::TutorialManager::instance.Get();
        tutorial != nullptr && tutorial->isRunning()) {
        stage_->tutorialRan = true;
    } else if (stage_->tutorialRan && !stage_->tutorialEndedAt && game::TutorialManager::IsTutorialEnded()) {
        stage_->tutorialEndedAt = engine::Time::timeAsDouble();
    }
    const game::GameManager* game = game::GameManager::instance.Get();
    if (phase_ != Phase::StageEnded && phase_ != Phase::WaitForStage && game != nullptr &&
        !game->isLevelActive && game->isLevelSuccessful) {
        LiftFinger();
        phase_ = Phase::StageEnded;
        phaseFrames_ = 0;
    }
}

bool AutoplayBot::WantsToUnload() const {
    const game::ExchangeManager* station = game::ExchangeManager::instance.Get();
    const game::CollectableHandler* pile = CarPile();
    if (station == nullptr || pile == nullptr || !station->isActive) {
        return false;
    }
    const int32_t count = pile->GetStackElementCount();
    if (count == 0) {
        return false;
    }
    // The tutorial's station step asks for a stop with whatever the pile holds.
    if (const game::TutorialManager* tutorial = game::TutorialManager::instance.Get();
        tutorial != nullptr && tutorial->isRunning() && tutorial->tutorialIndex == 2) {
        return true;
    }
    const game::StackController* stack = pile->stackController();
    const int32_t capacity = stack != nullptr ? std::max(1, stack->maxStackCount) : 1;
    if (count >= capacity ||
        static_cast<float>(count) >= WORTHWHILE_PILE_FRACTION * static_cast<float>(capacity)) {
        return true;
    }
    // A small pile is still worth a stop when it pays for the next upgrade.
    const std::optional<Upgrade> wanted = ChooseUpgrade();
    return wanted.has_value() || [&] {
        for (Upgrade upgrade : {Upgrade::Merge, Upgrade::Add, Upgrade::Capacity, Upgrade::Speed}) {
            if (const std::optional<int32_t> price = PriceOf(upgrade);
                price && Gold() + PileValue(*pile) >= *price) {
                return true;
            }
        }
        return false;
    }();
}

void AutoplayBot::Drive() {
    HoldFinger();
    // Gold from coin breakables can pay for an upgrade between stops: stop where we are and buy it.
    if (ChooseUpgrade().has_value()) {
        LiftFinger();
        phase_ = Phase::Shop;
        phaseFrames_ = 0;
        return;
    }
    const game::ExchangeManager* station = game::ExchangeManager::instance.Get();
    const game::CarController* car = game::CarController::instance.Get();
    if (station == nullptr || car == nullptr || station->CarStopPos() == nullptr ||
        car->GetEnginePos() == nullptr) {
        return;
    }
    const float distance =
        engine::Vector3::Distance(station->CarStopPos()->position(), car->GetEnginePos()->position());
    // The station serves one stop until the car has left it with pieces on the pile.
    if (distance >= LEAVE_DISTANCE) {
        leftStation_ = true;
        passNoted_ = false;
    }
    if (!leftStation_ || distance >= STOP_DISTANCE) {
        return;
    }
    // A pile that has not grown over a whole lap will not grow by waiting: a sparse city can leave the
    // car circling with a few pieces for ever. Each pass is compared with the one before, once.
    bool stalled = false;
    if (!passNoted_) {
        passNoted_ = true;
        const game::CollectableHandler* carried = CarPile();
        const int32_t count = carried != nullptr ? carried->GetStackElementCount() : 0;
        stalled = count > 0 && count == pileAtLastPass_;
        pileAtLastPass_ = count;
    }
    if (stalled || WantsToUnload()) {
        leftStation_ = false;
        pileAtLastPass_ = -1;
        const game::CollectableHandler* pile = CarPile();
        const game::StackController* stack = pile != nullptr ? pile->stackController() : nullptr;
        pileWasFullAtLastStop_ = stack != nullptr && pile->GetStackElementCount() >= stack->maxStackCount;
        LiftFinger();
        ++stationStops_;
        if (stage_) {
            ++stage_->stationStops;
        }
        phase_ = Phase::Unload;
        phaseFrames_ = 0;
    }
}

void AutoplayBot::Unload() {
    const game::CollectableHandler* pile = CarPile();
    if ((pile != nullptr && pile->GetStackElementCount() == 0) || phaseFrames_ >= UNLOAD_PATIENCE_FRAMES) {
        phase_ = Phase::Shop;
        phaseFrames_ = 0;
    }
}

void AutoplayBot::Shop() {
    // A tap that spent nothing missed its button (covered, or refused): after a few, stop shopping for a
    // while rather than standing still for ever.
    if (goldBeforeTap_ && Gold() >= *goldBeforeTap_) {
        if (++missedTaps_ >= 3) {
            shoppingPausedUntil_ = engine::Time::timeAsDouble() + 10;
            missedTaps_ = 0;
        }
    } else if (goldBeforeTap_) {
        missedTaps_ = 0;
        ++upgradesBought_;
        if (stage_) {
            ++stage_->upgradesBought;
        }
    }
    goldBeforeTap_.reset();
    // One purchase per visit to this state; the next frame looks again at the new gold and prices.
    if (const std::optional<Upgrade> upgrade = ChooseUpgrade(); upgrade) {
        const int32_t gold = Gold();
        if (PressUpgrade(*upgrade)) {
            goldBeforeTap_ = gold;
            return;
        }
    }
    phase_ = Phase::Drive;
    phaseFrames_ = 0;
    HoldFinger();
}

void AutoplayBot::StageEnded() {
    if (stage_ && !stage_->summarised) {
        stage_->summarised = true;
        StageSummary summary;
        summary.buildIndex = stage_->buildIndex;
        summary.name = stage_->name;
        summary.seconds = engine::Time::timeAsDouble() - stage_->openedAt;
        summary.destroyedBreakables = stage_->destroyed;
        summary.goldEarned = stage_->goldEarned;
        summary.stationStops = stage_->stationStops;
        summary.upgradesBought = stage_->upgradesBought;
        summary.offersTaken = stage_->offersTaken;
        summary.buffsUsed = stage_->buffsUsed;
        if (stage_->tutorialEndedAt) {
            summary.tutorialSeconds = *stage_->tutorialEndedAt - stage_->openedAt;
        }
        if (const game::CarController* car = game::CarController::instance.Get()) {
            summary.carParts = static_cast<int32_t>(car->GetCarParts().size());
            summary.topLevel = car->GetMaxMergeableCarPartLevel();
        }
        cleared_.push_back(summary);
        if (options_.out != nullptr) {
            std::string tutorial;
            if (summary.tutorialSeconds) {
                const int seconds = static_cast<int>(*summary.tutorialSeconds);
                tutorial = fmt::format(", tutorial done after {:.0f} s ({}:{:02})", *summary.tutorialSeconds,
                                       seconds / 60, seconds % 60);
            }
            *options_.out << fmt::format(
                "[bot] {} cleared in {:.0f} s ({}:{:02}): {} breakables destroyed, {} gold "
                "earned, "
                "{} parts, top level {}, {} station stops, {} upgrades bought, {} offers taken, {} buffs "
                "used{}\n",
                StageLabel(summary.buildIndex, summary.name), summary.seconds,
                static_cast<int>(summary.seconds) / 60, static_cast<int>(summary.seconds) % 60,
                summary.destroyedBreakables, summary.goldEarned, summary.carParts, summary.topLevel,
                summary.stationStops, summary.upgradesBought, summary.offersTaken, summary.buffsUsed,
                tutorial);
            options_.out->flush();
        }
    }
    // The end panel reveals its button after a moment; tap it once it can take the tap.
    if (phaseFrames_ % 20 != 0) {
        return;
    }
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>(false)) {
        if (button->sceneObject().name() == "NextLevelButton") {
            if (const std::optional<Vector2> point = TapPointOf(button)) {
                Tap(*point);
            }
            return;
        }
    }
}

namespace {

/// What the progress lines and the trace show of the stage being played.
struct StageReading {
    int32_t ringsCleared = 0;
    int32_t rings = 0;
    size_t road = 0;
    int32_t gold = 0;
    int32_t parts = 0;
    int32_t topLevel = 0;
    int32_t pile = 0;
    int32_t capacity = 0;
};

/// The timed buffs running now, joined by '+' (empty when none): a buff shows in its multiplier.
std::string ActiveBuffs() {
    const game::BuffManager* buffs = game::BuffManager::instance.Get();
    if (buffs == nullptr) {
        return {};
    }
    std::string names;
    const auto add = [&names](bool on, std::string_view name) {
        if (on) {
            names += names.empty() ? "" : "+";
            names += name;
        }
    };
    add(buffs->carSpeedBuffMultiplier > 1, "speed");
    add(buffs->damageBuffMultiplier > 1, "damage");
    add(buffs->incomeBuffMuliplier > 1, "income");
    add(buffs->isCapacityBuffActive, "capacity");
    return names;
}

StageReading ReadStage(const game::GridManager& grid) {
    StageReading reading;
    reading.ringsCleared = grid.lastFinishedLayerNo();
    reading.rings = std::max(0, (grid.totalGridSize() - grid.centerGridSize()) / 2);
    reading.road = game::PathManager::instance ? game::PathManager::instance->path().size() : 0;
    reading.gold = Gold();
    if (const game::CarController* car = game::CarController::instance.Get()) {
        reading.parts = static_cast<int32_t>(car->GetCarParts().size());
        reading.topLevel = car->GetMaxMergeableCarPartLevel();
    }
    if (const game::CollectableHandler* pile = CarPile()) {
        reading.pile = pile->GetStackElementCount();
        reading.capacity = pile->stackController() != nullptr ? pile->stackController()->maxStackCount : 0;
    }
    return reading;
}

} // namespace

void AutoplayBot::PrintProgress() {
    if (options_.out == nullptr || engine::Time::timeAsDouble() + 1e-9 < nextProgress_) {
        return;
    }
    nextProgress_ += options_.progressInterval;
    if (!stage_ || stage_->buildIndex == 0 || !game::GridManager::instance) {
        return;
    }
    const StageReading r = ReadStage(*game::GridManager::instance);
    *options_.out << fmt::format(
        "[bot] t={:.0f}s {}: rings {}/{}, road {}, gold {}, parts {} (top level {}), pile {}/{}\n",
        engine::Time::timeAsDouble(), StageLabel(stage_->buildIndex, stage_->name), r.ringsCleared, r.rings,
        r.road, r.gold, r.parts, r.topLevel, r.pile, r.capacity);
    options_.out->flush();
}

bool AutoplayBot::AnswerPopups() {
    if (claimedPopup_ != nullptr && !IsShown(claimedPopup_)) {
        // The popup closed after its claim was tapped: the reward was paid (a failed ad leaves it open).
        NoteOfferTaken();
        claimedPopup_ = nullptr;
        claimTries_ = 0;
    }
    const std::optional<PopupView> top = TopPopup();
    if (!top) {
        popupFrames_ = 0;
        if (options_.takeOffers && phase_ == Phase::Drive && claimedPopup_ == nullptr) {
            // A full piggy bank is only opened by the player: open it to break it.
            const game::PiggyBankPopUp* bank = game::PiggyBankPopUp::instance.Get();
            if (bank != nullptr && bank->IsFull()) {
                for (game::PiggyBankPopupOpener* opener :
                     engine::FindObjectsOfType<game::PiggyBankPopupOpener>(false)) {
                    if (const std::optional<Vector2> point = TapPointOf(opener->button.Get())) {
                        LiftFinger();
                        Tap(*point);
                        return true;
                    }
                }
            }
        }
        return false;
    }
    LiftFinger();
    if (++popupFrames_ < POPUP_SETTLE_FRAMES) {
        return true;
    }
    popupFrames_ = 0;
    if (claimedPopup_ != top->popup) {
        claimTries_ = 0;
    }
    if (options_.takeOffers && top->claim != nullptr && claimTries_ < MAX_CLAIM_TRIES) {
        if (const std::optional<Vector2> point = TapPointOf(top->claim)) {
            ++claimTries_;
            claimedPopup_ = top->popup;
            Tap(*point);
            return true;
        }
    }
    if (const std::optional<Vector2> point = TapPointOf(top->close)) {
        if (claimedPopup_ == top->popup) {
            claimedPopup_ = nullptr;
        }
        Tap(*point);
    }
    return true;
}

void AutoplayBot::WriteTrace() {
    if (options_.trace == nullptr) {
        return;
    }
    if (!traceHeaderWritten_) {
        traceHeaderWritten_ = true;
        *options_.trace << "stage,name,time_in_stage,gold,gold_earned,rings_cleared,rings,road_length,parts,"
                           "top_level,pile,capacity,purchases,offers_taken,buffs_used,active_buffs\n";
    }
    const double now = engine::Time::timeAsDouble();
    if (now + 1e-9 < nextTrace_) {
        return;
    }
    nextTrace_ = std::floor(now + 1e-9) + 1;
    if (!stage_ || stage_->buildIndex == 0 || phase_ == Phase::WaitForStage || !game::GridManager::instance) {
        return;
    }
    const StageReading r = ReadStage(*game::GridManager::instance);
    // The name is quoted: a stage's name may hold a comma.
    std::string name = stage_->name;
    for (size_t at = name.find('"'); at != std::string::npos; at = name.find('"', at + 2)) {
        name.insert(at, 1, '"');
    }
    *options_.trace << fmt::format("{},\"{}\",{:.0f},{},{},{},{},{},{},{},{},{},{},{},{},{}\n",
                                   stage_->buildIndex, name, now - stage_->openedAt, r.gold,
                                   stage_->goldEarned, r.ringsCleared, r.rings, r.road, r.parts, r.topLevel,
                                   r.pile, r.capacity, stage_->upgradesBought, stage_->offersTaken,
                                   stage_->buffsUsed, ActiveBuffs());
}

void AutoplayBot::NoteOfferTaken() {
    if (stage_) {
        ++stage_->offersTaken;
    }
}

void AutoplayBot::NoteBuffUsed() {
    if (stage_) {
        ++stage_->buffsUsed;
    }
}

// --- Inputs ---

void AutoplayBot::HoldFinger() {
    if (fingerDown_) {
        return;
    }
    fingerDown_ = true;
    engine::Input::InjectTouch(DRIVING_FINGER, engine::TouchPhase::Began,
                               {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f});
}

void AutoplayBot::LiftFinger() {
    if (!fingerDown_) {
        return;
    }
    fingerDown_ = false;
    engine::Input::InjectTouch(DRIVING_FINGER, engine::TouchPhase::Ended,
                               {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f});
}

bool AutoplayBot::TakeOffer() {
    const double now = engine::Time::timeAsDouble();
    // An offer ignores taps while its ad is pending; a second apart leaves it time to answer.
    if (now < nextOfferTap_) {
        return false;
    }
    std::vector<const engine::Button*> offers;
    if (const game::RewardedManager* rewarded = game::RewardedManager::instance.Get()) {
        // The game's clock runs on while an ad plays with the car standing: a buff claimed is best used
        // driving, so no further offer is watched while one runs.
        for (const engine::Ref<game::RewardedBuffButton>& ref : rewarded->activeButtons()) {
            if (const game::RewardedBuffButton* offer = ref.Get();
                offer != nullptr && offer->isBuffActive()) {
                return false;
            }
        }
        for (const engine::Ref<game::RewardedBuffButton>& ref : rewarded->activeButtons()) {
            if (const game::RewardedBuffButton* offer = ref.Get();
                offer != nullptr && !offer->isBuffActive()) {
                offers.push_back(offer->button());
            }
        }
    }
    const UpgradeOffers upgrades = StageUpgradeOffers();
    for (const game::BonusUpgradeButton* offer : upgrades.bonus) {
        if (offer != nullptr && offer->IsShown()) {
            offers.push_back(offer->button());
        }
    }
    for (const game::RewardedUpgradeButton* offer : upgrades.rewarded) {
        if (offer != nullptr && offer->IsShown()) {
            offers.push_back(offer->button());
        }
    }
    for (const engine::Button* button : offers) {
        // A sliding offer may still lie off the screen; the next look finds it in place.
        const std::optional<Vector2> point = TapPointOf(button);
        if (point && point->x >= 0 && point->y >= 0 &&
            point->x < static_cast<float>(engine::Screen::width()) &&
            point->y < static_cast<float>(engine::Screen::height())) {
            nextOfferTap_ = now + 1;
            Tap(*point);
            return true;
        }
    }
    return false;
}

void AutoplayBot::Tap(const Vector2& screenPoint) {
    engine::Input::InjectTouch(TAPPING_FINGER, engine::TouchPhase::Began, screenPoint);
    tapPoint_ = screenPoint;
    tapFrames_ = 0;
}

// --- Choosing ---

std::optional<int32_t> AutoplayBot::PriceOf(Upgrade upgrade) const {
    const game::CarController* car = game::CarController::instance.Get();
    const UpgradeControl& control = ControlOf(upgrade);
    if (car == nullptr || !control.possible(*car)) {
        return std::nullopt;
    }
    // A button the tutorial holds cannot be bought now, whatever the gold.
    if (const engine::Button* button = control.button(); button != nullptr && !button->IsInteractable()) {
        return std::nullopt;
    }
    return control.price();
}

std::optional<AutoplayBot::Upgrade> AutoplayBot::ChooseUpgrade() const {
    if (engine::Time::timeAsDouble() < shoppingPausedUntil_) {
        return std::nullopt;
    }
    // What helps most, first: a merge makes a stronger hammer and frees a place; a new part adds a hammer;
    // capacity only matters while the pile fills before the car reaches the station; speed otherwise.
    const std::array<Upgrade, 4> order =
        pileWasFullAtLastStop_
            ? std::array<Upgrade, 4>{Upgrade::Merge, Upgrade::Add, Upgrade::Capacity, Upgrade::Speed}
            : std::array<Upgrade, 4>{Upgrade::Merge, Upgrade::Add, Upgrade::Speed, Upgrade::Capacity};
    const int32_t gold = Gold();
    std::optional<int32_t> savingFor;
    for (Upgrade upgrade : order) {
        const std::optional<int32_t> price = PriceOf(upgrade);
        if (!price) {
            continue;
        }
        if (gold >= *price && (!savingFor || static_cast<float>(*price) <=
                                                 SIDE_PURCHASE_FRACTION * static_cast<float>(*savingFor))) {
            return upgrade;
        }
        if (!savingFor) {
            savingFor = price;
        }
    }
    return std::nullopt;
}

bool AutoplayBot::PressUpgrade(Upgrade upgrade) {
    const std::optional<Vector2> point = TapPointOf(ControlOf(upgrade).button());
    if (!point) {
        return false;
    }
    Tap(*point);
    return true;
}

} // namespace app

#include "game/economy/ResourceController.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "game/economy/IconCopy.h"
#include "game/flow/GameManager.h"
#include "game/persistence/SaveUtility.h"
#include "game/presentation/CameraManager.h"
#include "game/services/Logger.h"

#include <algorithm>

namespace game {

namespace {
const engine::Color GAIN_COLOR{0, 1, 0, 1};
const engine::Color LOSS_COLOR{1, 0, 0, 1};
const engine::Color COUNTER_COLOR{1, 1, 1, 1};
/// The engine's own slack when it compares a frame's time with a destruction's due time.
constexpr double FLIGHT_END_SLACK = 1e-9;

/// The label among the icon's children (not the icon itself), the one only flying copies show.
engine::Text* IconLabel(const engine::RectTransform& icon) {
    for (const engine::Transform* child : icon.transform().children()) {
        if (auto* label = child->sceneObject().GetComponentInChildren<engine::Text>(true)) {
            return label;
        }
    }
    return nullptr;
}

engine::Vector2 Flat(const engine::Vector3& point) {
    return {point.x, point.y};
}
} // namespace

ResourceController::ResourceController(ResourceType resourceType, engine::Text* countText,
                                       engine::RectTransform* icon)
    : resourceType_(resourceType), resourceCountText_(countText), resourceIcon_(icon) {}

void ResourceController::Awake() {
    saveName_ = "n_" + ResourceTypeName(resourceType_) + "_resc";
    if (engine::RectTransform* icon = resourceIcon_.Get()) {
        if (const auto* image = icon->GetComponent<engine::Image>()) {
            iconSprite_ = image->sprite;
        }
        // The HUD icon itself never shows an amount; its copies inherit the empty label.
        if (engine::Text* label = IconLabel(*icon)) {
            label->SetText("");
        }
    }
    // A missing or unreadable record (the latter logged by SaveUtility) starts the currency at zero.
    if (!SaveUtility::TryLoadFromDisk(saveName_, data_)) {
        data_ = ResourceData{};
    }
    // Written back at once so a fresh install has every currency's file from its first scene.
    SaveUtility::SaveToDisk(data_, saveName_);
    RefreshCounterText();
}

void ResourceController::OnEnable() {
    if (subscribedToLevelChange_) {
        return;
    }
    if (GameManager* gameManager = GameManager::instance.Get()) {
        // Owner-bound: the subscription goes with this component, the event with its scene.
        gameManager->LevelAboutToChangeEvent.Subscribe(this, &ResourceController::OnLevelAboutToChange);
        subscribedToLevelChange_ = true;
    }
}

void ResourceController::Update() {
    if (!flightEnds_.empty() || !endedFlights_.empty()) {
        PoolEndedFlights();
    }
    const float now = engine::Time::time();
    if (!needsSave_ || !(lastSaveTimestamp_ < now)) {
        return;
    }
    // One write per interval however often the count changes; the last change of a burst is written
    // by the first frame after the interval.
    needsSave_ = false;
    lastSaveTimestamp_ = now + SAVE_INTERVAL;
    SaveUtility::SaveToDisk(data_, saveName_);
    ResourceChangedDelayedEvent.Invoke(this);
}

void ResourceController::OnApplicationPause(bool paused) {
    if (!paused || !needsSave_) {
        return;
    }
    needsSave_ = false;
    lastSaveTimestamp_ = engine::Time::time() + SAVE_INTERVAL;
    SaveUtility::SaveToDisk(data_, saveName_);
    ResourceChangedDelayedEvent.Invoke(this);
}

void ResourceController::OnDestroy() {
    // Copies in flight belong to this controller's animation; without it they would hang in the HUD
    // (a payment's copy waits for the flight to hide it).
    // The ones waiting in the pool go too: they lie hidden beside the icon.
    for (const FlyingIcon& record : icons_) {
        if (engine::RectTransform* live = record.copy.Get()) {
            engine::Destroy(&live->sceneObject());
        }
    }
    icons_.clear();
    iconIndex_.clear();
    idleIcons_.clear();
    flightEnds_.clear();
    endedFlights_.clear();
}

void ResourceController::OnLevelAboutToChange() {
    // The scene is about to be replaced, so the counter and listeners are left alone; only the file
    // must be right before the next scene reads it.
    data_.ClearTransient();
    SaveUtility::SaveToDisk(data_, saveName_);
    needsSave_ = false;
}

int32_t ResourceController::GetResource() const {
    return data_.GetTotal();
}

void ResourceController::ModifyResource(int32_t amount) {
    if (amount == 0) {
        return;
    }
    if (amount > 0) {
        data_.AddTransient(amount);
    } else {
        // A payment the total does not cover leaves the counts as they are; listeners still hear of
        // the attempt, as they always have.
        data_.TrySpend(-amount);
    }
    RefreshCounterText();
    needsSave_ = true;
    ResourceChangedEvent.Invoke(this);
}

void ResourceController::AddResource(int32_t amount) {
    ModifyResource(amount);
    FlashCounter(amount > 0 ? GAIN_COLOR : LOSS_COLOR);
}

void ResourceController::AddPersistentResource(int32_t amount) {
    data_.AddPersistent(amount);
    RefreshCounterText();
    needsSave_ = true;
    ResourceChangedEvent.Invoke(this);
}

bool ResourceController::TrySpendResource(int32_t amount) {
    if (!data_.CanSpend(amount)) {
        return false;
    }
    ModifyResource(-amount);
    FlashCounter(LOSS_COLOR);
    return true;
}

void ResourceController::SaveCurrency() {
    needsSave_ = true;
}

void ResourceController::RefreshCounterText() {
    if (engine::Text* text = resourceCountText_.Get()) {
        text->SetText(std::to_string(data_.GetTotal()));
    }
}

void ResourceController::FlashCounter(const engine::Color& flashColor) {
    namespace Tween = engine::Tween;
    // The exchange station pays many times a second: a new flash replaces the running one rather
    // than fighting it, and starts from the flash colour at once. Only the flash tweens the counter and
    // its icon, so it stops its own by their handles: stopping every tween of a target searches all the
    // live ones, hundreds while a burst of icons flies.
    if (engine::Text* text = resourceCountText_.Get()) {
        flashTint_.Kill();
        text->SetColor(flashColor);
        flashTint_ = Tween::Tint(*text, COUNTER_COLOR, FLASH_SECONDS);
    }
    if (engine::RectTransform* icon = resourceIcon_.Get()) {
        flashScale_.Kill();
        icon->transform().SetLocalScale({1, 1, 1});
        engine::Ref<engine::RectTransform> iconRef(icon);
        engine::Ref<ResourceController> self(this);
        flashScale_ = Tween::Scale(*icon, FLASH_ICON_SCALE, 0.05f)
                          .SetEase(engine::Ease::OutCubic)
                          .OnComplete([self, iconRef] {
                              if (engine::RectTransform* pulsed = iconRef.Get()) {
                                  const engine::TweenHandle back =
                                      Tween::Scale(*pulsed, 1.0f, 0.2f).SetEase(engine::Ease::OutBack, 2);
                                  if (ResourceController* controller = self.Get()) {
                                      controller->flashScale_ = back;
                                  }
                              }
                          });
    }
}

// --- Flying icons ---

std::vector<engine::RectTransform*> ResourceController::FlyingIcons() const {
    const double now = engine::Time::timeAsDouble();
    std::vector<const FlyingIcon*> flying;
    for (const FlyingIcon& record : icons_) {
        const engine::RectTransform* icon = record.copy.Get();
        if (icon != nullptr && record.flying && now + FLIGHT_END_SLACK < record.endsAt &&
            !icon->sceneObject().IsDestroyRequested()) {
            flying.push_back(&record);
        }
    }
    std::sort(flying.begin(), flying.end(),
              [](const FlyingIcon* a, const FlyingIcon* b) { return a->flight < b->flight; });
    std::vector<engine::RectTransform*> live;
    live.reserve(flying.size());
    for (const FlyingIcon* record : flying) {
        live.push_back(record->copy.Get());
    }
    return live;
}

ResourceController::FlyingIcon* ResourceController::FindFlight(const engine::RectTransform& copy) {
    const auto found = iconIndex_.find(&copy);
    if (found == iconIndex_.end()) {
        return nullptr;
    }
    FlyingIcon& record = icons_[found->second];
    return record.flying && record.copy.Get() == &copy ? &record : nullptr;
}

namespace {
/// Orders a heap of flight ends soonest first.
template <class End> bool EndsLater(const End& a, const End& b) {
    return a.at > b.at;
}
} // namespace

void ResourceController::EndFlight(engine::RectTransform& copy, float delaySeconds) {
    FlyingIcon* record = FindFlight(copy);
    if (record == nullptr) {
        engine::Destroy(&copy.sceneObject(), delaySeconds);
        return;
    }
    record->endsAt = engine::Time::timeAsDouble() + std::max(0.0f, delaySeconds);
    const FlightEnd end{record->endsAt, engine::Time::frameCount(),
                        static_cast<size_t>(record - icons_.data()), record->flight};
    if (delaySeconds <= 0) {
        // As a destruction asked for now: the copy stays until this frame is over.
        endedFlights_.push_back(end);
        return;
    }
    flightEnds_.push_back(end);
    std::push_heap(flightEnds_.begin(), flightEnds_.end(), EndsLater<FlightEnd>);
}

void ResourceController::PoolEndedFlights() {
    const double now = engine::Time::timeAsDouble();
    const int64_t frame = engine::Time::frameCount();
    // A flight due in this frame keeps its copy where it is until the frame is over, as a copy destroyed
    // at that time would stay until the frame's end: it is pooled on a later frame.
    while (!flightEnds_.empty() && !(now + FLIGHT_END_SLACK < flightEnds_.front().at)) {
        std::pop_heap(flightEnds_.begin(), flightEnds_.end(), EndsLater<FlightEnd>);
        flightEnds_.back().seenInFrame = frame;
        endedFlights_.push_back(flightEnds_.back());
        flightEnds_.pop_back();
    }
    std::erase_if(endedFlights_, [&](const FlightEnd& end) {
        if (end.seenInFrame >= frame) {
            return false;
        }
        FlyingIcon& record = icons_[end.icon];
        if (!record.flying || record.flight != end.flight) {
            return true;
        }
        record.flying = false;
        // What a destroyed copy's tweens would do: stop without completing.
        record.pop.Kill();
        record.move.Kill();
        record.shrink.Kill();
        if (engine::RectTransform* copy = record.copy.Get()) {
            // It waits hidden where it is; an inactive object costs the interface walks one test.
            copy->sceneObject().SetActive(false);
            idleIcons_.push_back(end.icon);
        }
        return true;
    });
}

engine::RectTransform* ResourceController::TakeIconCopy(engine::RectTransform& icon) {
    if (icon.sceneObject().IsDestroyRequested()) {
        return nullptr;
    }
    PoolEndedFlights();
    while (!idleIcons_.empty()) {
        FlyingIcon& record = icons_[idleIcons_.back()];
        idleIcons_.pop_back();
        engine::RectTransform* copy = record.copy.Get();
        if (copy == nullptr) {
            continue;
        }
        if (!RefreshInterfaceCopy(icon, *copy)) {
            // The icon changed its shape since; a new copy follows it.
            iconIndex_.erase(copy);
            record.copy = nullptr;
            engine::Destroy(&copy->sceneObject());
            continue;
        }
        // Where a new copy goes: last under the icon's parent, drawn above the siblings there.
        if (copy->transform().parent() != icon.transform().parent()) {
            copy->transform().SetParent(icon.transform().parent(), false);
        } else {
            copy->transform().SetAsLastSibling();
        }
        return copy;
    }
    engine::RectTransform* copy = CopyInterfaceElement(icon);
    if (copy != nullptr) {
        // A copy destroyed with its scene may have left its address to this one.
        const auto [at, added] = iconIndex_.try_emplace(copy, icons_.size());
        if (added) {
            icons_.emplace_back();
        }
        icons_[at->second] = FlyingIcon{};
        icons_[at->second].copy = engine::Ref<engine::RectTransform>(copy);
    }
    return copy;
}

engine::RectTransform* ResourceController::MakeFlyingIcon(float targetScale, std::optional<int32_t> label) {
    engine::RectTransform* icon = resourceIcon_.Get();
    if (icon == nullptr) {
        return nullptr;
    }
    engine::RectTransform* copy = TakeIconCopy(*icon);
    if (copy == nullptr) {
        return nullptr;
    }
    FlyingIcon& record = icons_[iconIndex_.at(copy)];
    record.flying = true;
    record.flight = nextFlight_++;
    record.endsAt = std::numeric_limits<double>::infinity();
    copy->sceneObject().SetActive(true);
    if (label) {
        if (engine::Text* text = IconLabel(*copy)) {
            if (*label > 0) {
                text->SetText("+" + std::to_string(*label));
                text->SetColor(GAIN_COLOR);
            } else if (*label < 0) {
                text->SetText(std::to_string(*label));
                text->SetColor(LOSS_COLOR);
            } else {
                text->SetText("");
            }
        }
    }
    copy->transform().SetLocalScale({0, 0, 0});
    record.pop = engine::Tween::Scale(*copy, targetScale, ICON_POP_SECONDS);
    record.move = {};
    record.shrink = {};
    return copy;
}

void ResourceController::Arrive(int32_t amount, const std::function<void()>& callback) {
    ModifyResource(amount);
    FlashCounter(GAIN_COLOR);
    if (callback) {
        callback();
    }
}

void ResourceController::Collect(engine::RectTransform& copy, int32_t amount,
                                 std::function<void()> callback) {
    namespace Tween = engine::Tween;
    const float delay = engine::Random::Range(COLLECT_MIN_DELAY, COLLECT_MAX_DELAY);
    // The copy shares the icon's parent and anchors, so the icon's anchored position is the counter.
    const engine::Vector2 home =
        resourceIcon_.Get() != nullptr ? resourceIcon_->anchoredPosition() : copy.anchoredPosition();
    engine::Ref<ResourceController> self(this);
    // The move is linked to the copy: a copy destroyed on the way (its scene unloaded) never arrives, and
    // a controller gone by then credits nothing, so currency in flight is lost rather than doubled.
    const engine::TweenHandle move = Tween::AnchorMove(copy, home, COLLECT_MOVE_SECONDS)
                                         .SetDelay(delay)
                                         .SetEase(engine::Ease::OutCubic)
                                         .OnComplete([self, amount, callback = std::move(callback)] {
                                             if (ResourceController* controller = self.Get()) {
                                                 controller->Arrive(amount, callback);
                                             }
                                         });
    const engine::TweenHandle shrink =
        Tween::Scale(copy, 0.0f, COLLECT_SHRINK_SECONDS).SetDelay(COLLECT_SHRINK_AFTER);
    if (FlyingIcon* flight = FindFlight(copy)) {
        flight->move = move;
        flight->shrink = shrink;
    }
    EndFlight(copy, COLLECT_LIFETIME);
}

void ResourceController::AddScatteredResource(int32_t amount, const engine::Vector3& worldPos,
                                              int32_t iconCount, float scatterScale,
                                              std::function<void()> callback) {
    if (iconCount <= 0) {
        return;
    }
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr || resourceIcon_.Get() == nullptr) {
        // Nothing to fly through; the player still gets what was earned.
        NamedLogger("ResourceController")
            .LogWarning("no camera or icon for flying " + ResourceTypeName(resourceType_) +
                        "; credited at once");
        Arrive(amount, callback);
        return;
    }
    const engine::Vector2 origin = Flat(camera->WorldToScreenPoint(worldPos));
    const auto screenWidth = static_cast<float>(engine::Screen::width());
    engine::Ref<ResourceController> self(this);
    // The copies of a burst are alike until their tweens first step: made from the icon in the same
    // frame, under the same parent. Where the first one goes on the screen, so does every other.
    // So every copy starts at the same anchored position, found once.
    std::optional<engine::Vector2> start;
    std::optional<ScreenPlacement> atOrigin;
    for (int32_t i = 0; i < iconCount; ++i) {
        engine::RectTransform* copy = MakeFlyingIcon(BURST_ICON_SCALE, std::nullopt);
        if (copy == nullptr) {
            continue;
        }
        if (!start) {
            start = ScreenPlacement(*copy).AnchoredPositionAt(origin);
        }
        copy->SetAnchoredPosition(*start);
        if (!atOrigin) {
            atOrigin.emplace(*copy);
        }
        const float angle = engine::Random::Range(0.0f, 360.0f);
        const engine::Vector3 direction =
            engine::Quaternion::AngleAxis(angle, engine::Vector3::Forward()) * engine::Vector3::Up();
        const float distance =
            engine::Random::Range(BURST_MIN_DISTANCE, BURST_MAX_DISTANCE) * screenWidth * scatterScale;
        const float seconds =
            BURST_SECONDS + engine::Random::Range(-BURST_SECONDS_SPREAD, BURST_SECONDS_SPREAD);
        const engine::Vector2 burstEnd = atOrigin->AnchoredPositionAt(origin + Flat(direction) * distance);
        // Only the last icon carries the amount, so the whole burst credits exactly once.
        const bool last = i == iconCount - 1;
        engine::Ref<engine::RectTransform> copyRef(copy);
        const engine::TweenHandle move =
            engine::Tween::AnchorMove(*copy, burstEnd, seconds)
                .SetEase(engine::Ease::OutBack)
                .OnComplete([self, copyRef, amount = last ? amount : 0,
                             callback = last ? callback : std::function<void()>{}] {
                    ResourceController* controller = self.Get();
                    engine::RectTransform* flying = copyRef.Get();
                    if (controller != nullptr && flying != nullptr) {
                        controller->Collect(*flying, amount, callback);
                    }
                });
        FindFlight(*copy)->move = move;
    }
}

void ResourceController::AddResource(int32_t amount, const engine::Vector3& worldPos, bool showAmount,
                                     std::function<void()> callback) {
    const engine::Camera* camera = CameraManager::GetMainCamera();
    engine::RectTransform* copy =
        camera != nullptr
            ? MakeFlyingIcon(SINGLE_ICON_SCALE, showAmount ? std::optional(amount) : std::nullopt)
            : nullptr;
    if (copy == nullptr) {
        NamedLogger("ResourceController")
            .LogWarning("no camera or icon for flying " + ResourceTypeName(resourceType_) +
                        "; credited at once");
        Arrive(amount, callback);
        return;
    }
    copy->SetAnchoredPosition(AnchoredPositionAt(*copy, Flat(camera->WorldToScreenPoint(worldPos))));
    Collect(*copy, amount, std::move(callback));
}

bool ResourceController::TrySpendResource(int32_t amount, engine::Transform* spendTarget,
                                          std::function<void(engine::Transform*)> callback, bool showAmount) {
    if (!TrySpendResource(amount)) {
        return false;
    }
    engine::RectTransform* copy =
        spendTarget != nullptr && sceneObject().activeInHierarchy()
            ? MakeFlyingIcon(SINGLE_ICON_SCALE, showAmount ? std::optional(-amount) : std::nullopt)
            : nullptr;
    if (copy == nullptr) {
        // Paid either way; without a copy to fly the payment arrives at once.
        if (callback) {
            callback(spendTarget);
        }
        return true;
    }
    FindFlight(*copy)->shrink =
        engine::Tween::Scale(*copy, 0.0f, PAYOUT_SHRINK_SECONDS).SetDelay(PAYOUT_SHRINK_AFTER);
    StartRoutine(PayOutFlight(engine::Ref<engine::RectTransform>(copy),
                              engine::Ref<engine::Transform>(spendTarget), std::move(callback)));
    return true;
}

engine::Routine ResourceController::PayOutFlight(engine::Ref<engine::RectTransform> copy,
                                                 engine::Ref<engine::Transform> target,
                                                 std::function<void(engine::Transform*)> callback) {
    co_await engine::WaitSeconds(PAYOUT_WAIT);
    if (!copy || !target) {
        if (copy) {
            EndFlight(*copy, 0);
        }
        co_return;
    }
    const engine::Vector2 start =
        resourceIcon_.Get() != nullptr ? resourceIcon_->LocalToScreen({0, 0}) : copy->LocalToScreen({0, 0});
    // The target's point is read again every frame, so a moving target (a button sliding in, a car) is
    // caught; the squared parameter makes the copy leave slowly and speed up towards it.
    float elapsed = 0;
    while (elapsed < PAYOUT_SECONDS) {
        if (!copy || !target) {
            // The target went away: there is nothing to arrive at, and no one to call back about it.
            if (copy) {
                EndFlight(*copy, 0);
            }
            co_return;
        }
        const float t = std::clamp(elapsed / PAYOUT_SECONDS, 0.0f, 1.0f);
        const engine::Vector2 end = ScreenPointOf(*target, CameraManager::GetMainCamera());
        copy->SetAnchoredPosition(AnchoredPositionAt(*copy, engine::Vector2::Lerp(start, end, t * t)));
        co_await engine::WaitFrames(1);
        elapsed += engine::Time::deltaTime();
    }
    if (!copy || !target) {
        if (copy) {
            EndFlight(*copy, 0);
        }
        co_return;
    }
    copy->SetAnchoredPosition(
        AnchoredPositionAt(*copy, ScreenPointOf(*target, CameraManager::GetMainCamera())));
    co_await engine::WaitFrames(1);
    if (copy) {
        copy->sceneObject().SetActive(false);
        EndFlight(*copy, PAYOUT_DESTROY_DELAY);
    }
    if (target && callback) {
        callback(target.Get());
    }
}

} // namespace game

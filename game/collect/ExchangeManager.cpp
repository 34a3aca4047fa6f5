/*
 * Turns the pile a stopped car carries into gold and places the station beside the road. Update
 * watches the distance between the car's front and the stop point; a qualifying stop starts
 * UnloadStack, which moves the pieces to the station's own stack, pays for them at once, and only
 * then runs the pulse, particles, coin sounds and sinking pile. FinishUnloading ends that show.
 * isActive is false while it runs, which keeps Update from starting another, and isCarStopFlag
 * limits one stay at the stop to one unload. Separately, each generated path makes OnPathGenerated
 * slide the station to a road cell.
 */
#include "game/collect/ExchangeManager.h"

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/StackController.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/StatManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/popups/PiggyBankPopUp.h"
#include "game/presentation/AudioManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadElement.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <fmt/format.h>

namespace game {

using engine::Vector3;
using Sound = AudioManager::SoundEffectType;

namespace {

const NamedLogger LOG("ExchangeManager");

/// Frame times are sums of frame steps, so a due time may be missed by rounding alone.
constexpr double TIME_EPSILON = 1e-6;

/// Resumes on the first frame whose game time has reached `dueTime`. The show's waits are measured from
/// fixed points rather than chained, so that each wait's rounding up to a frame does not add up.
engine::detail::WaitAwaiter WaitUntilGameTime(double dueTime) {
    // The tolerance lets a frame that lands a hair early count: with a due time of 1.5, a clock at
    // 1.4999995 already passes instead of costing one more frame.
    return engine::WaitUntil([dueTime] { return engine::Time::timeAsDouble() + TIME_EPSILON >= dueTime; });
}

void PlaySound(Sound sound) {
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->PlaySound(sound, false);
    }
}

} // namespace

void ExchangeManager::Awake() {
    SingletonComponent<ExchangeManager>::Awake();
    if (IsStray()) {
        return;
    }
    stackController_ = sceneObject().GetComponentInChildren<StackController>(true);
    if (stackController_ == nullptr) {
        LOG.LogError("the station has no StackController: it cannot take the car's pile");
    }
    if (engine::ParticleSystem* system = pc.Get()) {
        // Gathered once here so that UpdateParticleEffectDuration can set every system's duration
        // without searching the hierarchy at each unload.
        for (engine::ParticleSystem* each :
             system->sceneObject().GetComponentsInChildren<engine::ParticleSystem>(true)) {
            particles_.emplace_back(each);
        }
    }
}

void ExchangeManager::Start() {
    TakeCar();
    if (PathManager* path = PathManager::instance.Get()) {
        path->NewPathGeneratedEvent.Subscribe(this, &ExchangeManager::OnPathGenerated);
        // A path generated before this subscription raised its event unheard, so a path that is
        // already valid is handled directly.
        if (path->PathIsValid()) {
            OnPathGenerated();
        }
    }
}

// Finds the car's pile once and keeps it. Update calls this again each frame until it succeeds, so
// a car that appears after Start is still picked up.
bool ExchangeManager::TakeCar() {
    if (collectableHandler_ != nullptr) {
        return true;
    }
    if (const CarController* car = CarController::instance.Get()) {
        collectableHandler_ = car->sceneObject().GetComponentInChildren<CollectableHandler>(true);
    }
    return collectableHandler_ != nullptr;
}

// --- The stop check ---

void ExchangeManager::Update() {
    // An empty pile also returns here, before the distance check, so isCarStopFlag is cleared only
    // when a car with pieces aboard is out of range.
    if (!isActive || !TakeCar() || collectableHandler_->GetStackElementCount() == 0) {
        return;
    }
    const CarController* car = CarController::instance.Get();
    const engine::Transform* front = car != nullptr ? car->GetEnginePos() : nullptr;
    const engine::Transform* stop = carStopPos.Get();
    if (front == nullptr || stop == nullptr) {
        return;
    }
    if (Vector3::Distance(stop->position(), front->position()) < CAR_STOP_DISTANCE) {
        // Being in range is not enough: the car must also stand still, so driving past the station
        // unloads nothing.
        if (!car->GetIsMoving() && !isCarStopFlag) {
            CollectStackObject();
        }
    } else {
        isCarStopFlag = false;
    }
}

// --- Unloading ---

void ExchangeManager::CollectStackObject() {
    StartRoutine(UnloadStack());
    PlaySound(Sound::CollectableDrop);
}

engine::Routine ExchangeManager::UnloadStack() {
    StackController* stack = stackController();
    CollectableHandler* handler = collectableHandler();
    if (stack == nullptr || handler == nullptr) {
        co_return;
    }
    isActive = false;
    isCarStopFlag = true;
    const double stopTime = engine::Time::timeAsDouble();
    // Read before RemoveStackElements empties the car's pile; FinishUnloading later uses it as the
    // number of pieces to take off the station.
    const int32_t total = handler->GetStackElementCount();

    const engine::Transform* carHolder = handler->GetStackHolder();
    stack->AddElements(handler->GetStackList(),
                       carHolder != nullptr ? carHolder->position() : transform().position());
    handler->RemoveStackElements();

    int32_t value = 0;
    for (const engine::Ref<CollectableController>& piece : stack->stacklist) {
        if (piece != nullptr) {
            value += piece->price;
        }
    }
    // Paid before the first wait, so the gold does not depend on the show running to its end.
    Pay(value);

    co_await WaitUntilGameTime(stopTime + UNLOAD_SHOW_DELAY);
    StartRoutine(PlayCoinSfx());

    if (engine::Transform* top = topMesh.Get()) {
        // Loops without end, so it stops only when FinishUnloading kills it.
        shakeTween_ = engine::Tween::Scale(*top, PULSE_MAX_SCALE, PULSE_HALF_CYCLE_SECONDS)
                          .From(PULSE_MIN_SCALE)
                          .SetEase(engine::Ease::InOutCubic)
                          .SetLoops(-1, engine::LoopType::Yoyo);
    }

    // A third of the pile's height sets both depth and time: a height of 6 sinks 2 units in 0.4
    // seconds, and from a height of 15 the time stays at 1 second.
    const float sinkDepth = stack->GetStackHeight() / 3.0f;
    const float duration = engine::Mathf::Clamp(sinkDepth / 5.0f, 0.0f, 1.0f);
    if (engine::ParticleSystem* system = pc.Get()) {
        if (system->isPlaying()) {
            system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        }
        UpdateParticleEffectDuration(duration);
        system->Play();
    }

    engine::Transform* pit = stack->holder.Get();
    // With no holder there is no tween to call FinishUnloading, and isActive would stay false, so
    // it is called directly.
    if (pit == nullptr) {
        FinishUnloading(total);
        co_return;
    }
    // The pile sinks by its own depth below where it rests, so a holder resting above the pit floor does
    // not jump before it sinks.
    const float restY = stack->initialStackPos.y;
    sinkTween_ =
        engine::Tween::LocalMoveY(*pit, restY - sinkDepth, duration).From(restY).OnComplete([this, total] {
            FinishUnloading(total);
        });
}

int32_t ExchangeManager::Pay(int32_t value) {
    const StatManager* stats = StatManager::instance.Get();
    const float income = stats != nullptr ? stats->GetStat(static_cast<float>(value), StatType::IncomeStat)
                                          : static_cast<float>(value);
    // The cast drops the fraction: an income of 12.7 pays 12. The event, the gold resource and the
    // piggy bank all get this same whole number.
    const auto gold = static_cast<int32_t>(income);

    AddedResourceAmountEvent.Invoke(gold);
    if (ResourceManager* resources = ResourceManager::instance.Get()) {
        if (ResourceController* goldResource = resources->GetResource(ResourceType::Gold)) {
            goldResource->AddResource(gold);
            // The amount is 0 because the line above already added the gold; this call concerns
            // the icons. 4 gold gives 4 / 10 = 0, raised to 1 icon, and 250 asks for 25, capped at
            // MAX_GOLD_ICONS.
            goldResource->AddScatteredResource(0, transform().position(),
                                               std::clamp(gold / 10, 1, MAX_GOLD_ICONS), GOLD_SCATTER_SCALE);
        }
    }
    if (PiggyBankPopUp* bank = PiggyBankPopUp::instance.Get()) {
        bank->AddGoldPiggyBank(gold);
    }
    return gold;
}

void ExchangeManager::FinishUnloading(int32_t total) {
    if (StackController* stack = stackController()) {
        // Stops early if the stack runs out before `total` pieces have been removed.
        for (int32_t i = 0; i < total; ++i) {
            CollectableController* piece = stack->RemoveElement();
            if (piece == nullptr) {
                break;
            }
            piece->DestroyCollectable();
        }
        if (engine::Transform* pit = stack->holder.Get()) {
            pit->SetLocalPosition(stack->initialStackPos);
        }
    }
    isActive = true;
    // The pulse can be killed at any point of its cycle, so the scale is put back to one
    // afterwards.
    shakeTween_.Kill();
    if (engine::Transform* top = topMesh.Get()) {
        top->SetLocalScale(Vector3::One());
    }
}

void ExchangeManager::UpdateParticleEffectDuration(float duration) {
    for (const engine::Ref<engine::ParticleSystem>& system : particles_) {
        if (system != nullptr) {
            system->main.duration = duration;
        }
    }
}

engine::Routine ExchangeManager::PlayCoinSfx() {
    const double start = engine::Time::timeAsDouble();
    co_await WaitUntilGameTime(start + COIN_SFX_DELAY);
    for (int32_t i = 0; i < coinSfxCount; ++i) {
        PlaySound(Sound::Coin);
        // Measured from `start`, so coin i is due at COIN_SFX_DELAY + i * COIN_SFX_INTERVAL and a
        // late frame does not delay the coins after it.
        co_await WaitUntilGameTime(start + COIN_SFX_DELAY + COIN_SFX_INTERVAL * (i + 1));
    }
}

// --- Placing ---

void ExchangeManager::OnPathGenerated() {
    const GridManager* grid = GridManager::instance.Get();
    if (grid == nullptr) {
        LOG.LogWarning("no GridManager: the station stays where it is");
        return;
    }
    // Missing cells are skipped, so the walk goes as far as the grid could reach from the centre.
    const int32_t reach = std::max(grid->totalGridSize(), 1);
    // Walks down column 0 from just below the centre and takes the first road cell: with roads at
    // y = -3 and y = -4, the station goes to -3.
    for (int32_t y = -1; y >= -reach; --y) {
        const engine::Vector2Int cellPos{0, y};
        const GridCell* cell = grid->GetCell(cellPos);
        if (cell == nullptr || dynamic_cast<RoadElement*>(cell->GetCellElement()) == nullptr) {
            continue;
        }
        // A new path may arrive while the station is still sliding; the old move is ended so that
        // two tweens do not pull it to different places.
        placeTween_.Kill();
        placeTween_ =
            engine::Tween::Move(transform(), grid->GetWorldPos(cellPos) + Vector3::Forward() * ROAD_OFFSET,
                                PLACE_SECONDS)
                .SetEase(engine::Ease::OutBack);
        return;
    }
    LOG.LogWarning("no road cell below the map centre: the station stays where it is");
}

} // namespace game

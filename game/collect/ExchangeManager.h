#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <vector>

namespace engine {
class ParticleSystem;
class Transform;
} // namespace engine

namespace game {

class CollectableHandler;
class StackController;

/// The exchange station: when the player stops the car with its front near the stop point and pieces on
/// its pile, the station takes the whole pile onto its own, pays the pieces' gold through the income stat
/// at once, and plays its unloading show (coin sounds, a pulsing top, particles, the pile sinking into the
/// pit) before the pieces go back to their pool and the station is ready again. It moves beside the first
/// road cell below the map centre whenever a new path is generated.
class ExchangeManager : public SingletonComponent<ExchangeManager> {
public:
    /// The car's front must stand closer than this to the stop point to unload, and go this far away
    /// before the next stop counts.
    static constexpr float CAR_STOP_DISTANCE = 1.2f;
    /// Seconds from the stop to the start of the coin sounds' routine, and from there to the first sound.
    static constexpr float UNLOAD_SHOW_DELAY = 0.35f;
    static constexpr float COIN_SFX_DELAY = 0.15f;
    /// Seconds between two coin sounds.
    static constexpr float COIN_SFX_INTERVAL = 0.1f;
    /// The top pulses between these scales, this many seconds per half cycle.
    static constexpr float PULSE_MIN_SCALE = 0.95f;
    static constexpr float PULSE_MAX_SCALE = 1.05f;
    static constexpr float PULSE_HALF_CYCLE_SECONDS = 0.1f;
    /// The station stands this far along world forward from its road cell, reached in this many seconds.
    static constexpr float ROAD_OFFSET = 2.0f;
    static constexpr float PLACE_SECONDS = 0.25f;
    /// Most icons the fly-in of one payment shows.
    static constexpr int32_t MAX_GOLD_ICONS = 10;
    static constexpr float GOLD_SCATTER_SCALE = 0.6f;

    /// Raised on every payment with the gold paid.
    engine::Event<int32_t> AddedResourceAmountEvent;

    // --- Designer values ---

    /// Coin sounds per unloading.
    int32_t coinSfxCount = 5;
    /// The point the car's front must reach.
    engine::Ref<engine::Transform> carStopPos;
    /// Not used by the logic.
    engine::Ref<engine::Transform> mesh;
    /// The unloading particles (with every system under it).
    engine::Ref<engine::ParticleSystem> pc;
    /// The part that pulses while unloading.
    engine::Ref<engine::Transform> topMesh;

    // --- Run-time state ---

    /// The station accepts a pile (false during an unloading).
    bool isActive = true;
    /// This stop has been served; cleared once the car's front is CAR_STOP_DISTANCE or more away.
    bool isCarStopFlag = false;

    /// The stop point.
    engine::Transform* CarStopPos() const { return carStopPos.Get(); }
    /// The station's own pile; null when it has none.
    StackController* stackController() const { return stackController_.Get(); }
    /// The car's pile handler, taken when starting.
    CollectableHandler* collectableHandler() const { return collectableHandler_.Get(); }
    /// The pulse of the top (inactive when not unloading).
    const engine::TweenHandle& shakeTween() const { return shakeTween_; }

    // --- Unloading ---

    /// Starts the unloading routine and plays CollectableDrop.
    void CollectStackObject();
    /// Sets the main duration of every unloading particle system.
    void UpdateParticleEffectDuration(float duration);
    /// Routine: COIN_SFX_DELAY after it starts, coinSfxCount coin sounds COIN_SFX_INTERVAL apart.
    engine::Routine PlayCoinSfx();

    // --- Placing ---

    /// Handler of the path's rebuild: moves the station beside the first road cell straight down from the
    /// map centre (0, -1), (0, -2)...; with no road there it stays, with a warning.
    void OnPathGenerated();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    /// The stop, the take-over, the payment and the show, until the pit has swallowed the pile.
    engine::Routine UnloadStack();
    /// Pays `value` through the income stat; returns the gold paid.
    int32_t Pay(int32_t value);
    /// Ends the show: the pile's pieces go back to their pool and the station is ready.
    void FinishUnloading(int32_t total);
    bool TakeCar();

    engine::Ref<StackController> stackController_;
    engine::Ref<CollectableHandler> collectableHandler_;
    std::vector<engine::Ref<engine::ParticleSystem>> particles_;
    engine::TweenHandle shakeTween_;
    engine::TweenHandle sinkTween_;
    engine::TweenHandle placeTween_;
};

} // namespace game

#pragma once

#include "engine/events/Event.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"
#include "sdk/services/ServicesCore.h"

#include <memory>

namespace game {

/// Starts the online-services core once, in the "production" environment or, with `debugMode`, the
/// "sandbox" one, and tells whether that worked. Lives in the entry scene and is kept across scene loads.
class GameServicesManager : public SingletonComponent<GameServicesManager> {
public:
    using InitializationDelegate = void(bool isSuccess);

    /// Raised once, when the start has finished, with whether it succeeded.
    engine::Event<bool> InitializationCompletedEvent;
    /// Designer-set: start in the "sandbox" environment instead of "production".
    bool debugMode = false;
    /// True once the core has started successfully.
    bool initialized = false;

    /// The environment the core was started in; empty before the start.
    const std::string& environment() const { return environment_; }

protected:
    /// Registers the manager; unless it is a duplicate, keeps it across scene loads.
    void Awake() override;
    /// Starts the core (a duplicate reports itself instead).
    void Start() override;
    /// Until the start has finished: checks it, then reports the outcome once.
    void Update() override;

private:
    NamedLogger logger{"GameServicesManager"};
    std::shared_ptr<sdk::ServicesTask> startTask_;
    std::string environment_;
};

} // namespace game

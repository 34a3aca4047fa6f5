#pragma once

#include "engine/events/Event.h"

#include <functional>

namespace engine {
class Object;
}

namespace game {

/// What a popup tells the components on its content: that it has been shown or hidden. Handlers are
/// bound to an owner, so a listener's subscription ends with it.
class IPopupEventSignaller {
public:
    using Handler = std::function<void()>;

    virtual ~IPopupEventSignaller() = default;

    virtual engine::SubscriptionId AddPopupShownHandler(const engine::Object* owner, Handler handler) = 0;
    virtual void RemovePopupShownHandler(engine::SubscriptionId id) = 0;
    virtual engine::SubscriptionId AddPopupHiddenHandler(const engine::Object* owner, Handler handler) = 0;
    virtual void RemovePopupHiddenHandler(engine::SubscriptionId id) = 0;
};

} // namespace game

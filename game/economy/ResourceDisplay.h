#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceType.h"

namespace game {

/// An extra counter of one currency placed anywhere in the interface: it writes the total of the
/// scene's controller of its type, as a plain decimal integer, when first enabled and on every change.
/// The base of CoinDisplay and TicketDisplay.
class ResourceDisplay : public engine::Component {
public:
    /// Designer value: the label the total is written into.
    engine::Ref<engine::Text> coinText;

    /// The currency shown.
    ResourceType resourceType() const { return resourceType_; }
    /// The controller it listens to; null before it found one.
    ResourceController* source() const { return source_.Get(); }

protected:
    ResourceDisplay(ResourceType resourceType, engine::Text* text)
        : coinText(text), resourceType_(resourceType) {}

    void OnEnable() override;
    void Start() override;

private:
    /// Subscribes to the scene's controller once one is registered; true when listening.
    bool TrySubscribe();
    void Show(ResourceController* controller);

    ResourceType resourceType_;
    engine::Ref<ResourceController> source_;
};

} // namespace game

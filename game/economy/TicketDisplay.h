#pragma once

#include "game/economy/ResourceDisplay.h"

namespace game {

/// An extra counter showing the Ticket total (see ResourceDisplay).
class TicketDisplay : public ResourceDisplay {
public:
    /// A display writing the Ticket total into text (the designer's coinText; may be set later).
    explicit TicketDisplay(engine::Text* text = nullptr) : ResourceDisplay(ResourceType::Ticket, text) {}
};

} // namespace game

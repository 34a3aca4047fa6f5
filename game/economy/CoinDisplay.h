#pragma once

#include "game/economy/ResourceDisplay.h"

namespace game {

/// An extra counter showing the Gold total (see ResourceDisplay).
class CoinDisplay : public ResourceDisplay {
public:
    /// A display writing the Gold total into text (the designer's coinText; may be set later).
    explicit CoinDisplay(engine::Text* text = nullptr) : ResourceDisplay(ResourceType::Gold, text) {}
};

} // namespace game

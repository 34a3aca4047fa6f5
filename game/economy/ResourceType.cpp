#include "game/economy/ResourceType.h"

namespace game {

std::string ResourceTypeName(ResourceType type) {
    switch (type) {
    case ResourceType::Gold:
        return "Gold";
    case ResourceType::Diamond:
        return "Diamond";
    case ResourceType::Money:
        return "Money";
    case ResourceType::Ticket:
        return "Ticket";
    }
    // A value read from data may be out of range; keep its save name distinct instead of colliding.
    return std::to_string(static_cast<int32_t>(type));
}

} // namespace game

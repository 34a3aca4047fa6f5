#pragma once

#include <cstdint>
#include <string>

namespace game {

/// The currencies; the values are stable (they name save files and may be stored).
enum class ResourceType : int32_t {
    Gold = 0,
    Diamond = 1,
    Money = 2,
    Ticket = 3,
};

/// The member name of type ("Gold", "Ticket", ...); the number as text for a value outside the enum.
std::string ResourceTypeName(ResourceType type);

} // namespace game

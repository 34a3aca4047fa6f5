#pragma once

#include <string>
#include <string_view>

namespace game {

/// Helpers for event names built from free text.
struct AnalyticsStringExtensions {
    /// text without white space, dots and colons, its hyphens turned into underscores: safe as one part of
    /// a colon-separated event name.
    static std::string SanitizeForEvent(std::string_view text);
};

} // namespace game

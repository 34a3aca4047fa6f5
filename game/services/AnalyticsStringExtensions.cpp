/*
 * Cleans free text in a single pass over its characters: "A-1: x.y" becomes "A_1xy".
 */
#include "game/services/AnalyticsStringExtensions.h"

#include <cctype>

namespace game {

std::string AnalyticsStringExtensions::SanitizeForEvent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // The cast matters because isspace is undefined for negative char values.
        if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == '.' || c == ':') {
            continue;
        }
        out += c == '-' ? '_' : c;
    }
    return out;
}

} // namespace game

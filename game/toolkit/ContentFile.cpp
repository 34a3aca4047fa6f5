/*
 * Turns failures to read or parse content into faults that say the built-in values take over.
 */
#include "game/toolkit/ContentFile.h"

#include <fmt/format.h>

namespace game {

engine::JsonFault UnreadableContentFault(const std::string& path, const std::exception& error) {
    return {path, "", fmt::format("{}; the built-in values are used", error.what())};
}

std::optional<nlohmann::ordered_json> ParseContentText(std::string_view text, engine::JsonFaults& faults) {
    try {
        return engine::ParseJsonText(text, engine::JsonLimits{});
    } catch (const engine::JsonError& error) {
        faults.Add("", fmt::format("{}; the built-in values are used", error.what()));
        return std::nullopt;
    }
}

void NoteBuiltInValuesUsed(std::vector<engine::JsonFault>& faults) {
    for (engine::JsonFault& fault : faults) {
        // Appends in place, so a second pass, or a fault from ParseContentText that already
        // carries the ending, would get it twice.
        fault.message +=
            fault.place.empty() ? "; the built-in values are used" : "; the built-in value is used";
    }
}

} // namespace game

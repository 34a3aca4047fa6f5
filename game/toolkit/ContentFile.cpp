#include "game/toolkit/ContentFile.h"

#include <fmt/format.h>

namespace game {

engine::JsonFault UnreadableContentFault(const std::string& path, const std::exception& error) {
    return {path, "", fmt::format("{}; the built-in values are used", error.what())};
}

void NoteBuiltInValuesUsed(std::vector<engine::JsonFault>& faults) {
    for (engine::JsonFault& fault : faults) {
        fault.message +=
            fault.place.empty() ? "; the built-in values are used" : "; the built-in value is used";
    }
}

} // namespace game

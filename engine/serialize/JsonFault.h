#pragma once

#include <string>

namespace engine {

/// One fault found reading a JSON document: which file (or payload), where in it, and what was expected
/// there.
struct JsonFault {
    std::string file{};
    /// The member ("gridSide", "levelGridData.gridLayerData[1].layerIndex"), a place the reader names
    /// itself ("map row 3, column 7") or empty when the fault concerns the whole document.
    std::string place{};
    std::string message{};

    /// "file: place: message" (without the place when it is empty).
    std::string ToString() const {
        return place.empty() ? file + ": " + message : file + ": " + place + ": " + message;
    }
    bool operator==(const JsonFault&) const = default;
};

} // namespace engine

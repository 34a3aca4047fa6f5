#pragma once

#include "engine/serialize/JsonReader.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace game {

/// Reads one entry of a remote payload into its record and stores it, unless it adds a fault to faults
/// (its own collector, empty at the call): a fault refuses the entry. place names it ("data[2]").
using RemoteEntryReader = std::function<void(const nlohmann::ordered_json& entry, const std::string& place,
                                             engine::JsonFaults& faults)>;

/// Reads a remote payload of the form {"data": [entry, ...]} through the strict reader and its limits,
/// calling readEntry for each entry in order. A refused entry is one error line, errorPrefix + its faults
/// ("data[1].cost: expected an integer, got the string \"x\""), and costs only itself: the entries after
/// it are still read. A payload that is not JSON, breaks the limits, or is not of that form is one error
/// line and gives no entries; one without "data" gives none and no error. Unknown members are the
/// entries' business (remote payloads may grow fields, so the fetchers ignore them).
void ReadRemotePayloadEntries(std::string_view payloadText, std::string_view errorPrefix,
                              const RemoteEntryReader& readEntry);

} // namespace game

/*
 * Reads layer tables out of the remote payload's text and stores the usable ones for stages to
 * pick up by name. ProcessRemoteData fetches the text and passes it to ProcessRemotePayload, which
 * has ReadRemotePayloadEntries run a callback on the payload's entries. The callback builds a
 * plain entry with ReadEntry, checks it, and only then turns it into a LevelGridDataSO for
 * StoreRemoteRecord. Problems travel through the shared JsonFaults object rather than through
 * return values, so it must be consulted before an entry is used.
 */
#include "game/grid/RemoteLevelGridDataFetcher.h"

#include "game/services/RemotePayload.h"

#include <fmt/format.h>

#include <optional>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

/// Member name of reader into field when present and readable; a missing one keeps the field's initial
/// value, as the payload's format allows.
template <class T, class Read>
void ReadOptional(engine::JsonObjectReader& reader, std::string_view name, T& field, Read read) {
    if (const Json* member = reader.Optional(name)) {
        // A value that cannot be read also leaves the field as it was, so the field alone does not
        // reveal the problem; the caller has to look at the faults.
        if (const auto value = read(*member, reader.PlaceOf(name))) {
            field = *value;
        }
    }
}

/// One entry of the payload; unknown members are ignored.
RemoteLevelGridData ReadEntry(const Json& json, const std::string& place, engine::JsonFaults& faults) {
    RemoteLevelGridData entry;
    engine::JsonObjectReader reader(json, place, faults);
    ReadOptional(reader, "name", entry.name, [&](const Json& value, const std::string& at) {
        return engine::ReadJsonString(value, at, faults);
    });
    if (const Json* layers = reader.Optional("gridLayerData")) {
        engine::ReadJsonArray(*layers, reader.PlaceOf("gridLayerData"), faults, "an array",
                              [&](const Json& value, const std::string& at) {
                                  // The layer is appended before its members are read, so an
                                  // element {"layerIndex": 2} still becomes a layer, with both
                                  // multipliers at 0.
                                  GridLayerData& layer = entry.gridLayerData.emplace_back();
                                  engine::JsonObjectReader fields(value, at, faults);
                                  ReadOptional(fields, "layerIndex", layer.layerIndex,
                                               [&](const Json& v, const std::string& p) {
                                                   return engine::ReadJsonInteger(v, p, faults);
                                               });
                                  const auto number = [&](const Json& v, const std::string& p) {
                                      return engine::ReadJsonFloat(v, p, faults);
                                  };
                                  ReadOptional(fields, "maxHealthMultiplier", layer.maxHealthMultiplier,
                                               number);
                                  ReadOptional(fields, "collectableAmountMultiplier",
                                               layer.collectableAmountMultiplier, number);
                              });
    }
    return entry;
}

} // namespace

// --- Processing ---

void RemoteLevelGridDataFetcher::ProcessRemoteData(const RemoteValueReader& remoteValues) {
    // Without a text nothing is parsed, and tables stored earlier stay in place.
    if (const std::optional<std::string> text = ReadPayloadText(
            remoteValues, LEVEL_GRIDCELL_CONFIG_KEY, LEVEL_GRIDCELL_CONFIG_DEBUG_KEY, ERROR_PREFIX)) {
        ProcessRemotePayload(*text);
    }
}

void RemoteLevelGridDataFetcher::ProcessRemotePayload(std::string_view payloadText) {
    ReadRemotePayloadEntries(
        payloadText, ERROR_PREFIX,
        [this](const Json& json, const std::string& place, engine::JsonFaults& faults) {
            const RemoteLevelGridData entry = ReadEntry(json, place, faults);
            // Checked first because a faulty entry may be half filled: one unreadable multiplier
            // refuses the whole table instead of storing that layer with 0.
            if (faults.Count() > 0) {
                return;
            }
            // A table with no name replaces nothing, and an empty one would fail every lookup of the stage
            // it replaced: both are broken entries, not tables to use.
            if (entry.name.empty()) {
                faults.Add("", fmt::format("{} has no name", place));
                return;
            }
            if (entry.gridLayerData.empty()) {
                faults.Add("", fmt::format("{} ('{}') has no gridLayerData", place, entry.name));
                return;
            }
            LevelGridDataSO table;
            // Only the table's own name gets the suffix; the key stays bare. An entry "A" is
            // stored under "A" as a table called "A_remote".
            table.name = entry.name + "_remote";
            table.gridLayerData = entry.gridLayerData;
            StoreRemoteRecord(entry.name, std::move(table));
        });
}

} // namespace game

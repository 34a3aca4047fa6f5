/*
 * Parses a remote payload and passes the entries of its "data" array to the caller's reader one by
 * one. Faults are gathered on two levels, one collector for the payload as a whole and a fresh one
 * for each entry, so that a bad entry is reported by itself.
 */
#include "game/services/RemotePayload.h"

#include "engine/log/Log.h"

#include <optional>
#include <vector>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

/// The faults as one line: "place: message" each (the message alone without a place), joined by "; ".
void LogFaults(const std::vector<engine::JsonFault>& faults, std::string_view errorPrefix) {
    if (faults.empty()) {
        return;
    }
    std::string line;
    for (const engine::JsonFault& fault : faults) {
        if (!line.empty()) {
            line += "; ";
        }
        line += fault.place.empty() ? fault.message : fault.place + ": " + fault.message;
    }
    engine::Log::Error("{}{}", errorPrefix, line);
}

} // namespace

void ReadRemotePayloadEntries(std::string_view payloadText, std::string_view errorPrefix,
                              const RemoteEntryReader& readEntry) {
    // The collectors name no file: the error lines carry the fetcher's prefix instead.
    std::vector<engine::JsonFault> payloadFaults;
    engine::JsonFaults faults("", payloadFaults);
    const std::optional<Json> payload = engine::ParseJsonDocument(payloadText, faults);
    // Without a document there is nothing to walk, so the parser's faults are logged here and no
    // entry is read.
    if (!payload) {
        LogFaults(payloadFaults, errorPrefix);
        return;
    }
    engine::JsonObjectReader root(*payload, "", faults);
    const Json* data = root.Optional("data");
    if (data != nullptr) {
        engine::ReadJsonArray(*data, "data", faults, "an array",
                              [&](const Json& entry, const std::string& place) {
                                  // A new collector for each entry keeps the faults of data[1]
                                  // from counting against data[2]. It is logged as soon as the
                                  // entry is done, so entry errors come out before the payload's
                                  // own line.
                                  std::vector<engine::JsonFault> entryFaults;
                                  engine::JsonFaults entryCollector("", entryFaults);
                                  readEntry(entry, place, entryCollector);
                                  LogFaults(entryFaults, errorPrefix);
                              });
    }
    // Reached with or without "data"; LogFaults writes nothing for an empty list, so a payload in
    // good order leaves no line.
    LogFaults(payloadFaults, errorPrefix);
}

} // namespace game

/*
 * Turns the popups' JSON into a PopupsContent that is usable whatever the text holds.
 * LoadPopupsContent hands ParsePopupsContent to ReadContentFile as the parser; ReadPopupsText
 * starts from the built-in values, and one reader per section overwrites just the values that pass
 * their checks. Problems gather in the content's own fault list instead of stopping the read, so a
 * bad section does not keep the others from being read.
 */
#include "game/popups/PopupsContent.h"

#include "engine/files/FileSystem.h"
#include "engine/serialize/JsonReader.h"
#include "game/toolkit/ContentFile.h"

#include <fmt/format.h>

#include <optional>

namespace game {

namespace {

using engine::JsonFaults;
using engine::JsonIntegerRange;
using engine::JsonObjectReader;
using Json = nlohmann::ordered_json;

// Bounds that keep every sum the popups make within 32 bits: a reward times the multiplier, a piggy bank
// income times its percent.
constexpr int32_t MAX_GOLD = 100'000'000;
constexpr int32_t MAX_TICKETS = 100;
constexpr int32_t MAX_ENTRIES = 1000;

void ReadInt(JsonObjectReader& reader, std::string_view name, const JsonIntegerRange& range, int32_t& into) {
    // Asking Optional first lets a missing member keep its default without a fault. When the
    // member is there but unusable, Integer returns nothing and `into` is left alone as well.
    if (reader.Optional(name) != nullptr) {
        if (const std::optional<int32_t> value = reader.Integer(name, range)) {
            into = *value;
        }
    }
}

/// A list of entries: all good ones, or the default when the list itself is unusable or left empty.
template <class Entry, class ReadEntry>
void ReadList(JsonObjectReader& reader, JsonFaults& faults, std::string_view name, std::string_view expected,
              std::vector<Entry>& into, ReadEntry&& readEntry) {
    const Json* value = reader.Optional(name);
    if (value == nullptr) {
        return;
    }
    const std::string place = reader.PlaceOf(name);
    // Entries are collected aside and moved over at the very end, so each early return leaves the
    // default list whole instead of half replaced.
    std::vector<Entry> read;
    // A rejected entry is dropped on its own and the later ones move up: of maxGold 500, -1 and
    // 4000, the list keeps 500 and 4000, and 4000 becomes level 1.
    if (!engine::ReadJsonArray(*value, place, faults, expected,
                               [&](const Json& element, const std::string& at) {
                                   Entry entry;
                                   if (readEntry(element, at, entry)) {
                                       read.push_back(entry);
                                   }
                               })) {
        return;
    }
    if (read.empty()) {
        faults.Add(place, "no usable entry; the built-in list is used");
        return;
    }
    // The limit counts the usable entries, not those in the file, and keeps the first ones in
    // order.
    if (read.size() > static_cast<size_t>(MAX_ENTRIES)) {
        faults.Add(place, fmt::format("more than {} entries; the rest are left out", MAX_ENTRIES));
        read.resize(MAX_ENTRIES);
    }
    into = std::move(read);
}

void ReadNewMap(const Json& document, JsonFaults& faults, PopupsContent& content) {
    // This test must come before the lookup: operator[] on a const JSON object requires the key to
    // exist. The other section readers follow the same pattern.
    if (!document.contains("newMapUnlock")) {
        return;
    }
    JsonObjectReader reader(document["newMapUnlock"], "newMapUnlock", faults);
    if (!reader.ok()) {
        return;
    }
    ReadInt(reader, "goldCost", {0, MAX_GOLD}, content.goldCost);
    ReadInt(reader, "tickets", {0, MAX_TICKETS}, content.newMapTickets);
    reader.ReportUnknownFields();
}

void ReadFreeVehicle(const Json& document, JsonFaults& faults, PopupsContent& content) {
    if (!document.contains("freeVehicle")) {
        return;
    }
    JsonObjectReader reader(document["freeVehicle"], "freeVehicle", faults);
    if (!reader.ok()) {
        return;
    }
    // At least 1, so the popup cannot be set to open after no merges.
    ReadInt(reader, "requiredMergeLevel", {1, 1000}, content.requiredMergeLevel);
    reader.ReportUnknownFields();
}

void ReadProgress(const Json& document, JsonFaults& faults, PopupsContent& content) {
    if (!document.contains("progressReward")) {
        return;
    }
    JsonObjectReader reader(document["progressReward"], "progressReward", faults);
    if (!reader.ok()) {
        return;
    }
    // From 1 up, so claiming with the multiplier never pays less than the plain reward.
    ReadInt(reader, "multiplier", {1, 100}, content.multiplier);
    ReadInt(reader, "tickets", {0, MAX_TICKETS}, content.progressTickets);
    ReadList(reader, faults, "progressPairs", "an array of {\"targetAmount\", \"rewardAmount\"}",
             content.progressPairs, [&](const Json& element, const std::string& at, ProgressPair& pair) {
                 JsonObjectReader entry(element, at, faults, "a progress pair object");
                 // Both members are read before either is tested, so one pass reports the faults
                 // of both. The target starts at 1 because the progress bar divides by it; a
                 // reward of 0 is allowed.
                 const std::optional<int32_t> target = entry.Integer("targetAmount", {1, MAX_GOLD});
                 const std::optional<int32_t> reward = entry.Integer("rewardAmount", {0, MAX_GOLD});
                 entry.ReportUnknownFields();
                 if (!target || !reward) {
                     return false;
                 }
                 pair = {*target, *reward};
                 return true;
             });
}

void ReadPiggyBank(const Json& document, JsonFaults& faults, PopupsContent& content) {
    if (!document.contains("piggyBank")) {
        return;
    }
    JsonObjectReader reader(document["piggyBank"], "piggyBank", faults);
    if (!reader.ok()) {
        return;
    }
    ReadInt(reader, "percent", {0, 100}, content.percent);
    ReadList(reader, faults, "levelConditions", "an array of {\"maxGold\"}", content.levelConditions,
             [&](const Json& element, const std::string& at, PiggyBankLevelConditions& level) {
                 JsonObjectReader entry(element, at, faults, "a piggy bank level object");
                 const std::optional<int32_t> maxGold = entry.Integer("maxGold", {1, MAX_GOLD});
                 entry.ReportUnknownFields();
                 if (!maxGold) {
                     return false;
                 }
                 level.maxGold = *maxGold;
                 return true;
             });
}

} // namespace

PopupsContent BuiltInPopupsContent() {
    // The defaults live in the member initialisers of PopupsContent, so a default changed there
    // reaches the parser, the loader and ProgressBarManager's fallback alike.
    return {};
}

namespace {

PopupsContent ReadPopupsText(std::string_view text, const std::string& file) {
    PopupsContent content = BuiltInPopupsContent();
    // The collector is tied to the fault list of the content being returned, so even the early
    // returns below carry their faults with the built-in values.
    JsonFaults faults(file, content.faults);
    const std::optional<Json> document = engine::ParseJsonDocument(text, faults);
    if (!document) {
        return content;
    }
    JsonObjectReader root(*document, "", faults, "an object of the popups' values");
    if (!root.ok()) {
        return content;
    }
    for (const char* section : {"newMapUnlock", "freeVehicle", "progressReward", "piggyBank"}) {
        // The result is dropped on purpose: asking for a section makes its name known, so that
        // ReportUnknownFields faults just the names outside this list. A new section has to be
        // added here as well as given a reader.
        root.Optional(section);
    }
    root.ReportUnknownFields();
    ReadNewMap(*document, faults, content);
    ReadFreeVehicle(*document, faults, content);
    ReadProgress(*document, faults, content);
    ReadPiggyBank(*document, faults, content);
    return content;
}

} // namespace

PopupsContent ParsePopupsContent(std::string_view text, const std::string& file) {
    PopupsContent content = ReadPopupsText(text, file);
    // Done last, once all faults are collected and whichever way ReadPopupsText returned.
    NoteBuiltInValuesUsed(content.faults);
    return content;
}

PopupsContent LoadPopupsContent(const std::string& path, engine::FileSystem& files) {
    return ReadContentFile(path, files, ContentPresence::Optional, BuiltInPopupsContent(),
                           ParsePopupsContent);
}

} // namespace game

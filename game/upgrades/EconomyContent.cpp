/*
 * Turns the text of the economy file into an EconomyContent that play can use whatever state the
 * file is in. Parsing begins with a full copy of the built-in values and overwrites just what the
 * file gives correctly, so a failure at any stage can return the content as it stands. Problems
 * are gathered as faults along the way instead of stopping the read. Price records are taken whole
 * or not at all, while the animation values are taken field by field. The loading functions add
 * the file access and hand the text to the same parser.
 */
#include "game/upgrades/EconomyContent.h"

#include "engine/files/FileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/serialize/JsonReader.h"
#include "engine/serialize/NumberText.h"
#include "game/toolkit/ContentFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <set>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view ECONOMY_FIELD = "economy";
constexpr std::string_view ANIMATION_FIELD = "buttonAnimation";

using engine::DescribeJson;
using engine::JsonFaults;

// Puts the separator before every name but the first, so two names A and B give "A, B" and an
// empty list gives an empty string.
std::string Joined(const std::vector<std::string_view>& names) {
    std::string list;
    for (std::string_view name : names) {
        list += list.empty() ? std::string(name) : ", " + std::string(name);
    }
    return list;
}

/// Three finite numbers, or none (with a fault) when missing or unusable.
std::optional<engine::Vector3> ReadVector(engine::JsonObjectReader& reader, std::string_view name,
                                          JsonFaults& faults) {
    constexpr std::string_view EXPECTED = "an array of three numbers";
    const Json* value = reader.Required(name, EXPECTED);
    if (value == nullptr) {
        return std::nullopt;
    }
    // A number too large for a float is refused here, since the values are narrowed to float below
    // and would otherwise become infinite.
    const auto isNumber = [](const Json& item) {
        return item.is_number() && engine::RoundsToFiniteFloat(item.get<double>());
    };
    // The array and size tests come first, so the indexing below always finds three elements; [0,
    // 15] is refused for its size and [0, "15", 0] for its second item.
    if (!value->is_array() || value->size() != 3 || !std::all_of(value->begin(), value->end(), isNumber)) {
        faults.ExpectedGot(reader.PlaceOf(name), EXPECTED, *value);
        return std::nullopt;
    }
    return engine::Vector3{(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
}

/// Numbers above 0, from 0, and from 0 to 1.
constexpr engine::JsonNumberRange POSITIVE{.min = 0, .minIncluded = false};
constexpr engine::JsonNumberRange NOT_NEGATIVE{.min = 0};
constexpr engine::JsonNumberRange FRACTION{.min = 0, .max = 1};

// --- Sections ---

void ReadRecords(const Json& json, EconomyContent& content, JsonFaults& faults) {
    const std::string place(ECONOMY_FIELD);
    if (!json.is_array()) {
        faults.Add(place,
                   fmt::format("expected an array of economy records, got {}; the built-in records are used",
                               DescribeJson(json)));
        return;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < json.size(); ++i) {
        // Taken before the reader is made, so any fault added while this entry is read shows up as
        // a higher count further down.
        const size_t faultsBefore = faults.Count();
        engine::JsonObjectReader reader(json[i], engine::JsonElement(place, i), faults);
        if (!reader.ok()) {
            continue;
        }
        // All the fields are read before any decision, so one pass over the file reports every
        // problem of an entry and not just the first.
        const std::optional<std::string> name = reader.String("name", true);
        const std::optional<int32_t> cost = reader.Integer("cost", {.min = 1});
        const std::optional<float> multiplier = reader.Float("multiplier", POSITIVE);
        reader.ReportUnknownFields();
        // Without a name there is no telling which built-in record the entry was meant to replace.
        if (!name) {
            continue;
        }
        const auto known = std::find(EconomyRecordNames::ALL.begin(), EconomyRecordNames::ALL.end(), *name);
        if (known == EconomyRecordNames::ALL.end()) {
            faults.Add(reader.PlaceOf("name"),
                       fmt::format("unknown economy record \"{}\" (expected one of: {})", *name,
                                   Joined({EconomyRecordNames::ALL.begin(), EconomyRecordNames::ALL.end()})));
            continue;
        }
        // The name is claimed before the entry is checked for faults. A broken entry therefore
        // counts as listed, which spares it the "no record named" fault below, but a later entry
        // of the same name is not taken in its place.
        if (!seen.insert(*name).second) {
            faults.Add(reader.PlaceOf("name"),
                       fmt::format("\"{}\" is listed twice; the first entry is used", *name));
            continue;
        }
        // One bad field rejects the entire entry, so a cost from the file is never paired with a
        // built-in multiplier. An unknown field counts too, as it may be a misspelt one.
        if (faults.Count() != faultsBefore) {
            faults.Add(reader.place(), fmt::format("\"{}\" is broken; its built-in values are used", *name));
            continue;
        }
        // The position in ALL doubles as the index into records: "SpeedEconomy" is third in ALL,
        // so it lands in records[2]. This holds as long as the built-in list keeps the order of
        // ALL.
        UpgradeEconomyDataSO& record =
            content.records[static_cast<size_t>(known - EconomyRecordNames::ALL.begin())];
        // The dereferences rely on the reader having added a fault for each value it could not
        // give, which the count check above has already turned away.
        record.cost = *cost;
        record.multiplier = *multiplier;
    }
    // Names still unclaimed after the loop were not listed at all; their records were never
    // touched and keep the built-in values.
    for (std::string_view name : EconomyRecordNames::ALL) {
        if (seen.count(std::string(name)) == 0) {
            faults.Add(place, fmt::format("no record named \"{}\"; its built-in values are used", name));
        }
    }
}

void ReadAnimation(const Json& json, UpgradeButtonAnimationValueSO& values, JsonFaults& faults) {
    const std::string place(ANIMATION_FIELD);
    if (!json.is_object()) {
        faults.Add(place, fmt::format("expected an object, got {}; the built-in values are used",
                                      DescribeJson(json)));
        return;
    }
    engine::JsonObjectReader reader(json, place, faults);
    // A field that is broken keeps its built-in value; the others still count.
    const auto take = [](auto& field, const auto& read) {
        if (read) {
            field = *read;
        }
    };
    take(values.activeButtonScale, reader.Float("activeButtonScale", POSITIVE));
    take(values.activeButtonDuration, reader.Float("activeButtonDuration", NOT_NEGATIVE));
    take(values.rotation, ReadVector(reader, "rotation", faults));
    take(values.rotateDuration, reader.Float("rotateDuration", NOT_NEGATIVE));
    take(values.elasticity, reader.Float("elasticity", FRACTION));
    take(values.vibrato, reader.Integer("vibrato", {.min = 0, .max = 100}));
    take(values.scaleDuration, reader.Float("scaleDuration", NOT_NEGATIVE));
    take(values.scaleEndValue, reader.Float("scaleEndValue", POSITIVE));
    // Unlike in a price record, an unknown field here is only reported and the fields read above
    // stay in effect.
    reader.ReportUnknownFields();
}

} // namespace

// The match is exact, including case. The pointer refers into records, so it is good only while
// this content lives and the vector is not changed.
const UpgradeEconomyDataSO* EconomyContent::Find(std::string_view name) const {
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const UpgradeEconomyDataSO& record) { return record.name == name; });
    return found == records.end() ? nullptr : &*found;
}

EconomyContent BuiltInEconomyContent() {
    // The same numbers as content/economy.json. A debris piece pays 2 to 4 gold, so the first part (36),
    // capacity (36), speed (40) and merge (52) each take one or two unloads of a pile.
    EconomyContent content;
    // Must follow the order of EconomyRecordNames::ALL and hold one record for each name, because
    // ReadRecords writes by position.
    content.records = {
        {.name = std::string(EconomyRecordNames::ADD), .cost = 18, .multiplier = 1.0f},
        {.name = std::string(EconomyRecordNames::MERGE), .cost = 26, .multiplier = 1.0f},
        {.name = std::string(EconomyRecordNames::SPEED), .cost = 20, .multiplier = 1.0f},
        {.name = std::string(EconomyRecordNames::CAPACITY), .cost = 18, .multiplier = 1.0f},
    };
    content.buttonAnimation = UpgradeButtonAnimationValueSO{};
    return content;
}

EconomyContent ParseEconomyContent(std::string_view text, const std::string& file) {
    EconomyContent content = BuiltInEconomyContent();
    // Faults go straight into the content being returned, so the early returns below carry them as
    // well.
    JsonFaults faults(file, content.faults);
    const std::optional<Json> document = ParseContentText(text, faults);
    if (!document) {
        return content;
    }
    const Json& json = *document;
    if (!json.is_object()) {
        faults.Add(
            "", fmt::format("expected an object, got {}; the built-in values are used", DescribeJson(json)));
        return content;
    }
    engine::JsonObjectReader sections(json, "", faults);
    // The two sections are independent: a missing or broken one leaves its own built-in values in
    // place and the other is still read.
    if (const Json* records = sections.Optional(ECONOMY_FIELD)) {
        ReadRecords(*records, content, faults);
    } else {
        faults.Add(std::string(ECONOMY_FIELD), "missing (expected an array of economy records); the built-in "
                                               "records are used");
    }
    if (const Json* animation = sections.Optional(ANIMATION_FIELD)) {
        ReadAnimation(*animation, content.buttonAnimation, faults);
    } else {
        faults.Add(std::string(ANIMATION_FIELD),
                   "missing (expected an object); the built-in values are used");
    }
    sections.ReportUnknownFields();
    return content;
}

EconomyContent LoadEconomyContent(const std::string& path, engine::FileSystem& files) {
    // The built-in content is passed along as what to return when the file cannot be read, and
    // ParseEconomyContent handles the text when it can.
    return ReadContentFile(path, files, ContentPresence::Required, BuiltInEconomyContent(),
                           ParseEconomyContent);
}

EconomyContent LoadEconomyContent(const std::string& path) {
    // The file system object is needed only during the call, as the content is returned by value.
    engine::RealFileSystem files;
    return LoadEconomyContent(path, files);
}

} // namespace game

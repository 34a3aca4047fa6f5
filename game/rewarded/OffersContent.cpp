/*
 * Turns the offers JSON into an OffersContent by starting from the built-in values and overwriting
 * each one the text supplies. The helpers read one value or one buff at a time and leave their
 * target alone when the read fails, so one bad field does not cost the others. Faults gather in
 * the content that is returned, whether parsing stops early or reaches the end.
 */
#include "game/rewarded/OffersContent.h"

#include "engine/files/FileSystem.h"
#include "engine/serialize/JsonReader.h"
#include "engine/serialize/NumberText.h"
#include "game/toolkit/ContentFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace game {

namespace {

using Json = nlohmann::ordered_json;
using engine::JsonFaults;
using engine::JsonObjectReader;

/// A number read at `name`, held within [min, max]; a broken one keeps `value` (the fault is the
/// reader's), one out of range takes the nearest bound with a fault.
void ReadHeldFloat(JsonObjectReader& reader, std::string_view name, float min, float max, float& value,
                   JsonFaults& faults) {
    const std::optional<float> read = reader.Float(name);
    if (!read) {
        return;
    }
    const float held = std::clamp(*read, min, max);
    // Clamping returns an in-range number unchanged, so this exact comparison is true only for a
    // number that was moved. An elementHeight of 500 becomes 400 and adds a fault.
    if (held != *read) {
        faults.Add(reader.PlaceOf(name),
                   fmt::format("{} is outside {} to {}; {} is used", engine::ShortestNumberText(*read),
                               engine::ShortestNumberText(min), engine::ShortestNumberText(max),
                               engine::ShortestNumberText(held)));
    }
    value = held;
}

// The whole-number counterpart of ReadHeldFloat: a maxVisibleBuffs of 7 is stored as 5 and one of
// -1 as 0, each with a fault.
void ReadHeldInteger(JsonObjectReader& reader, std::string_view name, int32_t min, int32_t max,
                     int32_t& value, JsonFaults& faults) {
    const std::optional<int32_t> read = reader.Integer(name);
    if (!read) {
        return;
    }
    const int32_t held = std::clamp(*read, min, max);
    if (held != *read) {
        faults.Add(reader.PlaceOf(name),
                   fmt::format("{} is outside {} to {}; {} is used", *read, min, max, held));
    }
    value = held;
}

// Without a readable string the suffix already in `value` stays.
void ReadPlacement(JsonObjectReader& reader, std::string_view name, std::string& value) {
    if (std::optional<std::string> read = reader.String(name, true)) {
        value = std::move(*read);
    }
}

// Fills one buff from the object called `name`. If that object is missing or unusable, the buff
// keeps both built-in fields; inside it, the duration and the placement succeed or fail
// separately.
void ReadBuff(JsonObjectReader& buffs, std::string_view name, BuffOfferDef& buff, JsonFaults& faults) {
    const Json* json = buffs.Required(name, "an object");
    if (json == nullptr) {
        return;
    }
    JsonObjectReader reader(*json, buffs.PlaceOf(name), faults);
    if (!reader.ok()) {
        return;
    }
    // The range reaches below zero because a duration of 0 or less selects a one-shot reward, so a
    // negative number is a valid choice and not a fault.
    ReadHeldFloat(reader, "buffDuration", -OffersContent::MAX_SECONDS, OffersContent::MAX_SECONDS,
                  buff.buffDuration, faults);
    ReadPlacement(reader, "adPlacement", buff.adPlacement);
    // The reader is given no list of known names, only the reads above, so this call has to follow
    // them.
    reader.ReportUnknownFields();
}

} // namespace

OffersContent BuiltInOffersContent() {
    return OffersContent{};
}

OffersContent ParseOffersContent(std::string_view text, const std::string& file) {
    OffersContent content = BuiltInOffersContent();
    // The collector is bound to content.faults, so the early returns below also hand back what was
    // found.
    JsonFaults faults(file, content.faults);
    const std::optional<Json> document = ParseContentText(text, faults);
    if (!document) {
        return content;
    }
    const Json& json = *document;
    JsonObjectReader root(json, "", faults);
    if (!root.ok()) {
        return content;
    }
    ReadHeldInteger(root, "maxVisibleBuffs", 0, OffersContent::MAX_VISIBLE_BUFFS, content.maxVisibleBuffs,
                    faults);
    ReadHeldFloat(root, "initialAppearDelay", 0, OffersContent::MAX_SECONDS, content.initialAppearDelay,
                  faults);
    ReadHeldFloat(root, "elementHeight", 0, OffersContent::MAX_ELEMENT_HEIGHT, content.elementHeight, faults);
    // A missing section skips only its own block; the other section and the root values are still
    // read.
    if (const Json* buffs = root.Required("buffs", "an object")) {
        JsonObjectReader reader(*buffs, "buffs", faults);
        if (reader.ok()) {
            ReadBuff(reader, "speed", content.speed, faults);
            ReadBuff(reader, "damage", content.damage, faults);
            ReadBuff(reader, "income", content.income, faults);
            ReadBuff(reader, "capacity", content.capacity, faults);
            ReadBuff(reader, "carPart", content.carPart, faults);
            reader.ReportUnknownFields();
        }
    }
    if (const Json* bonus = root.Required("bonus", "an object")) {
        JsonObjectReader reader(*bonus, "bonus", faults);
        if (reader.ok()) {
            ReadHeldFloat(reader, "activeDuration", 0, OffersContent::MAX_SECONDS,
                          content.bonusActiveDuration, faults);
            ReadHeldInteger(reader, "bonusCount", 0, OffersContent::MAX_BONUS_COUNT, content.bonusCount,
                            faults);
            ReadPlacement(reader, "adPlacement", content.bonusAdPlacement);
            reader.ReportUnknownFields();
        }
    }
    // The root's own check waits until both sections have been requested, as "buffs" and "bonus"
    // are root fields too.
    root.ReportUnknownFields();
    return content;
}

// The built-in content is handed over for the case where there is no text to parse.
OffersContent LoadOffersContent(const std::string& path, engine::FileSystem& files) {
    return ReadContentFile(path, files, ContentPresence::Optional, BuiltInOffersContent(),
                           ParseOffersContent);
}

} // namespace game

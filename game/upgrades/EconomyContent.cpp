#include "game/upgrades/EconomyContent.h"

#include "engine/files/FileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/serialize/JsonError.h"
#include "engine/serialize/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <set>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view ECONOMY_FIELD = "economy";
constexpr std::string_view ANIMATION_FIELD = "buttonAnimation";

// --- Faults ---

class Faults {
public:
    Faults(std::string file, std::vector<ContentFault>& out) : file_(std::move(file)), out_(out) {}
    void Add(std::string place, std::string message) {
        out_.push_back({file_, std::move(place), std::move(message)});
    }

private:
    std::string file_;
    std::vector<ContentFault>& out_;
};

std::string Describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
        return fmt::format("the string \"{}\"", value.get<std::string>().substr(0, 40));
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    default:
        return fmt::format("the number {}", engine::DumpJsonText(value));
    }
}

std::string Joined(const std::vector<std::string_view>& names) {
    std::string list;
    for (std::string_view name : names) {
        list += list.empty() ? std::string(name) : ", " + std::string(name);
    }
    return list;
}

/// Reports every member of `json` that is not among `names`.
void CheckUnknownFields(const Json& json, const std::string& place,
                        const std::vector<std::string_view>& names, Faults& faults) {
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(names.begin(), names.end(), it.key()) == names.end()) {
            faults.Add(place.empty() ? it.key() : place + "." + it.key(),
                       fmt::format("unknown field (expected one of: {})", Joined(names)));
        }
    }
}

// --- Values ---

/// A typed, range-checked member of an object; none (with a fault) when missing or unusable.
class Reader {
public:
    Reader(const Json& object, std::string place, Faults& faults)
        : object_(object), place_(std::move(place)), faults_(faults) {}

    std::optional<std::string> String(std::string_view name) {
        const Json* value = Find(name, "a string");
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_string() || value->get<std::string>().empty()) {
            Wrong(name, "a non-empty string", *value);
            return std::nullopt;
        }
        return value->get<std::string>();
    }

    /// An integer in [min, max].
    std::optional<int32_t> Integer(std::string_view name, int32_t min, int32_t max) {
        const Json* value = Find(name, "an integer");
        if (value == nullptr) {
            return std::nullopt;
        }
        const std::string expected = fmt::format("an integer from {} to {}", min, max);
        if (!value->is_number_integer()) {
            Wrong(name, expected, *value);
            return std::nullopt;
        }
        const bool tooBig =
            value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(max);
        if (tooBig || value->get<int64_t>() < min || value->get<int64_t>() > max) {
            Wrong(name, expected, *value);
            return std::nullopt;
        }
        return static_cast<int32_t>(value->get<int64_t>());
    }

    /// A finite number above `min` (or from it, with `inclusive`), and at most `max`.
    std::optional<float> Number(std::string_view name, float min, bool inclusive,
                                float max = std::numeric_limits<float>::max()) {
        const Json* value = Find(name, "a number");
        if (value == nullptr) {
            return std::nullopt;
        }
        const std::string expected = max == std::numeric_limits<float>::max()
                                         ? fmt::format("a number {} {}", inclusive ? "from" : "above", min)
                                         : fmt::format("a number from {} to {}", min, max);
        if (!value->is_number()) {
            Wrong(name, expected, *value);
            return std::nullopt;
        }
        const double number = value->get<double>();
        const bool low = inclusive ? number < min : number <= min;
        if (!std::isfinite(number) || low || number > max) {
            Wrong(name, expected, *value);
            return std::nullopt;
        }
        return static_cast<float>(number);
    }

    /// Three numbers.
    std::optional<engine::Vector3> Vector(std::string_view name) {
        const Json* value = Find(name, "an array of three numbers");
        if (value == nullptr) {
            return std::nullopt;
        }
        const auto isNumber = [](const Json& item) {
            return item.is_number() && std::isfinite(item.get<double>());
        };
        if (!value->is_array() || value->size() != 3 ||
            !std::all_of(value->begin(), value->end(), isNumber)) {
            Wrong(name, "an array of three numbers", *value);
            return std::nullopt;
        }
        return engine::Vector3{(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>()};
    }

    std::string PlaceOf(std::string_view name) const {
        return place_.empty() ? std::string(name) : place_ + "." + std::string(name);
    }

private:
    const Json* Find(std::string_view name, std::string_view expected) {
        const auto found = object_.find(std::string(name));
        if (found == object_.end()) {
            faults_.Add(PlaceOf(name), fmt::format("missing (expected {})", expected));
            return nullptr;
        }
        return &*found;
    }
    void Wrong(std::string_view name, std::string_view expected, const Json& got) {
        faults_.Add(PlaceOf(name), fmt::format("expected {}, got {}", expected, Describe(got)));
    }

    const Json& object_;
    std::string place_;
    Faults& faults_;
};

// --- Sections ---

void ReadRecords(const Json& json, EconomyContent& content, Faults& faults) {
    const std::string place(ECONOMY_FIELD);
    if (!json.is_array()) {
        faults.Add(place,
                   fmt::format("expected an array of economy records, got {}; the built-in records are used",
                               Describe(json)));
        return;
    }
    std::set<std::string> seen;
    for (size_t i = 0; i < json.size(); ++i) {
        const std::string entryPlace = fmt::format("{}[{}]", place, i);
        const Json& entry = json[i];
        if (!entry.is_object()) {
            faults.Add(entryPlace, fmt::format("expected an object, got {}", Describe(entry)));
            continue;
        }
        const size_t faultsBefore = content.faults.size();
        Reader reader(entry, entryPlace, faults);
        const std::optional<std::string> name = reader.String("name");
        const std::optional<int32_t> cost = reader.Integer("cost", 1, std::numeric_limits<int32_t>::max());
        const std::optional<float> multiplier = reader.Number("multiplier", 0, false);
        CheckUnknownFields(entry, entryPlace, {"name", "cost", "multiplier"}, faults);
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
        if (!seen.insert(*name).second) {
            faults.Add(reader.PlaceOf("name"),
                       fmt::format("\"{}\" is listed twice; the first entry is used", *name));
            continue;
        }
        if (content.faults.size() != faultsBefore) {
            faults.Add(entryPlace, fmt::format("\"{}\" is broken; its built-in values are used", *name));
            continue;
        }
        UpgradeEconomyDataSO& record =
            content.records[static_cast<size_t>(known - EconomyRecordNames::ALL.begin())];
        record.cost = *cost;
        record.multiplier = *multiplier;
    }
    for (std::string_view name : EconomyRecordNames::ALL) {
        if (seen.count(std::string(name)) == 0) {
            faults.Add(place, fmt::format("no record named \"{}\"; its built-in values are used", name));
        }
    }
}

void ReadAnimation(const Json& json, UpgradeButtonAnimationValueSO& values, Faults& faults) {
    const std::string place(ANIMATION_FIELD);
    if (!json.is_object()) {
        faults.Add(place,
                   fmt::format("expected an object, got {}; the built-in values are used", Describe(json)));
        return;
    }
    Reader reader(json, place, faults);
    // A field that is broken keeps its built-in value; the others still count.
    const auto take = [](auto& field, const auto& read) {
        if (read) {
            field = *read;
        }
    };
    take(values.activeButtonScale, reader.Number("activeButtonScale", 0, false));
    take(values.activeButtonDuration, reader.Number("activeButtonDuration", 0, true));
    take(values.rotation, reader.Vector("rotation"));
    take(values.rotateDuration, reader.Number("rotateDuration", 0, true));
    take(values.elasticity, reader.Number("elasticity", 0, true, 1));
    take(values.vibrato, reader.Integer("vibrato", 0, 100));
    take(values.scaleDuration, reader.Number("scaleDuration", 0, true));
    take(values.scaleEndValue, reader.Number("scaleEndValue", 0, false));
    CheckUnknownFields(json, place,
                       {"activeButtonScale", "activeButtonDuration", "rotation", "rotateDuration",
                        "elasticity", "vibrato", "scaleDuration", "scaleEndValue"},
                       faults);
}

} // namespace

const UpgradeEconomyDataSO* EconomyContent::Find(std::string_view name) const {
    const auto found = std::find_if(records.begin(), records.end(),
                                    [&](const UpgradeEconomyDataSO& record) { return record.name == name; });
    return found == records.end() ? nullptr : &*found;
}

EconomyContent BuiltInEconomyContent() {
    // The same numbers as content/economy.json. A debris piece pays 2 to 4 gold, so the first part (36),
    // capacity (36), speed (40) and merge (52) each take one or two unloads of a pile.
    EconomyContent content;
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
    Faults faults(file, content.faults);
    Json json;
    try {
        json = engine::ParseJsonText(text);
    } catch (const engine::JsonError& error) {
        faults.Add("", fmt::format("{}; the built-in values are used", error.what()));
        return content;
    }
    if (!json.is_object()) {
        faults.Add("",
                   fmt::format("expected an object, got {}; the built-in values are used", Describe(json)));
        return content;
    }
    const auto records = json.find(std::string(ECONOMY_FIELD));
    if (records == json.end()) {
        faults.Add(std::string(ECONOMY_FIELD), "missing (expected an array of economy records); the built-in "
                                               "records are used");
    } else {
        ReadRecords(*records, content, faults);
    }
    const auto animation = json.find(std::string(ANIMATION_FIELD));
    if (animation == json.end()) {
        faults.Add(std::string(ANIMATION_FIELD),
                   "missing (expected an object); the built-in values are used");
    } else {
        ReadAnimation(*animation, content.buttonAnimation, faults);
    }
    CheckUnknownFields(json, "", {ECONOMY_FIELD, ANIMATION_FIELD}, faults);
    return content;
}

EconomyContent LoadEconomyContent(const std::string& path, engine::FileSystem& files) {
    std::string text;
    try {
        text = files.ReadAllText(path);
    } catch (const std::exception& error) {
        EconomyContent content = BuiltInEconomyContent();
        content.faults.push_back({path, "", fmt::format("{}; the built-in values are used", error.what())});
        return content;
    }
    return ParseEconomyContent(text, path);
}

EconomyContent LoadEconomyContent(const std::string& path) {
    engine::RealFileSystem files;
    return LoadEconomyContent(path, files);
}

} // namespace game

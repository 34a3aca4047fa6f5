#include "game/scenes/StageLoader.h"

#include "engine/files/FileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/serialize/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <ostream>
#include <type_traits>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

// --- Fault collection ---

/// Where reading found values it could not take. The value checks skip those places, so that one
/// fault is not reported twice (a gridSide that is a string is not also "out of range").
class Unreadable {
public:
    void Add(std::string place) { places_.push_back(std::move(place)); }

    /// The value at `place`, or a value holding it, could not be read.
    bool Broken(std::string_view place) const {
        return std::any_of(places_.begin(), places_.end(),
                           [&](const std::string& p) { return p == place || Inside(place, p); });
    }
    /// Broken, or some value inside it could not be read.
    bool Damaged(std::string_view place) const {
        return Broken(place) || std::any_of(places_.begin(), places_.end(),
                                            [&](const std::string& p) { return Inside(p, place); });
    }

private:
    /// `inner` names a value within `outer` ("map[2]" within "map"; everything within the root "").
    static bool Inside(std::string_view inner, std::string_view outer) {
        if (outer.empty()) {
            return true;
        }
        return inner.size() > outer.size() && inner.starts_with(outer) &&
               (inner[outer.size()] == '.' || inner[outer.size()] == '[');
    }

    std::vector<std::string> places_;
};

class Faults {
public:
    Faults(std::string file, std::vector<ContentFault>& out) : file_(std::move(file)), out_(out) {}

    /// A value that was checked and found wrong.
    void Add(std::string place, std::string message) {
        out_.push_back({file_, std::move(place), std::move(message)});
    }
    /// A value that could not be read at all: also remembered as unreadable.
    void AddUnreadable(std::string place, std::string message) {
        unreadable_.Add(place);
        Add(std::move(place), std::move(message));
    }
    const Unreadable& unreadable() const { return unreadable_; }

private:
    std::string file_;
    std::vector<ContentFault>& out_;
    Unreadable unreadable_;
};

std::string Member(const std::string& place, std::string_view name) {
    return place.empty() ? std::string(name) : place + "." + std::string(name);
}
std::string Element(const std::string& place, size_t index) {
    return fmt::format("{}[{}]", place, index);
}
std::string Key(const std::string& place, const std::string& key) {
    return fmt::format("{}[\"{}\"]", place, key);
}

/// A short description of a JSON value for "got ..." texts.
std::string Describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
        std::string text = value.get<std::string>();
        if (text.size() > 40) {
            text = text.substr(0, 37) + "...";
        }
        return fmt::format("the string \"{}\"", text);
    }
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    default:
        return fmt::format("the number {}", engine::DumpJsonText(value));
    }
}

std::string Quoted(std::string_view text) {
    return fmt::format("\"{}\"", text);
}

// --- Strict reading of records ---
//
// Unlike the engine's record mapping (which keeps defaults for missing members and ignores unknown ones,
// as save files need), content must say everything and nothing else: a missing or unknown field is almost
// always a typo. Enumerations are written by name, which designers can read.

template <class T> inline constexpr bool IS_VECTOR = false;
template <class T> inline constexpr bool IS_VECTOR<std::vector<T>> = true;
template <class T> inline constexpr bool IS_STRING_MAP = false;
template <class T> inline constexpr bool IS_STRING_MAP<std::map<std::string, T>> = true;

template <class T> std::string Expected() {
    if constexpr (std::is_same_v<T, bool>) {
        return "true or false";
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return "an integer";
    } else if constexpr (std::is_same_v<T, float>) {
        return "a number";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "a string";
    } else if constexpr (std::is_same_v<T, CollectableMeshType>) {
        return "a CollectableMeshType name such as \"BuildingBlue\"";
    } else if constexpr (std::is_same_v<T, DebrisSet>) {
        return "one of \"Plain\", \"Set1\", \"Set2\", \"Set3\", \"Set4\", \"Set5\"";
    } else if constexpr (IS_VECTOR<T>) {
        return "an array";
    } else if constexpr (IS_STRING_MAP<T>) {
        return "an object";
    } else {
        static_assert(engine::JsonRecord<T>, "no content reading for this field type");
        return "an object";
    }
}

void ExpectedGot(Faults& faults, const std::string& place, const std::string& expected, const Json& got) {
    faults.AddUnreadable(place, fmt::format("expected {}, got {}", expected, Describe(got)));
}

/// A case-insensitive match among names, for "did you mean" hints.
template <class Names> std::string NearName(std::string_view name, const Names& names) {
    const auto lower = [](std::string_view text) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
        return out;
    };
    const std::string wanted = lower(name);
    for (std::string_view candidate : names) {
        if (lower(candidate) == wanted) {
            return std::string(candidate);
        }
    }
    return {};
}

template <class E, class Parse, class NameOf>
void ReadEnum(const Json& json, E& value, const std::string& place, Faults& faults, int32_t count,
              Parse parse, NameOf nameOf) {
    if (json.is_number_integer()) {
        // The integer form is what save files carry; accepted so that such records read back too.
        const auto number = json.is_number_unsigned()
                                ? static_cast<int64_t>(std::min<uint64_t>(
                                      json.get<uint64_t>(), std::numeric_limits<int64_t>::max()))
                                : json.get<int64_t>();
        if (number < 0 || number >= count) {
            faults.AddUnreadable(place, fmt::format("expected {} (or its value 0 to {}), got {}",
                                                    Expected<E>(), count - 1, number));
            return;
        }
        value = static_cast<E>(number);
        return;
    }
    if (!json.is_string()) {
        ExpectedGot(faults, place, Expected<E>(), json);
        return;
    }
    const std::string name = json.get<std::string>();
    if (const auto parsed = parse(name)) {
        value = *parsed;
        return;
    }
    std::vector<std::string_view> names;
    for (int32_t i = 0; i < count; ++i) {
        names.push_back(nameOf(static_cast<E>(i)));
    }
    const std::string near = NearName(name, names);
    faults.AddUnreadable(place,
                         fmt::format("unknown name {}: expected {}{}", Quoted(name), Expected<E>(),
                                     near.empty() ? "" : fmt::format(" (did you mean {}?)", Quoted(near))));
}

template <class T> void Read(const Json& json, T& value, const std::string& place, Faults& faults);

template <class R> void ReadRecord(const Json& json, R& record, const std::string& place, Faults& faults) {
    if (!json.is_object()) {
        if (place.empty()) {
            faults.AddUnreadable("", fmt::format("expected an object, got {}", Describe(json)));
        } else {
            ExpectedGot(faults, place, "an object", json);
        }
        return;
    }
    std::vector<std::string> names;
    R::EngineVisitRecordFields(record, [&](std::string_view name, auto& field) {
        using Field = std::decay_t<decltype(field)>;
        names.emplace_back(name);
        const auto found = json.find(std::string(name));
        if (found == json.end()) {
            faults.AddUnreadable(Member(place, name),
                                 fmt::format("missing (expected {})", Expected<Field>()));
        } else {
            Read(*found, field, Member(place, name), faults);
        }
    });
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(names.begin(), names.end(), it.key()) == names.end()) {
            std::string list;
            for (const std::string& name : names) {
                list += list.empty() ? name : ", " + name;
            }
            faults.Add(Member(place, it.key()), fmt::format("unknown field (expected one of: {})", list));
        }
    }
}

template <class T> void Read(const Json& json, T& value, const std::string& place, Faults& faults) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            ExpectedGot(faults, place, Expected<T>(), json);
            return;
        }
        value = json.get<bool>();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (!json.is_number_integer()) {
            ExpectedGot(faults, place, Expected<T>(), json);
            return;
        }
        const bool fits =
            json.is_number_unsigned()
                ? json.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                : json.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                      json.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            ExpectedGot(faults, place, "an integer within 32 bits", json);
            return;
        }
        value = static_cast<int32_t>(json.get<int64_t>());
    } else if constexpr (std::is_same_v<T, float>) {
        if (!json.is_number()) {
            ExpectedGot(faults, place, Expected<T>(), json);
            return;
        }
        const double number = json.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
            ExpectedGot(faults, place, "a number within the float range", json);
            return;
        }
        value = static_cast<float>(number);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            ExpectedGot(faults, place, Expected<T>(), json);
            return;
        }
        value = json.get<std::string>();
    } else if constexpr (std::is_same_v<T, CollectableMeshType>) {
        ReadEnum(json, value, place, faults, COLLECTABLE_MESH_TYPE_COUNT, ParseCollectableMeshType,
                 CollectableMeshTypeName);
    } else if constexpr (std::is_same_v<T, DebrisSet>) {
        ReadEnum(json, value, place, faults, DEBRIS_SET_COUNT, ParseDebrisSet, DebrisSetName);
    } else if constexpr (IS_VECTOR<T>) {
        if (!json.is_array()) {
            ExpectedGot(faults, place, Expected<T>(), json);
            return;
        }
        T list(json.size());
        for (size_t i = 0; i < json.size(); ++i) {
            Read(json[i], list[i], Element(place, i), faults);
        }
        value = std::move(list);
    } else if constexpr (IS_STRING_MAP<T>) {
        if (!json.is_object()) {
            ExpectedGot(faults, place, Expected<T>(), json);
            return;
        }
        T map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            typename T::mapped_type element{};
            Read(it.value(), element, Key(place, it.key()), faults);
            map.insert_or_assign(it.key(), std::move(element));
        }
        value = std::move(map);
    } else {
        ReadRecord(json, value, place, faults);
    }
}

/// Parses text into json; a parse failure is one fault for the whole file.
bool ParseText(std::string_view text, Json& json, Faults& faults) {
    try {
        json = engine::ParseJsonText(text);
        return true;
    } catch (const engine::JsonError& error) {
        faults.Add("", error.what());
        return false;
    }
}

// --- Checking the breakables catalog ---

bool IsKindId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::islower(c) != 0 || std::isdigit(c) != 0 || c == '_';
    });
}

void CheckCatalog(const BreakableCatalog& catalog, Faults& faults, const Unreadable& unreadable) {
    if (unreadable.Broken("kinds")) {
        return;
    }
    if (catalog.kinds.empty()) {
        faults.Add("kinds", "expected at least one breakable kind");
        return;
    }
    std::map<std::string, size_t> firstIndex;
    for (size_t i = 0; i < catalog.kinds.size(); ++i) {
        const BreakableKindDef& kind = catalog.kinds[i];
        const std::string read = Element("kinds", i); // where reading put its faults
        if (unreadable.Broken(read)) {
            continue;
        }
        const auto readable = [&](const char* field) { return !unreadable.Broken(Member(read, field)); };
        const std::string at =
            kind.id.empty() || !readable("id") ? read : fmt::format("kinds[{}] ({})", i, kind.id);
        if (readable("id")) {
            if (!IsKindId(kind.id)) {
                faults.Add(Member(at, "id"),
                           fmt::format("expected a name of lower-case letters, digits and '_', got {}",
                                       Quoted(kind.id)));
            } else if (const auto [it, fresh] = firstIndex.emplace(kind.id, i); !fresh) {
                faults.Add(Member(at, "id"), fmt::format("duplicate id {} (first used by kinds[{}])",
                                                         Quoted(kind.id), it->second));
            }
        }
        if (readable("maxHealth") && !(kind.maxHealth > 0)) {
            faults.Add(Member(at, "maxHealth"),
                       fmt::format("expected a number above 0, got {}", kind.maxHealth));
        }
        if (readable("collectableAmount") && kind.collectableAmount < 0) {
            faults.Add(Member(at, "collectableAmount"),
                       fmt::format("expected 0 or more, got {}", kind.collectableAmount));
        }
        if (readable("collectablePrice") && kind.collectablePrice < 0) {
            faults.Add(Member(at, "collectablePrice"),
                       fmt::format("expected 0 or more, got {}", kind.collectablePrice));
        } else if (readable("collectablePrice") && readable("coin") && kind.coin &&
                   kind.collectablePrice == 0) {
            faults.Add(Member(at, "collectablePrice"),
                       "expected more than 0: a coin object pays this much gold on every hit");
        }
        if (readable("damageStages") && (kind.damageStages < 1 || kind.damageStages > 8)) {
            faults.Add(Member(at, "damageStages"),
                       fmt::format("expected 1 to 8 stage models, got {}", kind.damageStages));
        }
        for (const auto& [name, angle] : {std::pair{"minRandomAngle", kind.minRandomAngle},
                                          std::pair{"maxRandomAngle", kind.maxRandomAngle}}) {
            if (readable(name) && (angle < -360 || angle > 360)) {
                faults.Add(Member(at, name), fmt::format("expected degrees from -360 to 360, got {}", angle));
            }
        }
        if (readable("minRandomAngle") && readable("maxRandomAngle") &&
            kind.minRandomAngle > kind.maxRandomAngle) {
            faults.Add(Member(at, "maxRandomAngle"),
                       fmt::format("expected at least minRandomAngle ({}), got {}", kind.minRandomAngle,
                                   kind.maxRandomAngle));
        }
    }
}

// --- Checking a stage ---

class StageChecker {
public:
    StageChecker(const StageDef& stage, const BreakableCatalog* breakables, Faults& faults,
                 const Unreadable& unreadable)
        : stage_(stage), breakables_(breakables), faults_(faults), unreadable_(unreadable) {}

    void Run() {
        if (Readable("name") && stage_.name.empty()) {
            faults_.Add("name", "expected a non-empty name");
        }
        const bool geometry = CheckGeometry();
        // Characters can only be judged against a legend whose every key was read.
        const bool legend = Readable("legend") && CheckLegend() && !unreadable_.Damaged("legend");
        if (!unreadable_.Damaged("map")) {
            CheckMap(geometry, legend);
        }
        if (Readable("levelGridData")) {
            CheckLayerTable();
        }
    }

private:
    bool Readable(std::string_view place) const { return !unreadable_.Broken(place); }

    bool CheckGeometry() {
        if (!Readable("gridSide") || !Readable("centreSide")) {
            return false;
        }
        const int32_t grid = stage_.gridSide;
        const int32_t centre = stage_.centreSide;
        bool ok = true;
        if (grid < MIN_CENTRE_SIDE + 2 || grid > MAX_GRID_SIDE) {
            faults_.Add("gridSide", fmt::format("expected {} to {} cells per side, got {}",
                                                MIN_CENTRE_SIDE + 2, MAX_GRID_SIDE, grid));
            ok = false;
        }
        if (centre < MIN_CENTRE_SIDE) {
            faults_.Add(
                "centreSide",
                fmt::format("expected at least {} (the road's first loop runs round the inside of the centre "
                            "square and needs more than 10 cells), got {}",
                            MIN_CENTRE_SIDE, centre));
            ok = false;
        } else if (centre > grid - 2) {
            faults_.Add("centreSide",
                        fmt::format("expected at most gridSide - 2 = {} (at least one ring round the "
                                    "centre), got {}",
                                    grid - 2, centre));
            ok = false;
        } else if ((grid - centre) % 2 != 0) {
            faults_.Add("centreSide",
                        fmt::format("expected gridSide - centreSide to be even (the rings are equally "
                                    "wide on every side), got {} - {} = {}",
                                    grid, centre, grid - centre));
            ok = false;
        }
        return ok;
    }

    bool CheckLegend() {
        bool charactersUsable = true;
        for (const auto& [key, kindId] : stage_.legend) {
            const std::string at = Key("legend", key);
            if (key.size() != 1 || std::isgraph(static_cast<unsigned char>(key[0])) == 0) {
                faults_.Add(at, "expected a single visible character as the key");
                charactersUsable = false;
                continue;
            }
            if (key[0] == EMPTY_CELL) {
                faults_.Add(
                    at, fmt::format("'{}' is the empty cell and cannot name a breakable kind", EMPTY_CELL));
                continue;
            }
            if (breakables_ == nullptr || !Readable(at)) {
                continue;
            }
            const BreakableKindDef* kind = breakables_->Find(kindId);
            if (kind == nullptr) {
                faults_.Add(at, fmt::format("unknown breakable kind {} (expected an id from breakables.json)",
                                            Quoted(kindId)));
                continue;
            }
            const DebrisSet set = DebrisSetOf(kind->collectableType);
            if (Readable("theme") && set != stage_.theme && !IsSharedNatureDebris(kind->collectableType)) {
                faults_.Add(
                    at, fmt::format("kind {} throws {} debris of {}, but the stage's theme is {} (expected "
                                    "debris of the theme, or the plain set's trees and stones)",
                                    Quoted(kindId), CollectableMeshTypeName(kind->collectableType),
                                    DebrisSetName(set), DebrisSetName(stage_.theme)));
            }
        }
        return charactersUsable;
    }

    std::string LegendCharacters() const {
        std::string list = fmt::format("'{}'", EMPTY_CELL);
        for (const auto& [key, kindId] : stage_.legend) {
            if (key.size() == 1 && key[0] != EMPTY_CELL) {
                list += fmt::format(", '{}'", key);
            }
        }
        return list;
    }

    void CheckMap(bool geometry, bool legend) {
        const auto side = static_cast<size_t>(std::max(stage_.gridSide, 0));
        bool shape = geometry;
        if (geometry && stage_.map.size() != side) {
            faults_.Add("map", fmt::format("has {} rows, expected {} (gridSide)", stage_.map.size(), side));
            shape = false;
        }
        for (size_t row = 0; geometry && row < stage_.map.size(); ++row) {
            if (stage_.map[row].size() != side) {
                faults_.Add(
                    fmt::format("map row {}", row + 1),
                    fmt::format("has {} characters, expected {} (gridSide)", stage_.map[row].size(), side));
                shape = false;
            }
        }

        size_t cellFaults = 0;
        const auto cellFault = [&](size_t row, size_t column, std::string message) {
            if (++cellFaults <= MAX_MAP_FAULTS) {
                faults_.Add(CellPlace(row, column, shape), std::move(message));
            }
        };
        const CellBounds centre = CenterSquareBounds(stage_.centreSide);
        for (size_t row = 0; row < stage_.map.size(); ++row) {
            const std::string& line = stage_.map[row];
            for (size_t column = 0; column < line.size(); ++column) {
                const char c = line[column];
                if (c == EMPTY_CELL) {
                    continue;
                }
                if (legend && !stage_.legend.contains(std::string(1, c))) {
                    cellFault(
                        row, column,
                        fmt::format("unknown character '{}' (expected one of {})", c, LegendCharacters()));
                } else if (shape && centre.Contains(stage_.CellAt(static_cast<int32_t>(row),
                                                                  static_cast<int32_t>(column)))) {
                    cellFault(row, column,
                              fmt::format("expected '{}': the centre square stays empty for the road's "
                                          "first loop, got '{}'",
                                          EMPTY_CELL, c));
                }
            }
        }
        if (cellFaults > MAX_MAP_FAULTS) {
            faults_.Add("map", fmt::format("{} more faulty cells not listed", cellFaults - MAX_MAP_FAULTS));
        }
    }

    std::string CellPlace(size_t row, size_t column, bool shape) const {
        std::string place = fmt::format("map row {}, column {}", row + 1, column + 1);
        if (shape) {
            const engine::Vector2Int cell =
                stage_.CellAt(static_cast<int32_t>(row), static_cast<int32_t>(column));
            place += fmt::format(" (cell {})", cell.ToString());
        }
        return place;
    }

    void CheckLayerTable() {
        const LevelGridDataSO& table = stage_.levelGridData;
        if (Readable("levelGridData.name") && table.name.empty()) {
            faults_.Add("levelGridData.name",
                        "expected a non-empty name (the remote layer table replaces the table of this name)");
        }
        const std::string entries = "levelGridData.gridLayerData";
        if (!Readable(entries)) {
            return;
        }
        if (table.gridLayerData.empty()) {
            faults_.Add(entries, "expected at least one entry");
            return;
        }
        int32_t lowest = std::numeric_limits<int32_t>::max();
        for (size_t i = 0; i < table.gridLayerData.size(); ++i) {
            const GridLayerData& entry = table.gridLayerData[i];
            const std::string at = Element(entries, i);
            if (Readable(Member(at, "layerIndex"))) {
                if (entry.layerIndex < 1) {
                    faults_.Add(
                        Member(at, "layerIndex"),
                        fmt::format("expected 1 or more (layer 1 is the ring touching the centre), got {}",
                                    entry.layerIndex));
                }
                lowest = std::min(lowest, entry.layerIndex);
            }
            for (const auto& [name, value] :
                 {std::pair{"maxHealthMultiplier", entry.maxHealthMultiplier},
                  std::pair{"collectableAmountMultiplier", entry.collectableAmountMultiplier}}) {
                if (Readable(Member(at, name)) && !(value > 0)) {
                    faults_.Add(Member(at, name), fmt::format("expected a number above 0, got {}", value));
                }
            }
        }
        // An entry whose layer could not be read might have been the one for layer 1.
        if (lowest > 1 && !unreadable_.Damaged(entries)) {
            faults_.Add(entries,
                        fmt::format("expected an entry for layer 1: the lowest layerIndex is {}, so the "
                                    "rings below it would find no entry",
                                    lowest));
        }
    }

    const StageDef& stage_;
    const BreakableCatalog* breakables_;
    Faults& faults_;
    const Unreadable& unreadable_;
};

std::string ReadFile(const std::string& path, engine::FileSystem& files, Faults& faults, bool& readable) {
    try {
        readable = true;
        return files.ReadAllText(path);
    } catch (const engine::FileError& error) {
        faults.Add("", error.what());
    } catch (const std::exception& error) {
        faults.Add("", fmt::format("could not read the file: {}", error.what()));
    }
    readable = false;
    return {};
}

} // namespace

// --- Text ---

BreakableCatalogLoadResult ParseBreakableCatalog(std::string_view text, const std::string& file) {
    BreakableCatalogLoadResult result;
    Faults faults(file, result.faults);
    Json json;
    if (!ParseText(text, json, faults)) {
        return result;
    }
    ReadRecord(json, result.catalog, "", faults);
    CheckCatalog(result.catalog, faults, faults.unreadable());
    return result;
}

StageLoadResult ParseStage(std::string_view text, const std::string& file,
                           const BreakableCatalog* breakables) {
    StageLoadResult result;
    if (breakables != nullptr) {
        result.breakables = *breakables;
    }
    Faults faults(file, result.faults);
    Json json;
    if (!ParseText(text, json, faults)) {
        return result;
    }
    ReadRecord(json, result.stage, "", faults);
    StageChecker(result.stage, breakables, faults, faults.unreadable()).Run();
    return result;
}

// --- Definitions ---

std::vector<ContentFault> ValidateBreakableCatalog(const BreakableCatalog& catalog, const std::string& file) {
    std::vector<ContentFault> out;
    Faults faults(file, out);
    CheckCatalog(catalog, faults, Unreadable{});
    return out;
}

std::vector<ContentFault> ValidateStage(const StageDef& stage, const BreakableCatalog* breakables,
                                        const std::string& file) {
    std::vector<ContentFault> out;
    Faults faults(file, out);
    const Unreadable nothingUnreadable;
    StageChecker(stage, breakables, faults, nothingUnreadable).Run();
    return out;
}

// --- Files ---

std::string BreakableCatalogPathFor(const std::string& stagePath) {
    const std::filesystem::path stageFolder = std::filesystem::path(stagePath).parent_path();
    return (stageFolder.parent_path() / "breakables.json").string();
}

BreakableCatalogLoadResult LoadBreakableCatalog(const std::string& path, engine::FileSystem& files) {
    BreakableCatalogLoadResult result;
    Faults faults(path, result.faults);
    bool readable = false;
    const std::string text = ReadFile(path, files, faults, readable);
    return readable ? ParseBreakableCatalog(text, path) : result;
}

BreakableCatalogLoadResult LoadBreakableCatalog(const std::string& path) {
    engine::RealFileSystem files;
    return LoadBreakableCatalog(path, files);
}

StageLoadResult LoadStage(const std::string& path, engine::FileSystem& files) {
    const BreakableCatalogLoadResult catalog = LoadBreakableCatalog(BreakableCatalogPathFor(path), files);
    StageLoadResult result;
    Faults faults(path, result.faults);
    bool readable = false;
    const std::string text = ReadFile(path, files, faults, readable);
    if (readable) {
        // Against a faulty catalog the legend's kinds cannot be judged; its own faults say why.
        result = ParseStage(text, path, catalog.ok() ? &catalog.catalog : nullptr);
    }
    result.breakables = catalog.catalog;
    result.faults.insert(result.faults.begin(), catalog.faults.begin(), catalog.faults.end());
    return result;
}

StageLoadResult LoadStage(const std::string& path) {
    engine::RealFileSystem files;
    return LoadStage(path, files);
}

std::vector<std::string> ListStageFiles(const std::string& folder) {
    engine::RealFileSystem files;
    try {
        return files.List(folder, "*.json");
    } catch (const engine::FileError&) {
        return {};
    }
}

bool ValidateStageFiles(const std::vector<std::string>& paths, std::ostream& out) {
    engine::RealFileSystem files;
    std::map<std::string, BreakableCatalogLoadResult> catalogs;
    bool allGood = true;
    for (const std::string& path : paths) {
        const std::string catalogPath = BreakableCatalogPathFor(path);
        auto found = catalogs.find(catalogPath);
        if (found == catalogs.end()) {
            found = catalogs.emplace(catalogPath, LoadBreakableCatalog(catalogPath, files)).first;
            for (const ContentFault& fault : found->second.faults) {
                out << fault.ToString() << '\n';
            }
        }
        const BreakableCatalogLoadResult& catalog = found->second;

        std::vector<ContentFault> faults;
        Faults stageFaults(path, faults);
        bool readable = false;
        const std::string text = ReadFile(path, files, stageFaults, readable);
        if (readable) {
            faults = ParseStage(text, path, catalog.ok() ? &catalog.catalog : nullptr).faults;
        }
        if (faults.empty() && !catalog.ok()) {
            faults.push_back({path, "legend", fmt::format("not checked: {} has faults", catalogPath)});
        }
        if (faults.empty()) {
            out << "OK " << path << '\n';
        }
        for (const ContentFault& fault : faults) {
            out << fault.ToString() << '\n';
        }
        allGood = allGood && faults.empty() && catalog.ok();
    }
    return allGood;
}

} // namespace game

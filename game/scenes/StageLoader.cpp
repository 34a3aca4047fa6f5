/*
 * Turns JSON text into a breakable catalog or a stage and gathers the faults it finds in a list,
 * so one run can report several. Parsing makes two passes over one JsonFaults: a typed read fills
 * the record field by field, then rule checks ask that same JsonFaults which places failed to
 * read, so a value left at its default is not judged as if the file had said it. The Validate
 * functions run just the second pass on definitions already in memory. The Load functions add file
 * access, and a stage's legend is judged against the catalog in the parent of the stage's folder.
 */
#include "game/scenes/StageLoader.h"

#include "engine/files/FileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/serialize/JsonReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <type_traits>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

using engine::JsonFaults;
using engine::JsonMember;

// The text goes in unescaped, so a quote inside it appears bare in the message.
std::string Quoted(std::string_view text) {
    return fmt::format("\"{}\"", text);
}

// --- Strict reading of records ---
//
// Unlike the engine's record mapping (which keeps defaults for missing members and ignores unknown ones,
// as save files need), content must say everything and nothing else: a missing or unknown field is almost
// always a typo. Enumerations are written by name, which designers can read.

template <class T> inline constexpr bool IS_VECTOR = false;
// These flags steer the compile-time branches of Expected and Read. A vector with the default
// allocator matches, and so does a map with string keys and the default ordering; another
// container falls through to the record branch.
template <class T> inline constexpr bool IS_VECTOR<std::vector<T>> = true;
template <class T> inline constexpr bool IS_STRING_MAP = false;
template <class T> inline constexpr bool IS_STRING_MAP<std::map<std::string, T>> = true;

// Gives the wording for what a field should hold. ReadRecord passes it along when it asks for a
// member, and Read uses it for values of the wrong kind, so both kinds of fault describe a type in
// the same words.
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
        // The condition depends on T, so it stops the build just when a field type that has no
        // branch above and is not a record gets here. Such a type needs a branch both here and in
        // Read.
        static_assert(engine::JsonRecord<T>, "no content reading for this field type");
        return "an object";
    }
}

/// The names of an enumeration's values 0 to count - 1, made once.
template <class E, class NameOf> const std::vector<std::string_view>& NamesOf(int32_t count, NameOf nameOf) {
    // There is one list per pair of enumeration and function type, filled by the first call. A
    // later call with the same types gets that list whatever count or function it passes. The list
    // holds views, so the text behind nameOf's results must live as long as the program.
    static const std::vector<std::string_view> names = [&] {
        std::vector<std::string_view> list;
        for (int32_t i = 0; i < count; ++i) {
            list.push_back(nameOf(static_cast<E>(i)));
        }
        return list;
    }();
    return names;
}

// Declared ahead because ReadRecord and Read call each other: a record has fields, and a field can
// itself be a record or a list of records.
template <class T> void Read(const Json& json, T& value, const std::string& place, JsonFaults& faults);

// Visits the fields named by RECORD_FIELDS, asks for each as a required member and hands it to
// Read with its own place, so nested faults carry the full path. If the reader is not ok, the
// record is left untouched. A field added to a record's RECORD_FIELDS thereby becomes mandatory in
// the content files.
template <class R>
void ReadRecord(const Json& json, R& record, const std::string& place, JsonFaults& faults) {
    engine::JsonObjectReader object(json, place, faults);
    if (!object.ok()) {
        return;
    }
    R::EngineVisitRecordFields(record, [&](std::string_view name, auto& field) {
        using Field = std::decay_t<decltype(field)>;
        if (const Json* member = object.Required(name, Expected<Field>())) {
            Read(*member, field, object.PlaceOf(name), faults);
        }
    });
    object.ReportUnknownFields();
}

/// Keeps value as it is when reading gave none.
template <class T, class U> void Take(T& value, const std::optional<U>& read) {
    if (read) {
        value = static_cast<T>(*read);
    }
}

// Chooses the reader from the field's type at compile time. Lists and maps are built aside and
// moved into value as a whole, so a value of the wrong kind leaves the field as it was.
template <class T> void Read(const Json& json, T& value, const std::string& place, JsonFaults& faults) {
    if constexpr (std::is_same_v<T, bool>) {
        Take(value, engine::ReadJsonBool(json, place, faults));
    } else if constexpr (std::is_same_v<T, int32_t>) {
        Take(value, engine::ReadJsonInteger(json, place, faults));
    } else if constexpr (std::is_same_v<T, float>) {
        Take(value, engine::ReadJsonFloat(json, place, faults));
    } else if constexpr (std::is_same_v<T, std::string>) {
        Take(value, engine::ReadJsonString(json, place, faults));
    } else if constexpr (std::is_same_v<T, CollectableMeshType>) {
        Take(value, engine::ReadJsonEnumerator(
                        json, place, faults, NamesOf<T>(COLLECTABLE_MESH_TYPE_COUNT, CollectableMeshTypeName),
                        Expected<T>()));
    } else if constexpr (std::is_same_v<T, DebrisSet>) {
        Take(value, engine::ReadJsonEnumerator(json, place, faults,
                                               NamesOf<T>(DEBRIS_SET_COUNT, DebrisSetName), Expected<T>()));
    } else if constexpr (IS_VECTOR<T>) {
        T list;
        if (engine::ReadJsonArray(json, place, faults, Expected<T>(),
                                  [&](const Json& element, const std::string& elementPlace) {
                                      // The slot is made before the element is read, so an element
                                      // that fails still takes its place, holding defaults. Index
                                      // i in the list thus stays index i in the file, which
                                      // CheckCatalog and CheckLayerTable need when they look up
                                      // read faults by index.
                                      Read(element, list.emplace_back(), elementPlace, faults);
                                  })) {
            value = std::move(list);
        }
    } else if constexpr (IS_STRING_MAP<T>) {
        if (!json.is_object()) {
            faults.ExpectedGot(place, Expected<T>(), json);
            return;
        }
        T map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            typename T::mapped_type element{};
            Read(it.value(), element, engine::JsonKey(place, it.key()), faults);
            // An entry whose value failed to read is stored too, with a default value. That keeps
            // its key available: CheckLegend judges the key first and then skips the kind lookup
            // for a broken place.
            map.insert_or_assign(it.key(), std::move(element));
        }
        value = std::move(map);
    } else {
        ReadRecord(json, value, place, faults);
    }
}

// --- Checking the breakables catalog ---

bool IsKindId(std::string_view id) {
    // The parameter is an unsigned char because std::islower and std::isdigit are undefined for
    // negative values, which a plain char can hold for non-ASCII bytes. For example, house_2
    // passes while House fails on its first letter.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::islower(c) != 0 || std::isdigit(c) != 0 || c == '_';
    });
}

// Judges the fields of a kind one by one, so a bad id does not hide a bad price. A broken list
// ends the check at once; otherwise the empty default would bring a second, misleading fault about
// missing kinds.
void CheckCatalog(const BreakableCatalog& catalog, JsonFaults& faults) {
    if (faults.Broken("kinds")) {
        return;
    }
    if (catalog.kinds.empty()) {
        faults.Add("kinds", "expected at least one breakable kind");
        return;
    }
    // Maps an id to the index that used it first. emplace does not overwrite, so if kinds 0, 2 and
    // 5 share an id, the faults for 2 and 5 both point to kinds[0]. Ids that are unreadable or
    // badly formed are not entered.
    std::map<std::string, size_t> firstIndex;
    for (size_t i = 0; i < catalog.kinds.size(); ++i) {
        const BreakableKindDef& kind = catalog.kinds[i];
        const std::string read = engine::JsonElement("kinds", i); // where reading put its faults
        if (faults.Broken(read)) {
            continue;
        }
        const auto readable = [&](const char* field) { return !faults.Broken(JsonMember(read, field)); };
        // Two spellings of one place are in use: read, such as kinds[3], is for looking up read
        // faults, and at, such as kinds[3] (house), is for new messages. Looking up with at would
        // miss the faults recorded under the plain form. The id is left out when it is empty or
        // was not read.
        const std::string at =
            kind.id.empty() || !readable("id") ? read : fmt::format("kinds[{}] ({})", i, kind.id);
        if (readable("id")) {
            if (!IsKindId(kind.id)) {
                faults.Add(JsonMember(at, "id"),
                           fmt::format("expected a name of lower-case letters, digits and '_', got {}",
                                       Quoted(kind.id)));
            } else if (const auto [it, fresh] = firstIndex.emplace(kind.id, i); !fresh) {
                faults.Add(JsonMember(at, "id"), fmt::format("duplicate id {} (first used by kinds[{}])",
                                                             Quoted(kind.id), it->second));
            }
        }
        // Written as a negated comparison so that NaN is refused as well, since comparing it with
        // 0 gives false.
        if (readable("maxHealth") && !(kind.maxHealth > 0)) {
            faults.Add(JsonMember(at, "maxHealth"),
                       fmt::format("expected a number above 0, got {}", kind.maxHealth));
        }
        if (readable("collectableAmount") && kind.collectableAmount < 0) {
            faults.Add(JsonMember(at, "collectableAmount"),
                       fmt::format("expected 0 or more, got {}", kind.collectableAmount));
        }
        // A price of 0 is fine for an ordinary kind but not for a coin kind. The second test also
        // needs coin to have been read, and a negative price gets just the first fault.
        if (readable("collectablePrice") && kind.collectablePrice < 0) {
            faults.Add(JsonMember(at, "collectablePrice"),
                       fmt::format("expected 0 or more, got {}", kind.collectablePrice));
        } else if (readable("collectablePrice") && readable("coin") && kind.coin &&
                   kind.collectablePrice == 0) {
            faults.Add(JsonMember(at, "collectablePrice"),
                       "expected more than 0: a coin object pays this much gold on every hit");
        }
        if (readable("damageStages") && (kind.damageStages < 1 || kind.damageStages > 8)) {
            faults.Add(JsonMember(at, "damageStages"),
                       fmt::format("expected 1 to 8 stage models, got {}", kind.damageStages));
        }
        for (const auto& [name, angle] : {std::pair{"minRandomAngle", kind.minRandomAngle},
                                          std::pair{"maxRandomAngle", kind.maxRandomAngle}}) {
            if (readable(name) && (angle < -360 || angle > 360)) {
                faults.Add(JsonMember(at, name),
                           fmt::format("expected degrees from -360 to 360, got {}", angle));
            }
        }
        // The order is compared once both ends were read, and equal ends pass. This is separate
        // from the range test above: a minimum of 400 with a maximum of 10 gets one fault for the
        // range and one for the order.
        if (readable("minRandomAngle") && readable("maxRandomAngle") &&
            kind.minRandomAngle > kind.maxRandomAngle) {
            faults.Add(JsonMember(at, "maxRandomAngle"),
                       fmt::format("expected at least minRandomAngle ({}), got {}", kind.minRandomAngle,
                                   kind.maxRandomAngle));
        }
    }
}

// --- Checking a stage ---

class StageChecker {
public:
    // Keeps references to the stage and the fault list, so it must not outlive them; the callers
    // use it as a temporary within one statement. A null catalog is allowed and turns off the
    // legend's kind lookups, while the other checks still run.
    StageChecker(const StageDef& stage, const BreakableCatalog* breakables, JsonFaults& faults)
        : stage_(stage), breakables_(breakables), faults_(faults) {}

    void Run() {
        if (Readable("name") && stage_.name.empty()) {
            faults_.Add("name", "expected a non-empty name");
        }
        // Kept for CheckMap, which cannot compare row lengths or locate cells without usable
        // sizes.
        const bool geometry = CheckGeometry();
        // Characters can only be judged against a legend whose every key was read.
        const bool legend = Readable("legend") && CheckLegend() && !faults_.Damaged("legend");
        // A map with a fault anywhere inside is skipped as a whole, because a row that failed to
        // read is stored empty and would be reported again for its length.
        if (!faults_.Damaged("map")) {
            CheckMap(geometry, legend);
        }
        if (Readable("levelGridData")) {
            CheckLayerTable();
        }
    }

private:
    bool Readable(std::string_view place) const { return !faults_.Broken(place); }

    // Returns true when both sizes were read and fit together, which is what Bounds and CellAt
    // need to give meaningful cells. The two sizes get separate faults, so one call can report
    // both.
    bool CheckGeometry() {
        if (!Readable("gridSide") || !Readable("centreSide")) {
            return false;
        }
        const int32_t grid = stage_.gridSide;
        const int32_t centre = stage_.centreSide;
        bool ok = true;
        // A ring adds one cell on either side of the centre, so the smallest grid with one ring is
        // two cells wider than the smallest centre.
        if (grid < MIN_CENTRE_SIDE + 2 || grid > MAX_GRID_SIDE) {
            faults_.Add("gridSide", fmt::format("expected {} to {} cells per side, got {}",
                                                MIN_CENTRE_SIDE + 2, MAX_GRID_SIDE, grid));
            ok = false;
        }
        // The tests form a chain, so centreSide gets at most one fault: too small, else too large,
        // else an odd difference.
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
            // RingCount halves the difference, so it has to be even. Sides of 30 and 14 differ by
            // 16 and give 8 rings; 30 and 15 differ by 15, which integer division would cut to 7,
            // leaving a cell over.
            faults_.Add("centreSide",
                        fmt::format("expected gridSide - centreSide to be even (the rings are equally "
                                    "wide on every side), got {} - {} = {}",
                                    grid, centre, grid - centre));
            ok = false;
        }
        return ok;
    }

    // The result says whether the keys can serve as map characters, not whether the legend is free
    // of faults. An unknown kind or a '.' key is reported yet leaves it true: the map's characters
    // can still be looked up, and CheckMap passes over '.' before any lookup.
    bool CheckLegend() {
        bool charactersUsable = true;
        for (const auto& [key, kindId] : stage_.legend) {
            const std::string at = engine::JsonKey("legend", key);
            // The size counts bytes, so a character that takes several bytes in UTF-8 is refused,
            // as are spaces and control characters.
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
            // The key has been judged by now. Without a catalog, or with a kind id that was not
            // read, there is nothing to look the kind up with.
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
            // A kind with Set2 debris is a fault in a Set3 stage, but shared nature debris passes
            // under any theme. If the theme was not read, the comparison is left out, as it would
            // run against the default theme.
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

    // Lists the empty cell first and then the keys in the legend's sorted order: keys A and B give
    // '.', 'A', 'B'. A '.' key is left out so that it does not appear twice.
    std::string LegendCharacters() const {
        std::string list = fmt::format("'{}'", EMPTY_CELL);
        for (const auto& [key, kindId] : stage_.legend) {
            if (key.size() == 1 && key[0] != EMPTY_CELL) {
                list += fmt::format(", '{}'", key);
            }
        }
        return list;
    }

    // Without geometry the size tests are skipped, but characters are still compared with a usable
    // legend. The local shape stays true when the map is exactly gridSide by gridSide; only then
    // does a row and column match a cell, so the centre test and the cell in the message depend on
    // it.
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

        // Counts the faulty cells beyond the limit too, though just the first MAX_MAP_FAULTS are
        // listed. One closing fault gives the remainder, so a map with a wrong legend does not
        // flood the output.
        size_t cellFaults = 0;
        const auto cellFault = [&](size_t row, size_t column, std::string message) {
            if (++cellFaults <= MAX_MAP_FAULTS) {
                faults_.Add(CellPlace(row, column, shape), std::move(message));
            }
        };
        // centreSide may be out of range here; the bounds are consulted only when shape holds,
        // which implies that the geometry passed.
        const CellBounds centre = CenterSquareBounds(stage_.centreSide);
        for (size_t row = 0; row < stage_.map.size(); ++row) {
            const std::string& line = stage_.map[row];
            for (size_t column = 0; column < line.size(); ++column) {
                const char c = line[column];
                if (c == EMPTY_CELL) {
                    continue;
                }
                // A cell gets at most one fault. An unknown character is reported as such even
                // inside the centre square, while a known one there is refused for its position.
                // Without a usable legend, the position test still runs.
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

    // Rows and columns count from 0 in the code and from 1 in the text, so row 2 and column 6 read
    // as map row 3, column 7. The cell is added just for a map of the right shape, because CellAt
    // derives it from the grid's bounds.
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
        // Entries may come in any order, so the lowest index is gathered over the whole table.
        // Layers 1 and 4 pass, while 2 and 5 leave 2 as the lowest and bring the fault about layer
        // 1. An index below 1 counts as well, so 0 and 3 give the fault for 0 but not that one. If
        // no index was read, the starting maximum remains and the Damaged test below keeps it out
        // of a message.
        int32_t lowest = std::numeric_limits<int32_t>::max();
        for (size_t i = 0; i < table.gridLayerData.size(); ++i) {
            const GridLayerData& entry = table.gridLayerData[i];
            const std::string at = engine::JsonElement(entries, i);
            if (Readable(JsonMember(at, "layerIndex"))) {
                if (entry.layerIndex < 1) {
                    faults_.Add(
                        JsonMember(at, "layerIndex"),
                        fmt::format("expected 1 or more (layer 1 is the ring touching the centre), got {}",
                                    entry.layerIndex));
                }
                lowest = std::min(lowest, entry.layerIndex);
            }
            for (const auto& [name, value] :
                 {std::pair{"maxHealthMultiplier", entry.maxHealthMultiplier},
                  std::pair{"collectableAmountMultiplier", entry.collectableAmountMultiplier}}) {
                if (Readable(JsonMember(at, name)) && !(value > 0)) {
                    faults_.Add(JsonMember(at, name),
                                fmt::format("expected a number above 0, got {}", value));
                }
            }
        }
        // An entry whose layer could not be read might have been the one for layer 1.
        if (lowest > 1 && !faults_.Damaged(entries)) {
            faults_.Add(entries,
                        fmt::format("expected an entry for layer 1: the lowest layerIndex is {}, so the "
                                    "rings below it would find no entry",
                                    lowest));
        }
    }

    const StageDef& stage_;
    const BreakableCatalog* breakables_;
    JsonFaults& faults_;
};

/// The text of a file; a file that cannot be read is one fault for the whole file, and gives none.
std::optional<std::string> ReadFile(const std::string& path, engine::FileSystem& files, JsonFaults& faults) {
    // A FileError is reported in its own words, while another standard exception gets a prefix
    // that says what was being tried. Neither leaves this function; the caller sees an empty
    // optional.
    try {
        return files.ReadAllText(path);
    } catch (const engine::FileError& error) {
        faults.Add("", error.what());
    } catch (const std::exception& error) {
        faults.Add("", fmt::format("could not read the file: {}", error.what()));
    }
    return std::nullopt;
}

} // namespace

// --- Text ---

BreakableCatalogLoadResult ParseBreakableCatalog(std::string_view text, const std::string& file) {
    // The faults object writes into this result's list, so it is made after the result. Text that
    // does not parse returns here with its faults and a default catalog, before the rule checks
    // could add complaints about missing kinds.
    BreakableCatalogLoadResult result;
    JsonFaults faults(file, result.faults);
    const std::optional<Json> json = engine::ParseJsonDocument(text, faults);
    if (!json) {
        return result;
    }
    ReadRecord(*json, result.catalog, "", faults);
    CheckCatalog(result.catalog, faults);
    return result;
}

// The catalog is copied into the result before parsing, so even a stage whose text is not JSON
// comes back with it. The checks themselves use the caller's pointer, and null leaves the legend's
// kinds unjudged.
StageLoadResult ParseStage(std::string_view text, const std::string& file,
                           const BreakableCatalog* breakables) {
    StageLoadResult result;
    if (breakables != nullptr) {
        result.breakables = *breakables;
    }
    JsonFaults faults(file, result.faults);
    const std::optional<Json> json = engine::ParseJsonDocument(text, faults);
    if (!json) {
        return result;
    }
    ReadRecord(*json, result.stage, "", faults);
    StageChecker(result.stage, breakables, faults).Run();
    return result;
}

// --- Definitions ---

std::vector<ContentFault> ValidateBreakableCatalog(const BreakableCatalog& catalog, const std::string& file) {
    // This JsonFaults starts without read faults, so the fields count as readable and the whole
    // catalog is judged.
    std::vector<ContentFault> out;
    JsonFaults faults(file, out);
    CheckCatalog(catalog, faults);
    return out;
}

// The file name serves to label the faults; nothing is read from disk.
std::vector<ContentFault> ValidateStage(const StageDef& stage, const BreakableCatalog* breakables,
                                        const std::string& file) {
    std::vector<ContentFault> out;
    JsonFaults faults(file, out);
    StageChecker(stage, breakables, faults).Run();
    return out;
}

// --- Files ---

std::string BreakableCatalogPathFor(const std::string& stagePath) {
    // Works on the path's text alone: content/stages/city.json gives content/breakables.json, and
    // a bare city.json gives breakables.json.
    const std::filesystem::path stageFolder = std::filesystem::path(stagePath).parent_path();
    return (stageFolder.parent_path() / "breakables.json").string();
}

// When the text was read, the parse makes a result of its own and the local one is dropped;
// otherwise the local one goes back with the read fault.
BreakableCatalogLoadResult LoadBreakableCatalog(const std::string& path, engine::FileSystem& files) {
    BreakableCatalogLoadResult result;
    JsonFaults faults(path, result.faults);
    const std::optional<std::string> text = ReadFile(path, files, faults);
    return text ? ParseBreakableCatalog(*text, path) : result;
}

BreakableCatalogLoadResult LoadBreakableCatalog(const std::string& path) {
    engine::RealFileSystem files;
    return LoadBreakableCatalog(path, files);
}

// Uses a catalog loaded earlier and does not add that catalog's faults to the result; a caller
// that wants them reported has to do so itself.
StageLoadResult LoadStage(const std::string& path, const BreakableCatalogLoadResult& catalog,
                          engine::FileSystem& files) {
    StageLoadResult result;
    JsonFaults faults(path, result.faults);
    if (const std::optional<std::string> text = ReadFile(path, files, faults)) {
        // Against a faulty catalog the legend's kinds cannot be judged; its own faults say why.
        result = ParseStage(*text, path, catalog.ok() ? &catalog.catalog : nullptr);
    }
    // Covers the cases where ParseStage did not copy the catalog: a faulty one, passed as null
    // above, or a stage file that could not be read. The result then carries whatever was read of
    // it.
    result.breakables = catalog.catalog;
    return result;
}

StageLoadResult LoadStage(const std::string& path, engine::FileSystem& files) {
    const BreakableCatalogLoadResult catalog = LoadBreakableCatalog(BreakableCatalogPathFor(path), files);
    StageLoadResult result = LoadStage(path, catalog, files);
    // The catalog's faults go first, since they explain why the legend's kinds were not judged. A
    // stage without faults of its own therefore still comes back with faults if its catalog has
    // some.
    result.faults.insert(result.faults.begin(), catalog.faults.begin(), catalog.faults.end());
    return result;
}

StageLoadResult LoadStage(const std::string& path) {
    engine::RealFileSystem files;
    return LoadStage(path, files);
}

ContentFault UncheckedLegendFault(const std::string& stagePath, const std::string& catalogPath) {
    return {stagePath, "legend", fmt::format("not checked: {} has faults", catalogPath)};
}

// A folder that cannot be listed gives an empty list, so a caller cannot tell it from one without
// JSON files.
std::vector<std::string> ListStageFiles(const std::string& folder) {
    engine::RealFileSystem files;
    try {
        return files.List(folder, "*.json");
    } catch (const engine::FileError&) {
        return {};
    }
}

// Prints one OK line for a good stage and one line per fault otherwise. Catalogs are kept by path,
// so three stages that share a faulty catalog load it once and print its faults once. An empty
// list of paths gives true.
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

        // This overload leaves the catalog's faults out; the one that finds the catalog itself
        // would load it again and repeat them for each stage.
        std::vector<ContentFault> faults = LoadStage(path, catalog, files).faults;
        // A stage with no faults of its own is not OK when its catalog is faulty, because its
        // kinds were not looked up. The added fault says so and keeps the OK line from being
        // printed.
        if (faults.empty() && !catalog.ok()) {
            faults.push_back(UncheckedLegendFault(path, catalogPath));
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

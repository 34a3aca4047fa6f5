#pragma once

// Strict reading of JSON from outside: content files and remote payloads. Unlike the record mapping of
// JsonRecord.h (made for save files: missing members keep defaults, unknown ones are ignored, the first
// fault throws), this reader goes on past a fault and collects every one with its file, its place
// ("gridLayerData[2].layerIndex") and what was expected and found ("expected an integer, got the string
// \"two\""), so a designer sees all at once and a payload can refuse one entry and keep the others.
// Whether a member is required and whether unknown members are faults is the caller's choice.

#include "engine/serialize/JsonFault.h"
#include "engine/serialize/JsonText.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// --- Places and values in messages ---

/// The place of member name inside place ("levelGridData" + "name" -> "levelGridData.name").
std::string JsonMember(const std::string& place, std::string_view name);
/// The place of element index inside place ("map" + 2 -> "map[2]").
std::string JsonElement(const std::string& place, std::size_t index);
/// The place of the entry key of the object at place ("legend" + "A" -> "legend[\"A\"]").
std::string JsonKey(const std::string& place, std::string_view key);
/// A short description of a JSON value for "got ..." texts: null, true, the string "..." (cut after 37
/// characters), the number 6.0, an array, an object.
std::string DescribeJson(const nlohmann::ordered_json& value);

// --- Faults ---

/// Collects the faults of one document into a list the caller owns, and remembers the places whose value
/// could not be read at all, so that checks of values skip them and one fault is not reported twice (a
/// gridSide that is a string is not also "out of range").
class JsonFaults {
public:
    /// Faults are appended to out, each naming file; out must outlive this collector.
    JsonFaults(std::string file, std::vector<JsonFault>& out);

    /// A value that was read and found wrong.
    void Add(std::string place, std::string message);
    /// A value that could not be read at all: also remembered as unreadable.
    void AddUnreadable(std::string place, std::string message);
    /// AddUnreadable(place, "expected <expected>, got <DescribeJson(got)>").
    void ExpectedGot(std::string place, std::string_view expected, const nlohmann::ordered_json& got);

    /// The value at place, or a value holding it, could not be read.
    bool Broken(std::string_view place) const;
    /// Broken, or some value inside place could not be read.
    bool Damaged(std::string_view place) const;
    /// Faults added through this collector so far.
    std::size_t Count() const { return count_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<JsonFault>& out_;
    std::vector<std::string> unreadable_;
    std::size_t count_ = 0;
};

/// Parses text within limits; a document that breaks them or is not JSON is one fault for the whole
/// document (place empty) and gives none.
std::optional<nlohmann::ordered_json> ParseJsonDocument(std::string_view text, JsonFaults& faults,
                                                        const JsonLimits& limits = {});

// --- Values ---
//
// Each reads one value found at place. A value of the wrong type or out of range is reported unreadable
// at place and gives none.

/// Integers accepted by ReadJsonInteger. The full 32-bit range is described as "an integer" (and a value
/// beyond it as "an integer within 32 bits"), a narrower one as "an integer from min to max".
struct JsonIntegerRange {
    int32_t min = std::numeric_limits<int32_t>::min();
    int32_t max = std::numeric_limits<int32_t>::max();

    std::string Text() const;
};

/// Numbers accepted by ReadJsonFloat, beyond the float range always refused. Unbounded is described as
/// "a number" (beyond the float range: "a number within the float range"), otherwise as "a number above
/// min", "a number from min", "a number from min to max" or "a number up to max".
struct JsonNumberRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    /// Whether min itself is accepted.
    bool minIncluded = true;

    bool Contains(double value) const;
    std::string Text() const;
};

/// true or false.
std::optional<bool> ReadJsonBool(const nlohmann::ordered_json& value, const std::string& place,
                                 JsonFaults& faults);
/// A JSON integer (not 2.0) within range.
std::optional<int32_t> ReadJsonInteger(const nlohmann::ordered_json& value, const std::string& place,
                                       JsonFaults& faults, const JsonIntegerRange& range = {});
/// A JSON number (integer or not) within range that rounds to a finite float.
std::optional<float> ReadJsonFloat(const nlohmann::ordered_json& value, const std::string& place,
                                   JsonFaults& faults, const JsonNumberRange& range = {});
/// A string; with nonEmpty, the empty string is refused too ("a non-empty string").
std::optional<std::string> ReadJsonString(const nlohmann::ordered_json& value, const std::string& place,
                                          JsonFaults& faults, bool nonEmpty = false);
/// An enumerator of an enumeration whose values are 0 to names.size() - 1 with these names: by name
/// (exactly; a name differing only in case is offered as "did you mean"), or by its integer as save files
/// carry it. expected describes the names ("one of \"Plain\", \"Set1\"").
std::optional<int32_t> ReadJsonEnumerator(const nlohmann::ordered_json& value, const std::string& place,
                                          JsonFaults& faults, const std::vector<std::string_view>& names,
                                          std::string_view expected);
/// Calls element(elementValue, elementPlace) for each element of an array, in order, and returns true;
/// reports "expected <expected>, got ..." and returns false for anything else.
template <class Element>
bool ReadJsonArray(const nlohmann::ordered_json& value, const std::string& place, JsonFaults& faults,
                   std::string_view expected, Element&& element);

// --- Objects, field by field ---

/// Reads the members of one JSON object. Every member asked for (Required or Optional) is remembered, so
/// that ReportUnknownFields can name the ones nobody asked for, as strict content wants; a lenient reader
/// (a remote payload that may grow fields) just does not call it.
class JsonObjectReader {
public:
    /// Reports "expected <expected>, got ..." unreadable at place when value is not an object; every
    /// lookup then gives none without further faults. value and faults must outlive the reader.
    JsonObjectReader(const nlohmann::ordered_json& value, std::string place, JsonFaults& faults,
                     std::string_view expected = "an object");

    /// Whether the value is an object.
    bool ok() const { return object_ != nullptr; }
    const std::string& place() const { return place_; }
    /// The place of member name.
    std::string PlaceOf(std::string_view name) const { return JsonMember(place_, name); }

    /// The member name; when missing, "missing (expected <expected>)" unreadable and null.
    const nlohmann::ordered_json* Required(std::string_view name, std::string_view expected);
    /// The member name, or null (no fault) when absent.
    const nlohmann::ordered_json* Optional(std::string_view name);

    /// Required member name read as ReadJsonBool ("true or false" when missing).
    std::optional<bool> Bool(std::string_view name);
    /// Required member name read as ReadJsonInteger ("an integer" when missing).
    std::optional<int32_t> Integer(std::string_view name, const JsonIntegerRange& range = {});
    /// Required member name read as ReadJsonFloat ("a number" when missing).
    std::optional<float> Float(std::string_view name, const JsonNumberRange& range = {});
    /// Required member name read as ReadJsonString ("a string" when missing).
    std::optional<std::string> String(std::string_view name, bool nonEmpty = false);

    /// Reports each member not asked for so far, in document order: "unknown field (expected one of: a,
    /// b, c)" with the names in the order they were asked for.
    void ReportUnknownFields();

private:
    const nlohmann::ordered_json* object_;
    std::string place_;
    JsonFaults& faults_;
    std::vector<std::string> asked_;
};

// --- Templates ---

template <class Element>
bool ReadJsonArray(const nlohmann::ordered_json& value, const std::string& place, JsonFaults& faults,
                   std::string_view expected, Element&& element) {
    if (!value.is_array()) {
        faults.ExpectedGot(place, expected, value);
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        element(value[i], JsonElement(place, i));
    }
    return true;
}

} // namespace engine

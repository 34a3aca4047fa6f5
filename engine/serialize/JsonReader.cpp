/*
 * Turns JSON text into checked C++ values and records faults instead of stopping at the first.
 * ParseJsonDocument yields the tree, JsonObjectReader looks up members in it, and the ReadJson
 * functions convert each one or report it and return none. All of them share one JsonFaults, which
 * remembers unreadable places as text. Broken and Damaged compare those texts by prefix, so places
 * must be built with JsonMember, JsonElement and JsonKey to be recognised as nested.
 */
#include "engine/serialize/JsonReader.h"

#include "engine/serialize/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

using nlohmann::ordered_json;

namespace {

/// `inner` names a value within `outer` ("map[2]" within "map"; everything within the root "").
bool Inside(std::string_view inner, std::string_view outer) {
    if (outer.empty()) {
        return true;
    }
    // The character after the prefix must open a member or an element, so "map2" is not taken to
    // be inside "map". A place is not inside itself.
    return inner.size() > outer.size() && inner.starts_with(outer) &&
           (inner[outer.size()] == '.' || inner[outer.size()] == '[');
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // beyond ASCII would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

/// A case-insensitive match among names, for "did you mean" hints.
std::string NearName(std::string_view name, const std::vector<std::string_view>& names) {
    const std::string wanted = Lower(name);
    // The first match in list order wins; an empty result means there is no hint to give.
    for (std::string_view candidate : names) {
        if (Lower(candidate) == wanted) {
            return std::string(candidate);
        }
    }
    return {};
}

bool FullRange(const JsonIntegerRange& range) {
    return range.min == std::numeric_limits<int32_t>::min() &&
           range.max == std::numeric_limits<int32_t>::max();
}

bool Unbounded(const JsonNumberRange& range) {
    // The signs are tested as well, since isinf is true for either infinity.
    return std::isinf(range.min) && range.min < 0 && std::isinf(range.max) && range.max > 0;
}

} // namespace

// --- Places and values in messages ---

std::string JsonMember(const std::string& place, std::string_view name) {
    // At the root the name stands alone, without a leading dot.
    return place.empty() ? std::string(name) : place + "." + std::string(name);
}

std::string JsonElement(const std::string& place, std::size_t index) {
    return fmt::format("{}[{}]", place, index);
}

std::string JsonKey(const std::string& place, std::string_view key) {
    // The bracket right after the place lets Inside see the entry as nested, just like an array
    // element.
    return fmt::format("{}[\"{}\"]", place, key);
}

std::string DescribeJson(const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::null:
        return "null";
    case ordered_json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case ordered_json::value_t::string: {
        // A payload's string may be megabytes long; a message shows its start and says it was cut.
        const auto& text = value.get_ref<const std::string&>();
        constexpr std::size_t SHOWN = 40;
        // A string of 40 bytes is shown whole; one of 41 is cut to its first 37 plus three dots,
        // so the shown text never exceeds 40.
        return text.size() > SHOWN ? fmt::format("the string \"{}...\"", text.substr(0, SHOWN - 3))
                                   : fmt::format("the string \"{}\"", text);
    }
    case ordered_json::value_t::object:
        return "an object";
    case ordered_json::value_t::array:
        return "an array";
    case ordered_json::value_t::binary:
        return "binary data";
    // The signed, unsigned and floating number kinds all arrive here.
    default:
        return fmt::format("the number {}", DumpJsonText(value));
    }
}

// --- Faults ---

JsonFaults::JsonFaults(std::string file, std::vector<JsonFault>& out) : file_(std::move(file)), out_(out) {}

// Leaves unreadable_ untouched: the value was read, so Broken stays false for its place and
// further checks of it still run.
void JsonFaults::Add(std::string place, std::string message) {
    out_.push_back({file_, std::move(place), std::move(message)});
    ++count_;
}

void JsonFaults::AddUnreadable(std::string place, std::string message) {
    // Copies the place first, because the next line moves it away.
    unreadable_.push_back(place);
    Add(std::move(place), std::move(message));
}

void JsonFaults::ExpectedGot(std::string place, std::string_view expected, const ordered_json& got) {
    AddUnreadable(std::move(place), fmt::format("expected {}, got {}", expected, DescribeJson(got)));
}

bool JsonFaults::Broken(std::string_view place) const {
    // Looks upward only: when "levelGridData" is unreadable, "levelGridData.name" is broken too,
    // but a bad name does not break levelGridData. An unreadable root, whose place is empty,
    // breaks every place.
    return std::any_of(unreadable_.begin(), unreadable_.end(),
                       [&](const std::string& p) { return p == place || Inside(place, p); });
}

bool JsonFaults::Damaged(std::string_view place) const {
    // Looks downward as well: with "map[2]" unreadable, "map" is damaged though not broken. Ask
    // this before a check that needs the whole of a value.
    return Broken(place) || std::any_of(unreadable_.begin(), unreadable_.end(),
                                        [&](const std::string& p) { return Inside(p, place); });
}

std::optional<ordered_json> ParseJsonDocument(std::string_view text, JsonFaults& faults,
                                              const JsonLimits& limits) {
    try {
        return ParseJsonText(text, limits);
    } catch (const JsonError& error) {
        // The empty place marks the root, so Broken then answers true for anything asked about
        // this document.
        faults.AddUnreadable("", error.what());
        return std::nullopt;
    }
}

// --- Values ---

std::string JsonIntegerRange::Text() const {
    return FullRange(*this) ? "an integer" : fmt::format("an integer from {} to {}", min, max);
}

bool JsonNumberRange::Contains(double value) const {
    // The upper limit is always accepted; only the lower one can be exclusive.
    return (minIncluded ? value >= min : value > min) && value <= max;
}

std::string JsonNumberRange::Text() const {
    // An infinite limit is left out of the text: a minimum of 0 that is not included, with no
    // maximum, reads "a number above 0".
    const bool low = !std::isinf(min);
    const bool high = !std::isinf(max);
    if (low && high) {
        return minIncluded ? fmt::format("a number from {} to {}", min, max)
                           : fmt::format("a number above {} and up to {}", min, max);
    }
    if (low) {
        return fmt::format("a number {} {}", minIncluded ? "from" : "above", min);
    }
    if (high) {
        return fmt::format("a number up to {}", max);
    }
    return "a number";
}

std::optional<bool> ReadJsonBool(const ordered_json& value, const std::string& place, JsonFaults& faults) {
    // Nothing is converted: 0, 1 and the string "true" are refused.
    if (!value.is_boolean()) {
        faults.ExpectedGot(place, "true or false", value);
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<int32_t> ReadJsonInteger(const ordered_json& value, const std::string& place,
                                       JsonFaults& faults, const JsonIntegerRange& range) {
    if (!value.is_number_integer()) {
        faults.ExpectedGot(place, range.Text(), value);
        return std::nullopt;
    }
    // The parser stores non-negative integers as unsigned; one beyond int64 is beyond every range.
    const bool fits =
        value.is_number_unsigned()
            ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) &&
                  static_cast<int64_t>(value.get<uint64_t>()) >= range.min &&
                  static_cast<int64_t>(value.get<uint64_t>()) <= range.max
            : value.get<int64_t>() >= range.min && value.get<int64_t>() <= range.max;
    // For instance 3000000000 fits in 64 bits but exceeds the largest int32_t, 2147483647. With
    // the full range the message adds "within 32 bits", since "expected an integer" would puzzle a
    // reader who did write one.
    if (!fits) {
        faults.ExpectedGot(place, FullRange(range) ? "an integer within 32 bits" : range.Text(), value);
        return std::nullopt;
    }
    // The value was checked to lie within 32-bit limits, so neither conversion can change it.
    return static_cast<int32_t>(value.get<int64_t>());
}

std::optional<float> ReadJsonFloat(const ordered_json& value, const std::string& place, JsonFaults& faults,
                                   const JsonNumberRange& range) {
    if (!value.is_number()) {
        faults.ExpectedGot(place, range.Text(), value);
        return std::nullopt;
    }
    const double number = value.get<double>();
    // Comes before the range test because an unbounded range would let 1e39 through, which no
    // finite float can hold.
    if (!RoundsToFiniteFloat(number)) {
        faults.ExpectedGot(place, Unbounded(range) ? "a number within the float range" : range.Text(), value);
        return std::nullopt;
    }
    // Tests the double, not the rounded float: with a maximum of 1, 1.00000001 is refused although
    // it would round to 1.0f.
    if (!range.Contains(number)) {
        faults.ExpectedGot(place, range.Text(), value);
        return std::nullopt;
    }
    return static_cast<float>(number);
}

std::optional<std::string> ReadJsonString(const ordered_json& value, const std::string& place,
                                          JsonFaults& faults, bool nonEmpty) {
    // The type test must come first, as get_ref throws when the value is not a string.
    if (!value.is_string() || (nonEmpty && value.get_ref<const std::string&>().empty())) {
        faults.ExpectedGot(place, nonEmpty ? "a non-empty string" : "a string", value);
        return std::nullopt;
    }
    return value.get<std::string>();
}

std::optional<int32_t> ReadJsonEnumerator(const ordered_json& value, const std::string& place,
                                          JsonFaults& faults, const std::vector<std::string_view>& names,
                                          std::string_view expected) {
    const auto count = static_cast<int64_t>(names.size());
    if (value.is_number_integer()) {
        // An unsigned value beyond int64_t is capped at its maximum; a plain cast could turn it
        // negative. Capped, it still fails the upper test below.
        const int64_t number = value.is_number_unsigned()
                                   ? static_cast<int64_t>(std::min<uint64_t>(
                                         value.get<uint64_t>(), std::numeric_limits<int64_t>::max()))
                                   : value.get<int64_t>();
        // With three names the values 0 to 2 pass and 3 is refused. An empty name list refuses
        // every integer.
        if (number < 0 || number >= count) {
            faults.AddUnreadable(place, fmt::format("expected {} (or its value 0 to {}), got {}", expected,
                                                    count - 1, number));
            return std::nullopt;
        }
        return static_cast<int32_t>(number);
    }
    // Floating numbers end up here too, so 1.0 is refused even where 1 would be accepted.
    if (!value.is_string()) {
        faults.ExpectedGot(place, expected, value);
        return std::nullopt;
    }
    const auto& name = value.get_ref<const std::string&>();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) {
        // The position in names is the enumerator's value, so the list must follow the order of
        // the enumeration.
        return static_cast<int32_t>(found - names.begin());
    }
    // A name that differs only in case is still refused; the near match only adds a hint to the
    // message. "plain" against "Plain" gives none and suggests "Plain".
    const std::string near = NearName(name, names);
    faults.AddUnreadable(place,
                         fmt::format("unknown name \"{}\": expected {}{}", name, expected,
                                     near.empty() ? "" : fmt::format(" (did you mean \"{}\"?)", near)));
    return std::nullopt;
}

// --- Objects, field by field ---

JsonObjectReader::JsonObjectReader(const ordered_json& value, std::string place, JsonFaults& faults,
                                   std::string_view expected)
    : object_(value.is_object() ? &value : nullptr), place_(std::move(place)), faults_(faults) {
    // From here on a null object_ means the fault has been reported, and the lookups stay silent
    // because of it.
    if (object_ == nullptr) {
        faults_.ExpectedGot(place_, expected, value);
    }
}

const ordered_json* JsonObjectReader::Optional(std::string_view name) {
    // Noted before anything can return, so that absent members also appear in the list of expected
    // names.
    asked_.emplace_back(name);
    if (object_ == nullptr) {
        return nullptr;
    }
    const auto found = object_->find(std::string(name));
    // Points into the caller's document, so it holds only while that document lives and is not
    // changed.
    return found == object_->end() ? nullptr : &*found;
}

const ordered_json* JsonObjectReader::Required(std::string_view name, std::string_view expected) {
    const ordered_json* member = Optional(name);
    // Only a real object can lack a member; otherwise the constructor has already reported the
    // value. A member present as null is not missing: it is returned, and the typed readers then
    // refuse it with "got null".
    if (member == nullptr && object_ != nullptr) {
        faults_.AddUnreadable(PlaceOf(name), fmt::format("missing (expected {})", expected));
    }
    return member;
}

std::optional<bool> JsonObjectReader::Bool(std::string_view name) {
    const ordered_json* member = Required(name, "true or false");
    // None can mean missing or of the wrong type; either way exactly one fault has been recorded
    // at the member's place.
    return member != nullptr ? ReadJsonBool(*member, PlaceOf(name), faults_) : std::nullopt;
}

std::optional<int32_t> JsonObjectReader::Integer(std::string_view name, const JsonIntegerRange& range) {
    const ordered_json* member = Required(name, "an integer");
    // The range matters only for a member that is present; a missing one is reported without its
    // limits.
    return member != nullptr ? ReadJsonInteger(*member, PlaceOf(name), faults_, range) : std::nullopt;
}

std::optional<float> JsonObjectReader::Float(std::string_view name, const JsonNumberRange& range) {
    const ordered_json* member = Required(name, "a number");
    return member != nullptr ? ReadJsonFloat(*member, PlaceOf(name), faults_, range) : std::nullopt;
}

std::optional<std::string> JsonObjectReader::String(std::string_view name, bool nonEmpty) {
    const ordered_json* member = Required(name, "a string");
    return member != nullptr ? ReadJsonString(*member, PlaceOf(name), faults_, nonEmpty) : std::nullopt;
}

// Call this after the last lookup: a member asked for later would be reported as unknown here.
void JsonObjectReader::ReportUnknownFields() {
    if (object_ == nullptr) {
        return;
    }
    std::string list;
    for (const std::string& name : asked_) {
        list += list.empty() ? name : ", " + name;
    }
    for (auto it = object_->begin(); it != object_->end(); ++it) {
        if (std::find(asked_.begin(), asked_.end(), it.key()) == asked_.end()) {
            // Uses Add, not AddUnreadable, so an extra field does not make the object count as
            // damaged. With a and b asked for, a member c gives "unknown field (expected one of:
            // a, b)".
            faults_.Add(PlaceOf(it.key()), fmt::format("unknown field (expected one of: {})", list));
        }
    }
}

} // namespace engine

/*
 * Holds the non-template half of the JSON record mapping: the checks and conversions that the
 * header's templates call for each value. Readers test the JSON type first, then the range, and
 * either return the converted value or throw a JsonError that names the place. Writers come in
 * pairs, one building a JSON value and one appending text, and both send non-finite numbers
 * through the same fallback. The path nodes passed along are turned into text only when an error
 * or warning is raised. Null counts as a type mismatch here, because ReadValue handles it before
 * calling these readers.
 */
#include "engine/serialize/JsonRecord.h"

#include "engine/log/Log.h"
#include "engine/serialize/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

using nlohmann::ordered_json;

namespace detail {

namespace {

// Only numbers include their value, as in "integer 7". Strings, arrays and objects give just their
// type, so a large subtree never ends up in an error message.
std::string DescribeValue(const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::null:
        return "null";
    case ordered_json::value_t::boolean:
        return "boolean";
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
        return "integer " + value.dump();
    case ordered_json::value_t::number_float:
        return "number " + value.dump();
    case ordered_json::value_t::string:
        return "string";
    case ordered_json::value_t::array:
        return "array";
    case ordered_json::value_t::object:
        return "object";
    case ordered_json::value_t::binary:
        return "binary";
    case ordered_json::value_t::discarded:
        break;
    }
    return "discarded";
}

[[noreturn]] void ThrowOutOfRange(const JsonPath& path, const ordered_json& got, std::string_view range) {
    throw JsonError(fmt::format("JSON value out of range at '{}': {} does not fit in {}", path.ToString(),
                                got.dump(), range));
}

ordered_json WriteNonFinite(double value, const JsonPath& path) {
    // JSON has no NaN or infinity; the component engine writes them as bare words that no reader
    // accepts, which would make the whole save unreadable. 0 keeps the file valid, and the warning
    // points at the field whose value went wrong.
    Log::Warning("JSON write: non-finite number {} at '{}' written as 0", value, path.ToString());
    return ordered_json(0.0);
}

} // namespace

std::string JsonPath::ToString() const {
    std::vector<const JsonPath*> nodes;
    for (const JsonPath* node = this; node != nullptr && node->kind != Kind::Root; node = node->parent) {
        nodes.push_back(node);
    }
    std::reverse(nodes.begin(), nodes.end());
    std::string text;
    for (const JsonPath* step : nodes) {
        const JsonPath& node = *step;
        switch (node.kind) {
        case Kind::Member:
            // The dot separates a member from what precedes it, so the first member gets none.
            if (!text.empty()) {
                text += '.';
            }
            text += node.name;
            break;
        case Kind::Index:
            text += fmt::format("[{}]", node.index);
            break;
        case Kind::Key:
            text += fmt::format("[\"{}\"]", node.name);
            break;
        case Kind::Root:
            break;
        }
    }
    return text;
}

// Never returning lets the readers below end on this call without a return statement.
void ThrowTypeMismatch(const JsonPath& path, std::string_view expected, const ordered_json& got) {
    throw JsonError(fmt::format("JSON type mismatch at '{}': expected {}, got {}", path.ToString(), expected,
                                DescribeValue(got)));
}

void ExpectObject(const ordered_json& value, const JsonPath& path) {
    if (value.is_object()) {
        return;
    }
    // The root's path text is empty, so the usual message would name no place.
    if (path.kind == JsonPath::Kind::Root) {
        throw JsonError("JSON must represent an object type.");
    }
    ThrowTypeMismatch(path, "object", value);
}

void ExpectArray(const ordered_json& value, const JsonPath& path) {
    if (!value.is_array()) {
        ThrowTypeMismatch(path, "array", value);
    }
}

// object must already be a JSON object, which callers ensure with ExpectObject. cursor is the
// position just after the last member found. With members a, b, c and lookups a, c, b: a matches
// at 0 and sets cursor to 1; c misses at 1, is found by the scan and sets it to 3; b skips the
// guess, since 3 is the size, and the scan sets it to 2.
const ordered_json* FindMember(const ordered_json& object, std::string_view name, std::size_t& cursor) {
    const auto& members = object.get_ref<const ordered_json::object_t&>();
    // Text we wrote has members in field order, so the next member is almost always the one asked
    // for; the scan only runs for hand-edited or older files.
    if (cursor < members.size()) {
        const auto next = std::next(members.begin(), static_cast<std::ptrdiff_t>(cursor));
        if (next->first == name) {
            ++cursor;
            return &next->second;
        }
    }
    std::size_t position = 0;
    for (const auto& [key, value] : members) {
        ++position;
        if (key == name) {
            cursor = position;
            return &value;
        }
    }
    // cursor stays as it was, so a field missing from the JSON does not spoil the guess for the
    // next one.
    return nullptr;
}

std::int64_t ReadSignedInteger(const ordered_json& value, std::int64_t minimum, std::int64_t maximum,
                               const JsonPath& path) {
    // Must come before the is_number_integer test, which is also true for unsigned values; reading
    // those as signed would wrap large ones. Only the upper bound is checked, which relies on
    // minimum being zero or less and maximum not being negative, as the limits of a signed type
    // are. For an 8-bit field, 200 exceeds 127 and throws.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(maximum)) {
            ThrowOutOfRange(path, value, fmt::format("{}..{}", minimum, maximum));
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < minimum || number > maximum) {
            ThrowOutOfRange(path, value, fmt::format("{}..{}", minimum, maximum));
        }
        return number;
    }
    // Floating-point values end here even when whole, so 2.0 is a type mismatch rather than a
    // range error.
    ThrowTypeMismatch(path, "integer", value);
}

std::uint64_t ReadUnsignedInteger(const ordered_json& value, std::uint64_t maximum, const JsonPath& path) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > maximum) {
            ThrowOutOfRange(path, value, fmt::format("0..{}", maximum));
        }
        return number;
    }
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so a signed one here is negative (or
        // came from an in-memory value).
        const auto number = value.get<std::int64_t>();
        // The sign is tested before the cast, since -1 would become the largest 64-bit value and
        // pass when maximum is that value.
        if (number < 0 || static_cast<std::uint64_t>(number) > maximum) {
            ThrowOutOfRange(path, value, fmt::format("0..{}", maximum));
        }
        return static_cast<std::uint64_t>(number);
    }
    ThrowTypeMismatch(path, "integer", value);
}

bool ReadBoolean(const ordered_json& value, const JsonPath& path) {
    if (!value.is_boolean()) {
        ThrowTypeMismatch(path, "boolean", value);
    }
    return value.get<bool>();
}

// Integers are accepted for floating-point fields. Those beyond 2^53 in magnitude may be rounded
// to the nearest double.
double ReadDouble(const ordered_json& value, const JsonPath& path) {
    if (value.is_number_float()) {
        return value.get<double>();
    }
    if (value.is_number_unsigned()) {
        return static_cast<double>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return static_cast<double>(value.get<std::int64_t>());
    }
    ThrowTypeMismatch(path, "number", value);
}

float ReadFloat(const ordered_json& value, const JsonPath& path) {
    const double number = ReadDouble(value, path);
    // Parsed text is always finite; only an in-memory value can carry NaN or infinity, and it passes
    // through as it is.
    if (std::isfinite(number) && !RoundsToFiniteFloat(number)) {
        ThrowOutOfRange(path, value, "float");
    }
    return static_cast<float>(number);
}

std::string ReadString(const ordered_json& value, const JsonPath& path) {
    if (!value.is_string()) {
        ThrowTypeMismatch(path, "string", value);
    }
    return value.get<std::string>();
}

ordered_json WriteFloat(float value, const JsonPath& path) {
    if (!std::isfinite(value)) {
        return WriteNonFinite(static_cast<double>(value), path);
    }
    // Widening the float directly would expose its binary error: 0.1f would become
    // 0.10000000149011612 instead of 0.1.
    return ordered_json(ShortestFloatValue(value));
}

void AppendFloatText(float value, const JsonPath& path, std::string& out) {
    if (!std::isfinite(value)) {
        // Going through WriteNonFinite keeps the logged warning and the substituted zero the same
        // as in WriteFloat.
        AppendJsonText(WriteNonFinite(static_cast<double>(value), path), out);
        return;
    }
    AppendShortestFloatText(value, out);
}

void AppendDoubleText(double value, const JsonPath& path, std::string& out) {
    if (!std::isfinite(value)) {
        AppendJsonText(WriteNonFinite(value, path), out);
        return;
    }
    out += ShortestNumberText(value);
}

ordered_json WriteDouble(double value, const JsonPath& path) {
    if (!std::isfinite(value)) {
        return WriteNonFinite(value, path);
    }
    // nlohmann dumps a double in its shortest round-trip form already.
    return ordered_json(value);
}

} // namespace detail

} // namespace engine

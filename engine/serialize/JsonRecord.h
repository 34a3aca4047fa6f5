#pragma once

// JSON mapping of records (structs with a RECORD_FIELDS list) on nlohmann::ordered_json.
//
// Field types and their JSON:
// - bool -> true/false; any integer type -> integer; enum -> its underlying integer.
// - float -> number holding the double of the float's shortest text, so ToJsonText writes 0.1f as
//   0.1 and it reads back to the same float; double -> number, written in its shortest form.
// - std::string -> string, UTF-8 bytes as they are.
// - nested record -> object, members in declaration order (a base record's fields first).
// - std::vector<T> -> array; std::map<std::string, T> -> object in key order.
// - std::optional<T> -> the value, or null when empty.
// - "shapes": a struct of exactly the arithmetic members x, y (or x, y, z; x, y, z, w; r, g, b, a), all
//   of one type and nothing else (its size is checked) -> {"x":..,"y":..} and so on. This covers the
//   math types (Vector2Int, Vector3, Quaternion, Color...) without naming them.
//
// Reading rules:
// - Members present in the JSON overwrite the field; missing members keep the field's current value
//   (for a fresh record, its initial value); unknown members are ignored.
// - null keeps the current value too, except for std::optional, where null means empty.
// - A present array or map replaces the whole list; its elements start from T{} (a record element
//   therefore from its initial values) and are then read.
// - Integer fields accept only JSON integers within the type's range (1.5, 2.0 and 1e3 are errors);
//   float and double fields accept integers and numbers; a float field rejects numbers beyond the
//   float range. Enums accept any integer of the underlying type, named enumerator or not.
// - Shape and record members follow the same rules, so {"x":3} changes only x.
//
// Non-finite floats (NaN, infinities) have no JSON form: they are written as 0 and a warning naming
// the member is logged, so a save still completes.
//
// Declaring records: give class-type fields an initialiser (`std::string id{};`, `Vector2Int pos{};`),
// since GCC's -Wextra flags designated initialisers that skip a field without one. A derived record's
// base has no name to designate, so initialise those positionally: `GridData{{.version = 2}, {...}}`.

#include "engine/serialize/JsonError.h"
#include "engine/serialize/JsonText.h"
#include "engine/serialize/RecordFields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// --- Internals shared by the templates ---
namespace detail {

/// Where a value sits inside the top-level record; nodes live on the stack of the reader or writer and
/// are only turned into text when an error or warning names the place.
struct JsonPath {
    enum class Kind : std::uint8_t { Root, Member, Index, Key };

    const JsonPath* parent = nullptr;
    Kind kind = Kind::Root;
    std::string_view name;
    std::size_t index = 0;

    /// The path of member name of this object (valid while this node and name live).
    JsonPath Member(std::string_view memberName) const { return {this, Kind::Member, memberName, 0}; }
    /// The path of element position of this array.
    JsonPath Index(std::size_t position) const { return {this, Kind::Index, {}, position}; }
    /// The path of the entry key of this map.
    JsonPath Key(std::string_view key) const { return {this, Kind::Key, key, 0}; }
    /// Text such as breakableObjects[2].health or stages["first"].size; empty for the root.
    std::string ToString() const;
};

/// Throws JsonError("JSON type mismatch at '<path>': expected <expected>, got <what value is>").
[[noreturn]] void ThrowTypeMismatch(const JsonPath& path, std::string_view expected,
                                    const nlohmann::ordered_json& got);
/// Throws JsonError when value is not an object, with the top-level message at the root.
void ExpectObject(const nlohmann::ordered_json& value, const JsonPath& path);
/// Throws JsonError when value is not an array.
void ExpectArray(const nlohmann::ordered_json& value, const JsonPath& path);

/// The member called name of object, or null; cursor remembers where the previous find ended, so
/// members in declaration order are found in one pass.
const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& object, std::string_view name,
                                         std::size_t& cursor);

/// Reads a JSON integer within [minimum, maximum] or throws JsonError.
std::int64_t ReadSignedInteger(const nlohmann::ordered_json& value, std::int64_t minimum,
                               std::int64_t maximum, const JsonPath& path);
/// Reads a JSON integer within [0, maximum] or throws JsonError.
std::uint64_t ReadUnsignedInteger(const nlohmann::ordered_json& value, std::uint64_t maximum,
                                  const JsonPath& path);
/// Reads a JSON boolean or throws JsonError.
bool ReadBoolean(const nlohmann::ordered_json& value, const JsonPath& path);
/// Reads a JSON number (integer or not) or throws JsonError.
double ReadDouble(const nlohmann::ordered_json& value, const JsonPath& path);
/// Reads a JSON number that rounds to a finite float (or a non-finite in-memory value) or throws JsonError.
float ReadFloat(const nlohmann::ordered_json& value, const JsonPath& path);
/// Reads a JSON string or throws JsonError.
std::string ReadString(const nlohmann::ordered_json& value, const JsonPath& path);

/// A float as its shortest round-trip number; non-finite as 0 with a logged warning.
nlohmann::ordered_json WriteFloat(float value, const JsonPath& path);
/// A double as a number; non-finite as 0 with a logged warning.
nlohmann::ordered_json WriteDouble(double value, const JsonPath& path);
/// Appends the text of WriteFloat(value, path) to out.
void AppendFloatText(float value, const JsonPath& path, std::string& out);
/// Appends the text of WriteDouble(value, path) to out.
void AppendDoubleText(double value, const JsonPath& path, std::string& out);

template <class T> inline constexpr bool ALWAYS_FALSE = false;

template <class T> inline constexpr bool IS_VECTOR = false;
template <class T, class A> inline constexpr bool IS_VECTOR<std::vector<T, A>> = true;

template <class T> inline constexpr bool IS_OPTIONAL = false;
template <class T> inline constexpr bool IS_OPTIONAL<std::optional<T>> = true;

template <class T> inline constexpr bool IS_STRING_MAP = false;
template <class T, class C, class A>
inline constexpr bool IS_STRING_MAP<std::map<std::string, T, C, A>> = true;

// --- Shapes: structs of named arithmetic components ---

template <class T>
concept HasX = requires {
    requires std::is_member_object_pointer_v<decltype(&T::x)>;
};
template <class T>
concept HasY = requires {
    requires std::is_member_object_pointer_v<decltype(&T::y)>;
};
template <class T>
concept HasZ = requires {
    requires std::is_member_object_pointer_v<decltype(&T::z)>;
};
template <class T>
concept HasW = requires {
    requires std::is_member_object_pointer_v<decltype(&T::w)>;
};
template <class T>
concept HasRgba = requires {
    requires std::is_member_object_pointer_v<decltype(&T::r)>;
    requires std::is_member_object_pointer_v<decltype(&T::g)>;
    requires std::is_member_object_pointer_v<decltype(&T::b)>;
    requires std::is_member_object_pointer_v<decltype(&T::a)>;
};

/// All components share one non-const, non-bool arithmetic type and the struct holds nothing else.
template <class T, class First, class... Rest>
concept PackedComponents =
    std::is_arithmetic_v<First> && !std::is_const_v<First> && !std::is_same_v<First, bool> &&
    (std::is_same_v<First, Rest> && ...) && sizeof(T) == (1 + sizeof...(Rest)) * sizeof(First);

template <class T>
concept ShapeXy = HasX<T> && HasY<T> && PackedComponents<T, decltype(T::x), decltype(T::y)>;
template <class T>
concept ShapeXyz =
    HasX<T> && HasY<T> && HasZ<T> && PackedComponents<T, decltype(T::x), decltype(T::y), decltype(T::z)>;
template <class T>
concept ShapeXyzw = HasX<T> && HasY<T> && HasZ<T> && HasW<T> &&
    PackedComponents<T, decltype(T::x), decltype(T::y), decltype(T::z), decltype(T::w)>;
template <class T>
concept ShapeRgba =
    HasRgba<T> && PackedComponents<T, decltype(T::r), decltype(T::g), decltype(T::b), decltype(T::a)>;

template <class T>
concept Shape = !JsonRecord<T> && (ShapeXy<T> || ShapeXyz<T> || ShapeXyzw<T> || ShapeRgba<T>);

/// Calls visit(name, component) for each component of a shape, in x, y, z, w or r, g, b, a order.
template <class S, class Visitor> void VisitShapeComponents(S& shape, Visitor&& visit) {
    using T = std::remove_const_t<S>;
    if constexpr (ShapeRgba<T>) {
        visit("r", shape.r);
        visit("g", shape.g);
        visit("b", shape.b);
        visit("a", shape.a);
    } else if constexpr (ShapeXyzw<T>) {
        visit("x", shape.x);
        visit("y", shape.y);
        visit("z", shape.z);
        visit("w", shape.w);
    } else if constexpr (ShapeXyz<T>) {
        visit("x", shape.x);
        visit("y", shape.y);
        visit("z", shape.z);
    } else {
        visit("x", shape.x);
        visit("y", shape.y);
    }
}

// --- Writing ---

template <class T> nlohmann::ordered_json WriteValue(const T& value, const JsonPath& path);

template <class T> nlohmann::ordered_json WriteRecord(const T& record, const JsonPath& path) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    T::EngineVisitRecordFields(record, [&](std::string_view name, const auto& field) {
        object.emplace(std::string(name), WriteValue(field, path.Member(name)));
    });
    return object;
}

template <class T> nlohmann::ordered_json WriteValue(const T& value, const JsonPath& path) {
    using nlohmann::ordered_json;
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        return ordered_json(value);
    } else if constexpr (std::is_integral_v<T>) {
        // Widened explicitly so char types are numbers too.
        if constexpr (std::is_signed_v<T>) {
            return ordered_json(static_cast<std::int64_t>(value));
        } else {
            return ordered_json(static_cast<std::uint64_t>(value));
        }
    } else if constexpr (std::is_enum_v<T>) {
        return WriteValue(static_cast<std::underlying_type_t<T>>(value), path);
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(value, path);
    } else if constexpr (std::is_floating_point_v<T>) {
        return WriteDouble(static_cast<double>(value), path);
    } else if constexpr (JsonRecord<T>) {
        return WriteRecord(value, path);
    } else if constexpr (Shape<T>) {
        ordered_json object = ordered_json::object();
        VisitShapeComponents(value, [&](std::string_view name, const auto& component) {
            object.emplace(std::string(name), WriteValue(component, path.Member(name)));
        });
        return object;
    } else if constexpr (IS_VECTOR<T>) {
        ordered_json array = ordered_json::array();
        array.get_ref<ordered_json::array_t&>().reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A named element, not auto&, so std::vector<bool>'s proxies arrive as bool.
            const typename T::value_type& element = value[i];
            array.push_back(WriteValue(element, path.Index(i)));
        }
        return array;
    } else if constexpr (IS_OPTIONAL<T>) {
        return value.has_value() ? WriteValue(*value, path) : ordered_json(nullptr);
    } else if constexpr (IS_STRING_MAP<T>) {
        ordered_json object = ordered_json::object();
        for (const auto& [key, element] : value) {
            object.emplace(key, WriteValue(element, path.Key(key)));
        }
        return object;
    } else {
        static_assert(ALWAYS_FALSE<T>,
                      "this field type has no JSON mapping (see engine/serialize/JsonRecord.h)");
    }
}

// --- Writing text ---
// The same text as DumpJsonText(WriteValue(...)), written straight from the fields: a saved record is
// turned into text about once a second, and building its json tree first cost an allocation per member.

template <class T> void AppendValueText(const T& value, const JsonPath& path, std::string& out);

/// Appends `{"name":` (first) or `,"name":` in one step. Field and shape component names are C++
/// identifiers, which JSON writes as they are.
inline void AppendMemberStart(bool first, std::string_view name, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + name.size() + 4);
    char* cursor = out.data() + start;
    *cursor++ = first ? '{' : ',';
    *cursor++ = '"';
    name.copy(cursor, name.size());
    cursor += name.size();
    *cursor++ = '"';
    *cursor = ':';
}

template <class T> void AppendRecordText(const T& record, const JsonPath& path, std::string& out) {
    bool first = true;
    T::EngineVisitRecordFields(record, [&](std::string_view name, const auto& field) {
        AppendMemberStart(first, name, out);
        first = false;
        AppendValueText(field, path.Member(name), out);
    });
    out += first ? "{}" : "}";
}

/// A record whose text follows from its bytes alone: integers, booleans and enums only (a float has
/// several byte patterns of one value and its own text table; strings and lists own memory), small.
template <class T>
inline constexpr bool IS_BYTE_KEYED_RECORD = JsonRecord<T>&& std::is_trivially_copyable_v<T>&&
                                                 std::has_unique_object_representations_v<T> &&
                                             sizeof(T) <= 32;

/// The texts of the element records a thread wrote last, by their bytes. A saved list of such records (the
/// pieces on the roads: a thousand entries, written once a second) changes by a few entries between two
/// saves, so most entries' texts are copied instead of written digit by digit. Direct-mapped: an entry
/// whose slot another took is written anew, which gives the same text.
template <class T> class ElementTextMemo {
public:
    static ElementTextMemo& ForThisThread() {
        thread_local ElementTextMemo memo;
        return memo;
    }

    /// Appends the text AppendRecordText writes for value.
    void Append(const T& value, const JsonPath& path, std::string& out) {
        Key key{};
        std::memcpy(key.data(), &value, sizeof(T));
        Slot& slot = slots_[SlotOf(key)];
        if (!slot.used || !SameKey(slot.key, key)) {
            slot.used = false; // until its text is whole
            slot.text.clear();
            AppendRecordText(value, path, slot.text);
            slot.key = key;
            slot.used = true;
        }
        out.append(slot.text);
    }

private:
    static constexpr std::size_t SLOTS = 4096; // a power of two, above the largest lists' distinct entries
    // The record's bytes in whole words (the rest zero), compared and hashed word by word in place: a
    // thousand entries a save, where a call to memcmp each would cost more than the copy of the text.
    using Key = std::array<std::uint64_t, (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t)>;
    struct Slot {
        Key key{};
        bool used = false;
        std::string text;
    };

    static bool SameKey(const Key& a, const Key& b) {
        std::uint64_t difference = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            difference |= a[i] ^ b[i];
        }
        return difference == 0;
    }

    static std::size_t SlotOf(const Key& key) {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (const std::uint64_t word : key) {
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        }
        return static_cast<std::size_t>(hash) & (SLOTS - 1);
    }

    std::vector<Slot> slots_ = std::vector<Slot>(SLOTS);
};

template <class T> void AppendValueText(const T& value, const JsonPath& path, std::string& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        AppendJsonString(value, out);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        // Widened as WriteValue widens them, so char types are numbers too.
        if constexpr (std::is_signed_v<T>) {
            AppendJsonInteger(static_cast<std::int64_t>(value), out);
        } else {
            AppendJsonInteger(static_cast<std::uint64_t>(value), out);
        }
    } else if constexpr (std::is_enum_v<T>) {
        AppendValueText(static_cast<std::underlying_type_t<T>>(value), path, out);
    } else if constexpr (std::is_same_v<T, float>) {
        AppendFloatText(value, path, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        AppendDoubleText(static_cast<double>(value), path, out);
    } else if constexpr (JsonRecord<T>) {
        AppendRecordText(value, path, out);
    } else if constexpr (Shape<T>) {
        bool first = true;
        VisitShapeComponents(value, [&](std::string_view name, const auto& component) {
            AppendMemberStart(first, name, out); // x, y, z, w or r, g, b, a
            first = false;
            AppendValueText(component, path.Member(name), out);
        });
        out += '}';
    } else if constexpr (IS_VECTOR<T>) {
        out += '[';
        if constexpr (IS_BYTE_KEYED_RECORD<typename T::value_type>) {
            auto& memo = ElementTextMemo<typename T::value_type>::ForThisThread();
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                memo.Append(value[i], path.Index(i), out);
            }
        } else {
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                // A named element, not auto&, so std::vector<bool>'s proxies arrive as bool.
                const typename T::value_type& element = value[i];
                AppendValueText(element, path.Index(i), out);
            }
        }
        out += ']';
    } else if constexpr (IS_OPTIONAL<T>) {
        if (value.has_value()) {
            AppendValueText(*value, path, out);
        } else {
            out += "null";
        }
    } else if constexpr (IS_STRING_MAP<T>) {
        out += '{';
        bool first = true;
        for (const auto& [key, element] : value) {
            if (!first) {
                out += ',';
            }
            first = false;
            AppendJsonString(key, out);
            out += ':';
            AppendValueText(element, path.Key(key), out);
        }
        out += '}';
    } else {
        static_assert(ALWAYS_FALSE<T>,
                      "this field type has no JSON mapping (see engine/serialize/JsonRecord.h)");
    }
}

// --- Reading ---

template <class T> void ReadValue(const nlohmann::ordered_json& json, T& value, const JsonPath& path);

template <class T> void ReadRecord(const nlohmann::ordered_json& json, T& record, const JsonPath& path) {
    ExpectObject(json, path);
    std::size_t cursor = 0;
    T::EngineVisitRecordFields(record, [&](std::string_view name, auto& field) {
        if (const nlohmann::ordered_json* member = FindMember(json, name, cursor)) {
            ReadValue(*member, field, path.Member(name));
        }
    });
}

template <class T> void ReadValue(const nlohmann::ordered_json& json, T& value, const JsonPath& path) {
    if (json.is_null()) {
        // null keeps the current value, except that it empties an optional.
        if constexpr (IS_OPTIONAL<T>) {
            value.reset();
        }
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        value = ReadBoolean(json, path);
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_signed_v<T>) {
            value = static_cast<T>(
                ReadSignedInteger(json, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), path));
        } else {
            value = static_cast<T>(ReadUnsignedInteger(json, std::numeric_limits<T>::max(), path));
        }
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> underlying{};
        ReadValue(json, underlying, path);
        value = static_cast<T>(underlying);
    } else if constexpr (std::is_same_v<T, float>) {
        value = ReadFloat(json, path);
    } else if constexpr (std::is_floating_point_v<T>) {
        value = static_cast<T>(ReadDouble(json, path));
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = ReadString(json, path);
    } else if constexpr (JsonRecord<T>) {
        ReadRecord(json, value, path);
    } else if constexpr (Shape<T>) {
        ExpectObject(json, path);
        std::size_t cursor = 0;
        VisitShapeComponents(value, [&](std::string_view name, auto& component) {
            if (const nlohmann::ordered_json* member = FindMember(json, name, cursor)) {
                ReadValue(*member, component, path.Member(name));
            }
        });
    } else if constexpr (IS_VECTOR<T>) {
        ExpectArray(json, path);
        T list;
        list.reserve(json.size());
        for (std::size_t i = 0; i < json.size(); ++i) {
            typename T::value_type element{};
            ReadValue(json[i], element, path.Index(i));
            list.push_back(std::move(element));
        }
        value = std::move(list);
    } else if constexpr (IS_OPTIONAL<T>) {
        typename T::value_type inner = value.has_value() ? *value : typename T::value_type{};
        ReadValue(json, inner, path);
        value = std::move(inner);
    } else if constexpr (IS_STRING_MAP<T>) {
        ExpectObject(json, path);
        T map;
        for (const auto& [key, member] : json.get_ref<const nlohmann::ordered_json::object_t&>()) {
            typename T::mapped_type element{};
            ReadValue(member, element, path.Key(key));
            map.insert_or_assign(key, std::move(element));
        }
        value = std::move(map);
    } else {
        static_assert(ALWAYS_FALSE<T>,
                      "this field type has no JSON mapping (see engine/serialize/JsonRecord.h)");
    }
}

} // namespace detail

// --- Records ---

/// The record as a JSON object, members in declaration order (base fields first). Write it with
/// DumpJsonText: nlohmann's own dump() reads back the same but writes some floats with 17 digits.
template <JsonRecord T> nlohmann::ordered_json ToJson(const T& record) {
    return detail::WriteRecord(record, detail::JsonPath{});
}

/// Overwrites the fields of record named in json (see the reading rules above); on JsonError record is
/// left unchanged.
template <JsonRecord T> void FromJson(const nlohmann::ordered_json& json, T& record) {
    detail::ExpectObject(json, detail::JsonPath{});
    T result = record;
    detail::ReadRecord(json, result, detail::JsonPath{});
    record = std::move(result);
}

/// The record as compact JSON text (see DumpJsonText).
template <JsonRecord T> std::string ToJsonText(const T& record) {
    std::string text;
    detail::AppendRecordText(record, detail::JsonPath{}, text);
    return text;
}

/// Appends ToJsonText(record) to out: a caller that keeps out between records reuses its memory.
template <JsonRecord T> void AppendJsonRecordText(const T& record, std::string& out) {
    detail::AppendRecordText(record, detail::JsonPath{}, out);
}

/// A fresh record (initial values) overwritten from JSON text; throws JsonError.
template <JsonRecord T> T FromJsonText(std::string_view text) {
    const nlohmann::ordered_json json = ParseJsonText(text);
    T record{};
    detail::ReadRecord(json, record, detail::JsonPath{});
    return record;
}

/// Overwrites the fields of record named in the JSON text; on JsonError record is left unchanged.
template <JsonRecord T> void FromJsonTextOverwrite(std::string_view text, T& record) {
    FromJson(ParseJsonText(text), record);
}

} // namespace engine

#pragma once

#include "engine/serialize/JsonError.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

/// Parses JSON text; a leading UTF-8 byte-order mark is skipped. Throws JsonError("JSON parse error:
/// line L, column C: <reason>") for malformed text, invalid UTF-8 in strings and numbers beyond double.
nlohmann::ordered_json ParseJsonText(std::string_view text);

/// Bounds on a document from outside (content files, remote payloads), so a hostile or broken one gets
/// an error instead of eating memory and time. The defaults leave room for the largest stage many times.
struct JsonLimits {
    /// Bytes of text, the byte-order mark included.
    std::size_t maxBytes = std::size_t{4} << 20;
    /// Arrays and objects open at once; the top level counts 1.
    std::size_t maxDepth = 64;
    /// Elements of one array or members of one object.
    std::size_t maxEntries = 100000;
};

/// As ParseJsonText, after checking the text against limits without building anything: throws
/// JsonError("JSON text of N bytes is over the limit of M bytes"), ("JSON nesting deeper than D levels
/// at line L, column C") or ("JSON array at line L, column C has more than N entries"; "object" for an
/// object, placed at its opening bracket).
nlohmann::ordered_json ParseJsonText(std::string_view text, const JsonLimits& limits);

/// Compact JSON text: members in the object's order, UTF-8 as is (no \u escapes for non-ASCII), no
/// byte-order mark, every number in its shortest form that reads back to the same double (see
/// ShortestNumberText), non-finite numbers as null; invalid UTF-8 in a string becomes U+FFFD so the
/// text can always be written.
std::string DumpJsonText(const nlohmann::ordered_json& json);
/// Appends DumpJsonText(json) to out.
void AppendJsonText(const nlohmann::ordered_json& json, std::string& out);
/// Appends the text DumpJsonText writes for the string text (quoted, escaped) to out.
void AppendJsonString(std::string_view text, std::string& out);
/// Appends the text DumpJsonText writes for the integer value to out (decimal, as nlohmann writes it).
template <class Integer> void AppendJsonInteger(Integer value, std::string& out) {
    static_assert(std::is_same_v<Integer, std::int64_t> || std::is_same_v<Integer, std::uint64_t>);
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
}

} // namespace engine

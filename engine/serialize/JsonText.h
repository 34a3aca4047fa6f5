#pragma once

#include "engine/serialize/JsonError.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

/// Parses JSON text; a leading UTF-8 byte-order mark is skipped. Throws JsonError("JSON parse error:
/// line L, column C: <reason>") for malformed text, invalid UTF-8 in strings and numbers beyond double.
nlohmann::ordered_json ParseJsonText(std::string_view text);

/// Compact JSON text: members in the object's order, UTF-8 as is (no \u escapes for non-ASCII), no
/// byte-order mark, every number in its shortest form that reads back to the same double (see
/// ShortestNumberText), non-finite numbers as null; invalid UTF-8 in a string becomes U+FFFD so the
/// text can always be written.
std::string DumpJsonText(const nlohmann::ordered_json& json);

} // namespace engine

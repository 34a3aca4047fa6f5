#include "engine/serialize/JsonText.h"

#include "engine/serialize/NumberText.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <vector>

namespace engine {

using nlohmann::ordered_json;

namespace {

constexpr auto INVALID_UTF8 = ordered_json::error_handler_t::replace;

/// Whether nlohmann would write text as it stands between quotes: printable ASCII without a quote or a
/// backslash (it escapes only those two, control characters and invalid UTF-8).
bool IsPlainText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            return false;
        }
    }
    return true;
}

void AppendString(std::string_view text, std::string& out) {
    // Record keys and most strings are plain: written directly, the same bytes without a json value and a
    // string made for each.
    if (IsPlainText(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // nlohmann's escaping, validation and U+FFFD replacement; only its numbers are replaced.
    out += ordered_json(std::string(text)).dump(-1, ' ', false, INVALID_UTF8);
}

void AppendValue(const ordered_json& value, std::string& out) {
    switch (value.type()) {
    case ordered_json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.get_ref<const ordered_json::object_t&>()) {
            if (!first) {
                out += ',';
            }
            first = false;
            AppendString(key, out);
            out += ':';
            AppendValue(member, out);
        }
        out += '}';
        break;
    }
    case ordered_json::value_t::array: {
        out += '[';
        bool first = true;
        for (const ordered_json& element : value.get_ref<const ordered_json::array_t&>()) {
            if (!first) {
                out += ',';
            }
            first = false;
            AppendValue(element, out);
        }
        out += ']';
        break;
    }
    case ordered_json::value_t::number_float:
        out += ShortestNumberText(value.get<double>());
        break;
    case ordered_json::value_t::number_integer:
        AppendJsonInteger(value.get<std::int64_t>(), out);
        break;
    case ordered_json::value_t::number_unsigned:
        AppendJsonInteger(value.get<std::uint64_t>(), out);
        break;
    case ordered_json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case ordered_json::value_t::string:
        AppendString(value.get_ref<const std::string&>(), out);
        break;
    default:
        out += value.dump(-1, ' ', false, INVALID_UTF8);
        break;
    }
}

/// Throws JsonError when text breaks limits. A scan of the bytes, strings skipped, so that a document
/// nested a million deep or a payload of a million elements is refused before the parser builds it.
/// Malformed text may scan oddly; the parser then reports it.
void CheckLimits(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) {
        throw JsonError(
            fmt::format("JSON text of {} bytes is over the limit of {} bytes", text.size(), limits.maxBytes));
    }
    struct Open {
        char bracket;
        std::size_t line;
        std::size_t column;
        std::size_t separators;
    };
    std::vector<Open> open;
    std::size_t line = 1;
    std::size_t column = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (c == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (open.size() >= limits.maxDepth) {
                throw JsonError(fmt::format("JSON nesting deeper than {} levels at line {}, column {}",
                                            limits.maxDepth, line, column));
            }
            open.push_back({c, line, column, 0});
            break;
        case ']':
        case '}':
            if (!open.empty()) {
                open.pop_back();
            }
            break;
        case ',':
            // n separators mean n + 1 entries.
            if (!open.empty() && ++open.back().separators >= limits.maxEntries) {
                const Open& container = open.back();
                throw JsonError(fmt::format("JSON {} at line {}, column {} has more than {} entries",
                                            container.bracket == '[' ? "array" : "object", container.line,
                                            container.column, limits.maxEntries));
            }
            break;
        default:
            break;
        }
    }
}

} // namespace

ordered_json ParseJsonText(std::string_view text, const JsonLimits& limits) {
    CheckLimits(text, limits);
    return ParseJsonText(text);
}

ordered_json ParseJsonText(std::string_view text) {
    // The component engine's files may start with a byte-order mark; it is not part of the JSON.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    try {
        return ordered_json::parse(text.data(), text.data() + text.size());
    } catch (const nlohmann::json::exception& error) {
        // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 5: ...";
        // keep the position and the reason, drop the tag and the repeated words.
        std::string_view detail = error.what();
        if (const auto tagEnd = detail.find("] ");
            detail.substr(0, 1) == "[" && tagEnd != std::string_view::npos) {
            detail.remove_prefix(tagEnd + 2);
        }
        constexpr std::string_view REPEATED = "parse error at ";
        if (detail.substr(0, REPEATED.size()) == REPEATED) {
            detail.remove_prefix(REPEATED.size());
        }
        throw JsonError(fmt::format("JSON parse error: {}", detail));
    }
}

std::string DumpJsonText(const ordered_json& json) {
    std::string out;
    AppendValue(json, out);
    return out;
}

void AppendJsonText(const ordered_json& json, std::string& out) {
    AppendValue(json, out);
}

void AppendJsonString(std::string_view text, std::string& out) {
    AppendString(text, out);
}

} // namespace engine

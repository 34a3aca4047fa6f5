#include "engine/serialize/NumberText.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Bit equality keeps -0 apart from +0, which == does not.
bool SameBits(float a, float b) {
    std::uint32_t aBits = 0;
    std::uint32_t bBits = 0;
    std::memcpy(&aBits, &a, sizeof a);
    std::memcpy(&bBits, &b, sizeof b);
    return aBits == bBits;
}

bool SameBits(double a, double b) {
    std::uint64_t aBits = 0;
    std::uint64_t bBits = 0;
    std::memcpy(&aBits, &a, sizeof a);
    std::memcpy(&bBits, &b, sizeof b);
    return aBits == bBits;
}

// nlohmann's layout limits: plain digits while the decimal point falls within 15 places to the
// right of the first digit and not more than 4 zeros after the point; exponent form beyond.
constexpr int MIN_PLAIN_EXPONENT = -4;
constexpr int MAX_PLAIN_EXPONENT = 15;

// A double at or beyond this magnitude rounds to infinity as a float: FLT_MAX plus half its unit in the
// last place (a tie rounds to even, which is infinity as FLT_MAX's significand is odd).
constexpr double FLOAT_ROUNDING_LIMIT = static_cast<double>(FLT_MAX) + 0x1p103;

// Below 2^24 every integer is a float and floats are spaced 1 or closer, so an integral float's shortest
// text is its own digits (no other decimal of as few digits reads back to it) and nlohmann's layout writes
// them plainly with ".0", as no integer below 2^24 has more than 15 digits.
constexpr float PLAIN_INTEGER_LIMIT = 0x1p24f;

// Recent floats' texts, by the float's bits: a saved record writes the same damage values second after
// second. Direct-mapped; the longest text ("-1.17549435e-38") fits.
struct FloatTextCache {
    struct Entry {
        std::uint32_t bits = 0;
        std::uint8_t length = 0; // 0: empty
        std::array<char, 23> text{};
    };
    static constexpr std::size_t SIZE = 256;
    std::array<Entry, SIZE> entries{};
};

} // namespace

bool RoundsToFiniteFloat(double value) {
    return std::isfinite(value) && std::fabs(value) < FLOAT_ROUNDING_LIMIT;
}

double ShortestFloatValue(float value) {
    if (!std::isfinite(value)) {
        return static_cast<double>(value);
    }
    // snprintf and strtof/strtod share the current C locale, so they agree on the decimal separator
    // even under a locale that writes a comma; what leaves here is a number, not text.
    // std::to_chars for floating point is missing on the web toolchain.
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (SameBits(std::strtof(text, nullptr), value)) {
            return std::strtod(text, nullptr);
        }
    }
    // Nine significant digits always identify a float, so the loop returns; the exact widening is a
    // safe answer anyway.
    return static_cast<double>(value);
}

std::string ShortestNumberText(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    if (value == 0.0) {
        // The ".0" keeps it a floating-point number, so -0.0 keeps its sign when read back.
        return std::signbit(value) ? "-0.0" : "0.0";
    }
    // nlohmann's own writer (Grisu2) is not always shortest: 20.025366 comes out as
    // 20.025366000000002 for about one float in 150. Search for the fewest significant digits that
    // read back instead; more digits never read back worse, so a binary search over 1..17 finds it.
    char text[40];
    int low = 1;
    int high = 17;
    while (low < high) {
        const int middle = (low + high) / 2;
        std::snprintf(text, sizeof text, "%.*e", middle - 1, value);
        if (SameBits(std::strtod(text, nullptr), value)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    std::snprintf(text, sizeof text, "%.*e", low - 1, value);

    // Split "-d.ddde+XX" into its digits and exponent; any locale's decimal separator is skipped.
    std::string digits;
    const char* cursor = text;
    const bool negative = *cursor == '-';
    if (negative) {
        ++cursor;
    }
    for (; *cursor != '\0' && *cursor != 'e'; ++cursor) {
        if (*cursor >= '0' && *cursor <= '9') {
            digits += *cursor;
        }
    }
    const int exponent = *cursor == 'e' ? std::atoi(cursor + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    // value = 0.digits * 10^point, as nlohmann's layout reasons about it.
    const int count = static_cast<int>(digits.size());
    const int point = exponent + 1;
    std::string result = negative ? "-" : "";
    if (count <= point && point <= MAX_PLAIN_EXPONENT) {
        result += digits;
        result.append(static_cast<std::size_t>(point - count), '0');
        result += ".0";
    } else if (0 < point && point <= MAX_PLAIN_EXPONENT) {
        result.append(digits, 0, static_cast<std::size_t>(point));
        result += '.';
        result.append(digits, static_cast<std::size_t>(point));
    } else if (MIN_PLAIN_EXPONENT < point && point <= 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-point), '0');
        result += digits;
    } else {
        result += digits[0];
        if (count > 1) {
            result += '.';
            result.append(digits, 1);
        }
        const int shown = point - 1;
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "e%c%02d", shown < 0 ? '-' : '+', std::abs(shown));
        result += exponentText;
    }
    return result;
}

void AppendShortestFloatText(float value, std::string& out) {
    if (value == std::trunc(value) && std::fabs(value) < PLAIN_INTEGER_LIMIT) {
        if (value == 0.0f) {
            out += std::signbit(value) ? "-0.0" : "0.0";
            return;
        }
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, static_cast<std::int32_t>(value)).ptr;
        out.append(text, end);
        out += ".0";
        return;
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    thread_local FloatTextCache cache;
    // Mixes the significand's low bits, which vary most between nearby values, into the index.
    FloatTextCache::Entry& entry = cache.entries[(bits ^ (bits >> 8) ^ (bits >> 16)) % FloatTextCache::SIZE];
    if (entry.length == 0 || entry.bits != bits) {
        const std::string text = ShortestNumberText(ShortestFloatValue(value));
        if (text.size() > entry.text.size()) {
            out += text; // cannot happen for a finite float; kept out of the cache all the same
            return;
        }
        entry.bits = bits;
        entry.length = static_cast<std::uint8_t>(text.size());
        std::memcpy(entry.text.data(), text.data(), text.size());
    }
    out.append(entry.text.data(), entry.length);
}

} // namespace engine

#pragma once

#include "engine/math/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One piece of a rich text, in reading order: a stretch of characters in one colour, or an inline
/// sprite from the text's sprite sheet.
struct TextRun {
    enum class Kind { Text, Sprite };

    Kind kind = Kind::Text;
    /// The characters of a text run (UTF-8 bytes as given); empty for a sprite.
    std::string text;
    /// The colour a colour tag gave it; none means the text's own colour.
    std::optional<Color> color;
    /// The sprite's index in the sheet; -1 for a text run.
    int spriteIndex = -1;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// Splits rich text into runs. Understood tags (names in any case): `<color=#RRGGBB>`,
/// `<color=#RRGGBBAA>` (also the short #RGB and #RGBA forms, the value optionally in double quotes),
/// `</color>` (back to the enclosing colour; colours nest), `<sprite index=N>` and `<sprite=N>` with N
/// a non-negative integer. Anything else between angle brackets, a closing tag without an open colour,
/// and a '<' without a matching '>' stay in the text as typed. A colour left open runs to the end.
/// Neighbouring text of one colour forms one run; empty text gives no runs.
std::vector<TextRun> ParseRichText(std::string_view text);

} // namespace engine

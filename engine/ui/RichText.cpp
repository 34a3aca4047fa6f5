/*
 * Turns a string with inline colour and sprite tags into a flat list of runs in one left-to-right
 * scan. ParseRichText cuts out the stretch between '<' and the nearest '>' and hands it to
 * ParseTag; what does not come back as a usable tag is kept as plain characters. RunBuilder
 * carries the state of the scan: characters not yet emitted, a stack of open colours and the
 * finished runs. A text run takes its colour when it is flushed, so pending characters must be
 * flushed before the stack changes.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <charconv>

namespace engine {

namespace {

struct Tag {
    enum class Kind { ColorOpen, ColorClose, Sprite };
    Kind kind = Kind::ColorOpen;
    Color color;
    int spriteIndex = 0;
};

// Lowers only the text, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

/// The value without one pair of surrounding double quotes; a lone quote is left for the value check
/// to reject.
std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<int> ParseIndex(std::string_view value) {
    value = Unquoted(value);
    if (value.empty() || !std::isdigit(static_cast<unsigned char>(value.front()))) {
        return std::nullopt; // no sign, no blank: "-1" and " 2" are not indices
    }
    int index = 0;
    // Parsing stops at the first character that is not a digit, so the end check turns down "2x";
    // a number too large for int comes back as an error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (error != std::errc{} || end != value.data() + value.size()) {
        return std::nullopt;
    }
    return index;
}

/// The tag spelled by the text between '<' and '>', or none when it is not one we understand.
std::optional<Tag> ParseTag(std::string_view body) {
    if (StartsWithNoCase(body, "color=")) {
        if (const auto color = Color::FromHex(Unquoted(body.substr(6)))) {
            return Tag{Tag::Kind::ColorOpen, *color, 0};
        }
        return std::nullopt;
    }
    // The exact length keeps "/colors" from counting as a closing tag.
    if (body.size() == 6 && StartsWithNoCase(body, "/color")) {
        return Tag{Tag::Kind::ColorClose, {}, 0};
    }
    if (StartsWithNoCase(body, "sprite")) {
        std::string_view rest = body.substr(6);
        if (!rest.empty() && rest.front() == '=') {
            rest.remove_prefix(1);
        } else {
            // For "sprite  index=3" the rest is "  index=3": spaces is 2, and dropping 2 + 6
            // characters leaves "3". Zero refuses "spriteindex=3", and npos covers a bare
            // "sprite".
            const size_t spaces = rest.find_first_not_of(' ');
            if (spaces == 0 || spaces == std::string_view::npos ||
                !StartsWithNoCase(rest.substr(spaces), "index=")) {
                return std::nullopt;
            }
            rest.remove_prefix(spaces + 6);
        }
        if (const auto index = ParseIndex(rest)) {
            return Tag{Tag::Kind::Sprite, {}, *index};
        }
    }
    return std::nullopt;
}

class RunBuilder {
public:
    void AddText(std::string_view text) { pending_.append(text); }
    void AddChar(char c) { pending_.push_back(c); }

    void Apply(const Tag& tag) {
        Flush();
        switch (tag.kind) {
        case Tag::Kind::ColorOpen:
            colors_.push_back(tag.color);
            break;
        case Tag::Kind::ColorClose:
            // Popping an empty vector is undefined, so the caller must check HasOpenColor first,
            // as ParseRichText does.
            colors_.pop_back();
            break;
        case Tag::Kind::Sprite:
            runs_.push_back(TextRun{TextRun::Kind::Sprite, {}, std::nullopt, tag.spriteIndex});
            break;
        }
    }

    bool HasOpenColor() const { return !colors_.empty(); }

    // Moves the runs out, so it is the last call on a builder. Colours still open need no closing,
    // because the final flush gives the remaining text the innermost one.
    std::vector<TextRun> Finish() {
        Flush();
        return std::move(runs_);
    }

private:
    void Flush() {
        if (pending_.empty()) {
            return;
        }
        std::optional<Color> color;
        if (!colors_.empty()) {
            color = colors_.back();
        }
        // A tag that changes nothing visible (an inner colour equal to the outer) must not split a run.
        if (!runs_.empty() && runs_.back().kind == TextRun::Kind::Text && runs_.back().color == color) {
            runs_.back().text += pending_;
        } else {
            runs_.push_back(TextRun{TextRun::Kind::Text, pending_, color, -1});
        }
        pending_.clear();
    }

    std::vector<TextRun> runs_;
    std::vector<Color> colors_;
    std::string pending_;
};

} // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    RunBuilder builder;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            builder.AddChar(text[i]);
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            builder.AddText(text.substr(i)); // an unfinished tag is plain text to the end
            break;
        }
        const size_t nextOpen = text.find('<', i + 1);
        // Without a further '<', nextOpen is npos, the largest size_t, so this test fails and the
        // tag is parsed.
        if (nextOpen < close) {
            // "a < b <color=#f00>": this '<' opens no tag; the next one may.
            builder.AddText(text.substr(i, nextOpen - i));
            i = nextOpen;
            continue;
        }
        const std::optional<Tag> tag = ParseTag(text.substr(i + 1, close - i - 1));
        const bool usable = tag && (tag->kind != Tag::Kind::ColorClose || builder.HasOpenColor());
        if (usable) {
            builder.Apply(*tag);
        } else {
            // Both brackets go back in, so a rejected "<b>" or a stray "</color>" reads as it was
            // typed.
            builder.AddText(text.substr(i, close - i + 1));
        }
        i = close + 1;
    }
    return builder.Finish();
}

} // namespace engine

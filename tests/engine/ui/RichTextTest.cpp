/*
 * Checks how marked-up text is split into runs of plain text, coloured text and sprites. The
 * parser is tested first through a table of inputs and expected runs, then through the Text
 * component, whose runs must follow both its string and its rich text switch. Markup that cannot
 * be understood stays in the output as ordinary characters.
 */
#include "engine/ui/RichText.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds an expected run without a colour of its own; -1 fills the sprite index, which has no
// meaning for text.
TextRun Plain(std::string text) {
    return TextRun{TextRun::Kind::Text, std::move(text), std::nullopt, -1};
}
TextRun Colored(std::string text, Color color) {
    return TextRun{TextRun::Kind::Text, std::move(text), color, -1};
}
TextRun Sprite(int index) {
    return TextRun{TextRun::Kind::Sprite, "", std::nullopt, index};
}

constexpr Color RED{1, 0, 0, 1};
// The tag's alpha byte 80 is hexadecimal, 128 in decimal, so the alpha is 128 / 255.
constexpr Color HALF_GREEN{0, 1, 0, 128.0f / 255.0f};

struct RichTextCase {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(RichText, ParsesColourAndSpriteTagsAndKeepsBrokenOnesAsText) {
    // Closing an inner colour brings back the outer one, as in the r, g, r row. An inner tag that
    // repeats the current colour adds no empty run, and neighbouring broken tags join into one
    // plain run.
    const RichTextCase cases[] = {
        {"", {}},
        {"plain", {Plain("plain")}},
        {"a <color=#FF0000>red</color> b", {Plain("a "), Colored("red", RED), Plain(" b")}},
        {"<COLOR=#00ff0080>half</Color>", {Colored("half", HALF_GREEN)}},
        {"<color=\"#F00\">short</color>", {Colored("short", RED)}},
        {"<color=#FF0000>open to the end", {Colored("open to the end", RED)}},
        {"<color=#FF0000>r<color=#00FF0080>g</color>r</color>",
         {Colored("r", RED), Colored("g", HALF_GREEN), Colored("r", RED)}},
        {"x<color=#FF0000><color=#FF0000>y</color></color>", {Plain("x"), Colored("y", RED)}},
        {"coin <sprite index=3>!", {Plain("coin "), Sprite(3), Plain("!")}},
        {"<sprite=12><sprite index=\"0\">", {Sprite(12), Sprite(0)}},
        // Broken or unknown tags stay as typed.
        {"<color=#GG0000>x</color>", {Plain("<color=#GG0000>x</color>")}},
        {"<color=red>x", {Plain("<color=red>x")}},
        {"</color>stray", {Plain("</color>stray")}},
        {"<sprite index=-1><sprite index=><sprite index=a2><sprite name=\"x\"><spriteindex=1>",
         {Plain("<sprite index=-1><sprite index=><sprite index=a2><sprite name=\"x\"><spriteindex=1>")}},
        {"<b>bold</b>", {Plain("<b>bold</b>")}},
        {"unfinished <color=#FF0000", {Plain("unfinished <color=#FF0000")}},
        {"a < b <color=#FF0000>c", {Plain("a < b "), Colored("c", RED)}},
        {"<>", {Plain("<>")}},
    };
    for (const RichTextCase& c : cases) {
        EXPECT_EQ(ParseRichText(c.text), c.runs) << c.text;
    }
}

TEST(Text, RunsFollowTheTextAndTheRichTextSwitch) {
    HeadlessHost host;
    auto* label = SceneObject::Create("Label")->AddComponent<Text>();
    label->SetText("<color=#FF0000>9</color> gems");
    EXPECT_EQ(label->runs(), (std::vector<TextRun>{Colored("9", RED), Plain(" gems")}));
    // Flipping the switch must rebuild the runs without another SetText call.
    label->SetRichText(false);
    EXPECT_EQ(label->runs(), (std::vector<TextRun>{Plain("<color=#FF0000>9</color> gems")}));
    label->SetText("");
    EXPECT_TRUE(label->runs().empty());
}

} // namespace

/*
 * Checks how text items become positioned glyph quads: wrapping, alignment, coloured runs, inline
 * sprites, glyph scale and the handling of bad bytes. The fixture's tests share one baked font; a
 * test builds a text item from runs and a rectangle, passes it with the font to the layout
 * function, and inspects the quads and line count that come back. Coordinates grow upwards, so the
 * first line has the largest y. The UTF-8 decoder and the refusal of bad font files are tested on
 * their own, without the shared font.
 */
#include "engine/backend/sdl/TextLayout.h"

#include "engine/backend/sdl/FontAtlas.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace engine;

namespace {

/// The interface font, baked once for the suite (baking takes a moment).
class TextLayoutTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. A failed load leaves the pointer null instead
    // of failing here, and SetUp turns that null into a skip for each test.
    static void SetUpTestSuite() {
        font_ = new FontAtlas();
        if (!font_->Load(FontAtlas::DEFAULT_FONT)) {
            delete font_;
            font_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // Skipping here keeps the test body from running, which is why the bodies dereference the font
    // pointer without checking it.
    void SetUp() override {
        if (font_ == nullptr) {
            GTEST_SKIP() << "the interface font " << FontAtlas::DEFAULT_FONT
                         << " is missing (Debian package fonts-dejavu-core)";
        }
    }

    // Builds the item the layout function takes. The defaults, size 20 at the upper left, serve
    // the tests that are about neither size nor alignment.
    static UiDrawItem Item(std::vector<UiDrawTextRun> runs, const Rect& rect, float size = 20,
                           TextAnchor anchor = TextAnchor::UpperLeft) {
        UiDrawItem item;
        item.kind = UiDrawItem::Kind::Text;
        item.rect = rect;
        item.fontSize = size;
        item.alignment = anchor;
        item.runs = std::move(runs);
        return item;
    }
    static UiDrawTextRun Run(std::string text, const Color& color = Color::White()) {
        UiDrawTextRun run;
        run.text = std::move(text);
        run.color = color;
        return run;
    }

    // Owned by the suite: made in SetUpTestSuite, freed in TearDownTestSuite, and null in between
    // if the font could not be loaded.
    static FontAtlas* font_;
};

FontAtlas* TextLayoutTest::font_ = nullptr;

// Left edge of the leftmost quad. A layout without quads gives the starting value, 1e9, which is
// no real position.
float MinX(const TextLayout& layout) {
    float x = 1e9f;
    for (const TextQuad& q : layout.quads) {
        x = std::min(x, q.rect.x);
    }
    return x;
}

float MaxX(const TextLayout& layout) {
    float x = -1e9f;
    for (const TextQuad& q : layout.quads) {
        x = std::max(x, q.rect.xMax());
    }
    return x;
}

// The text is first laid out on one line to learn its width in this font, so the narrow case needs
// no fixed pixel numbers. At 0.6 of that width two words fit on a line but three do not, which
// gives two lines.
TEST_F(TextLayoutTest, WrapsWordsAtTheWidthAndStacksLinesDownwards) {
    const std::string text = "alpha beta gamma delta";
    const TextLayout wide = LayoutText(*font_, Item({Run(text)}, {0, 0, 2000, 100}));
    ASSERT_EQ(wide.lineCount, 1);
    EXPECT_EQ(wide.quads.size(), 19u); // letters only: spaces draw nothing

    const Rect narrow{10, 0, wide.width * 0.6f, 200};
    const TextLayout wrapped = LayoutText(*font_, Item({Run(text)}, narrow));
    EXPECT_EQ(wrapped.lineCount, 2);
    // Wrapping must neither lose nor repeat a letter: 5 + 4 + 5 + 5 = 19 as before. Index 9, used
    // below, is therefore the g of "gamma", the first letter of the second line.
    EXPECT_EQ(wrapped.quads.size(), 19u);
    EXPECT_GE(MinX(wrapped), narrow.x - 1);
    EXPECT_LE(MaxX(wrapped), narrow.xMax() + 1);
    // "alpha beta" on the first line, "gamma delta" below it.
    EXPECT_GT(wrapped.quads[0].rect.y, wrapped.quads[9].rect.y + 10);
    EXPECT_LT(wrapped.quads.front().rect.yMax(), narrow.yMax() + 1);
}

TEST_F(TextLayoutTest, BreaksAtNewlinesAndInsideWordsWiderThanTheLine) {
    // The empty line between the two newlines counts too: "one", "two", nothing, "four".
    EXPECT_EQ(LayoutText(*font_, Item({Run("one\ntwo\n\nfour")}, {0, 0, 2000, 100})).lineCount, 4);
    const Rect narrow{0, 0, 60, 100};
    const TextLayout word = LayoutText(*font_, Item({Run("abcdefghijklmnopqrstuvwxyz")}, narrow));
    EXPECT_GT(word.lineCount, 3);
    // A word with no space to break at is split between letters, and its 26 letters are still
    // there.
    EXPECT_EQ(word.quads.size(), 26u);
    EXPECT_LE(MaxX(word), narrow.xMax() + 1);
}

// The rectangle spans x 100 to 500 and y 200 to 500, so its centre is (300, 350). The tolerances
// leave room for the gap between a glyph's ink and the edge of its line.
TEST_F(TextLayoutTest, AlignsLinesAndTheBlockAsTheAnchorSays) {
    const Rect rect{100, 200, 400, 300};
    const auto layout = [&](TextAnchor anchor) {
        return LayoutText(*font_, Item({Run("Hello")}, rect, 28, anchor));
    };
    const TextLayout left = layout(TextAnchor::UpperLeft);
    const TextLayout right = layout(TextAnchor::LowerRight);
    const TextLayout centre = layout(TextAnchor::MiddleCenter);
    EXPECT_NEAR(MinX(left), rect.x, 4);
    EXPECT_NEAR(MaxX(right), rect.xMax(), 4);
    EXPECT_NEAR((MinX(centre) + MaxX(centre)) / 2, rect.center().x, 3);
    const auto top = [](const TextLayout& l) {
        float y = -1e9f;
        for (const TextQuad& q : l.quads) {
            y = std::max(y, q.rect.yMax());
        }
        return y;
    };
    const auto bottom = [](const TextLayout& l) {
        float y = 1e9f;
        for (const TextQuad& q : l.quads) {
            y = std::min(y, q.rect.y);
        }
        return y;
    };
    EXPECT_NEAR(top(left), rect.yMax(), 10);
    EXPECT_NEAR(bottom(right), rect.y, 10);
    EXPECT_NEAR((top(centre) + bottom(centre)) / 2, rect.center().y, 6);
}

// Expected quads in reading order: a, b, the sprite, c, d. The sprite takes a place in the line
// like a letter, so the blue run starts at index 3.
TEST_F(TextLayoutTest, ColourRunsAndInlineSpritesKeepTheirColoursAndOrder) {
    UiDrawTextRun sprite;
    sprite.isSprite = true;
    sprite.spriteIndex = 2;
    sprite.color = Color{1, 1, 1, 0.5f};
    const Color red = Color::Red();
    const Color blue = Color::Blue();
    const TextLayout layout =
        LayoutText(*font_, Item({Run("ab", red), sprite, Run("cd", blue)}, {0, 0, 1000, 100}, 30));
    ASSERT_EQ(layout.quads.size(), 5u);
    EXPECT_EQ(layout.quads[0].color, red);
    EXPECT_EQ(layout.quads[1].color, red);
    const TextQuad& icon = layout.quads[2];
    EXPECT_TRUE(icon.isSprite);
    EXPECT_EQ(icon.spriteIndex, 2);
    EXPECT_EQ(icon.color, sprite.color);
    EXPECT_FLOAT_EQ(icon.rect.width, icon.rect.height);
    EXPECT_GT(icon.rect.height, 20); // about the text's height
    // The icon must sit between b and c; one unit of overlap is allowed on either side.
    EXPECT_GT(icon.rect.x, layout.quads[1].rect.xMax() - 1);
    EXPECT_LT(icon.rect.xMax(), layout.quads[3].rect.x + 1);
    EXPECT_EQ(layout.quads[3].color, blue);
    EXPECT_FALSE(layout.quads[4].isSprite);
}

TEST_F(TextLayoutTest, LargerSizesDrawLargerGlyphsFromTheNearestBakedSize) {
    const TextLayout small = LayoutText(*font_, Item({Run("H")}, {0, 0, 500, 500}, 14));
    const TextLayout large = LayoutText(*font_, Item({Run("H")}, {0, 0, 500, 500}, 90));
    ASSERT_EQ(small.quads.size(), 1u);
    ASSERT_EQ(large.quads.size(), 1u);
    // The ratio must follow the requested sizes, 90 / 14, about 6.4. Drawing at the baked sizes
    // unscaled would give about 112 / 14 = 8, outside the tolerance of 0.8.
    EXPECT_NEAR(large.quads[0].rect.height / small.quads[0].rect.height, 90.0f / 14.0f, 0.8f);
    EXPECT_EQ(font_->bakedSize(font_->PickSize(90)), 112);
    EXPECT_EQ(font_->bakedSize(font_->PickSize(500)), 112); // past the largest: the largest
    EXPECT_EQ(font_->bakedSize(font_->PickSize(14)), 14);
}

// The literal is split before the letter a because a is a hex digit: written together, \x80a would
// be read as one escape.
TEST_F(TextLayoutTest, CharactersOutsideTheFontAndBrokenBytesShowTheReplacement) {
    // A CJK character (not baked), a lone continuation byte and a cut-off sequence.
    const TextLayout layout = LayoutText(*font_, Item({Run("\xE4\xB8\xAD\x80"
                                                           "a\xE2\x82")},
                                                      {0, 0, 500, 100}));
    EXPECT_EQ(layout.quads.size(), 5u); // the cut-off sequence is two broken bytes
    // An item without runs is valid input and gives no quads.
    EXPECT_TRUE(LayoutText(*font_, Item({}, {0, 0, 500, 100})).quads.empty());
}

// The position is passed by reference and moves past what was read. It stands at 0, 1, 3, 6, 10,
// 11 and 12 before the seven calls, and at 13, the length of the text, after the last. A bad byte
// moves it by one, so a loop over broken text still ends.
TEST(DecodeUtf8, DecodesOneCharacterAndStepsOverMalformedBytesOneAtATime) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xE2\x82";
    size_t at = 0;
    EXPECT_EQ(DecodeUtf8(text, at), 'a');
    EXPECT_EQ(DecodeUtf8(text, at), 0xE9u);
    EXPECT_EQ(DecodeUtf8(text, at), 0x20ACu);
    EXPECT_EQ(DecodeUtf8(text, at), 0x1F600u);
    EXPECT_EQ(DecodeUtf8(text, at), 0xFFFDu); // lone continuation byte
    EXPECT_EQ(DecodeUtf8(text, at), 0xFFFDu); // cut off at the end...
    EXPECT_EQ(DecodeUtf8(text, at), 0xFFFDu); // ...byte by byte
    EXPECT_EQ(at, text.size());
}

TEST(FontAtlas, RefusesMissingAndBrokenFontFiles) {
    FontAtlas font;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf"));
    EXPECT_NE(font.error().find("cannot read"), std::string::npos);
    test::TempFolder folder;
    const std::string path = folder.Path() + "/broken.ttf";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before Load reads it.
    std::ofstream(path) << "not a font at all";
    EXPECT_FALSE(font.Load(path));
    EXPECT_NE(font.error().find("not a TrueType font"), std::string::npos);
    EXPECT_FALSE(font.loaded());
}

} // namespace

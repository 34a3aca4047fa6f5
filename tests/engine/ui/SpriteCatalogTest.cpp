/*
 * Checks that sprites are found by name or by inline index, and that the catalog lives no longer
 * than its host.
 */
#include "engine/ui/SpriteCatalog.h"

#include "engine/backend/HeadlessHost.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(SpriteCatalog, FindsNamedAndInlineSpritesAndForgetsRemovedOnes) {
    HeadlessHost host;
    SpriteCatalog& catalog = SpriteCatalog::Current();
    auto coin = std::make_shared<Texture2D>(8, 8, Color::Yellow());
    auto gem = std::make_shared<Texture2D>(8, 8, Color::Cyan());
    catalog.Set("coin", coin);
    catalog.Set("gem", gem);
    // A name's position is its inline index, so gem is 0 and coin is 2. An unknown name still
    // takes up index 1.
    catalog.SetInlineSprites({"gem", "missing", "coin"});

    EXPECT_EQ(catalog.Find("coin"), coin);
    EXPECT_EQ(catalog.Find("nothing"), nullptr);
    EXPECT_EQ(catalog.FindInline(0), gem);
    EXPECT_EQ(catalog.FindInline(1), nullptr); // named, but no such sprite
    EXPECT_EQ(catalog.FindInline(2), coin);
    EXPECT_EQ(catalog.FindInline(3), nullptr);
    EXPECT_EQ(catalog.FindInline(-1), nullptr);

    // Setting null removes the sprite. The inline list keeps the name, so index 2 now finds
    // nothing.
    catalog.Set("coin", nullptr);
    EXPECT_EQ(catalog.Find("coin"), nullptr);
    EXPECT_EQ(catalog.FindInline(2), nullptr);
}

TEST(SpriteCatalog, BelongsToItsEngineContext) {
    {
        HeadlessHost host;
        SpriteCatalog::Current().Set("coin", std::make_shared<Texture2D>(2, 2));
    }
    HeadlessHost fresh;
    // Must come before Current, which creates the catalog on demand.
    EXPECT_EQ(SpriteCatalog::TryCurrent(), nullptr);
    EXPECT_EQ(SpriteCatalog::Current().Find("coin"), nullptr);
}

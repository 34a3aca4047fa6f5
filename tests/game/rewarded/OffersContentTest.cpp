/*
 * Checks how the offers' settings are read from JSON and what happens to values that cannot be
 * used. The shipped file must load without faults and agree with the built-in values on the fields
 * compared. Broken input still yields usable content: a number out of range is held at a limit, an
 * unreadable value or missing section falls back to the built-in one, and the problem is recorded
 * as a fault with its place.
 */
#include "game/rewarded/OffersContent.h"

#include "engine/files/RealFileSystem.h"
#include "tests/game/scenes/StageFixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace game;

namespace {

// Builds a whole offers document around the parts a case wants to spoil. The text in top goes
// directly before the "buffs" key, so it must be empty or end with a comma. The damage, income,
// capacity and carPart entries stay well formed, so they add no faults of their own.
std::string
WithBody(const std::string& top,
         const std::string& speed = R"({"buffDuration": 120, "adPlacement": "speed"})",
         const std::string& bonus = R"({"activeDuration": 12, "bonusCount": 3, "adPlacement": "bonus"})") {
    const std::string buff = R"({"buffDuration": 120, "adPlacement": "x"})";
    return "{" + top + R"("buffs": {"speed": )" + speed + R"(, "damage": )" + buff + R"(, "income": )" +
           buff + R"(, "capacity": )" + buff +
           R"(, "carPart": {"buffDuration": 0, "adPlacement": "car"}}, "bonus": )" + bonus + "}";
}

// The place must match exactly, but the message needs only to contain part. An empty part is found
// in any message, so it tests the place alone.
bool HasFault(const OffersContent& content, const std::string& place, const std::string& part) {
    for (const engine::JsonFault& fault : content.faults) {
        if (fault.place == place && fault.message.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(OffersContent, ShippedFileIsCompleteAndMatchesTheBuiltInValues) {
    engine::RealFileSystem files;
    const OffersContent shipped = LoadOffersContent((test::ContentFolder() / "offers.json").string(), files);
    ASSERT_TRUE(shipped.ok()) << shipped.faults.front().ToString();
    const OffersContent builtIn = BuiltInOffersContent();
    EXPECT_EQ(shipped.maxVisibleBuffs, builtIn.maxVisibleBuffs);
    EXPECT_EQ(shipped.initialAppearDelay, builtIn.initialAppearDelay);
    EXPECT_EQ(shipped.elementHeight, builtIn.elementHeight);
    EXPECT_EQ(shipped.carPart.buffDuration, builtIn.carPart.buffDuration);
    EXPECT_EQ(shipped.speed.adPlacement, builtIn.speed.adPlacement);
    EXPECT_EQ(shipped.bonusCount, builtIn.bonusCount);
    EXPECT_EQ(shipped.bonusActiveDuration, builtIn.bonusActiveDuration);
}

TEST(OffersContent, OutOfRangeNumbersAreHeldAndWrongTypesKeepTheirDefaults) {
    const OffersContent builtIn = BuiltInOffersContent();
    const OffersContent content = ParseOffersContent(
        WithBody(R"("maxVisibleBuffs": -4, "initialAppearDelay": 1e30, "elementHeight": "tall",)",
                 R"({"buffDuration": -1e9, "adPlacement": ""})",
                 R"({"activeDuration": -2, "bonusCount": 5000000000, "adPlacement": 7})"),
        "offers.json");
    EXPECT_EQ(content.maxVisibleBuffs, 0);
    EXPECT_TRUE(HasFault(content, "maxVisibleBuffs", "0 is used"));
    EXPECT_EQ(content.initialAppearDelay, OffersContent::MAX_SECONDS);
    EXPECT_EQ(content.elementHeight, builtIn.elementHeight);
    EXPECT_TRUE(HasFault(content, "elementHeight", "expected a number"));
    // A buff duration is held within a symmetric range, so -1e9 becomes -MAX_SECONDS, whereas the
    // bonus's active duration below stops at 0.
    EXPECT_EQ(content.speed.buffDuration, -OffersContent::MAX_SECONDS);
    EXPECT_EQ(content.speed.adPlacement, builtIn.speed.adPlacement);
    EXPECT_EQ(content.bonusActiveDuration, 0);
    EXPECT_EQ(content.bonusCount, builtIn.bonusCount) << "beyond 32 bits is unreadable, not held";
    EXPECT_EQ(content.bonusAdPlacement, builtIn.bonusAdPlacement);
    // One fault for each spoiled value: three at the top, two in speed and three in bonus.
    EXPECT_EQ(content.faults.size(), 8u);
    for (const engine::JsonFault& fault : content.faults) {
        EXPECT_EQ(fault.file, "offers.json");
    }
}

TEST(OffersContent, BrokenOrMissingSectionsGiveTheBuiltInValues) {
    const OffersContent builtIn = BuiltInOffersContent();
    // The first two cases fail as a whole, one being an array and the other not JSON, so their
    // fault has an empty place. The third lacks "buffs", and the fourth has empty sections and an
    // unknown key, which is a fault too.
    const struct {
        const char* text;
        const char* place;
    } cases[] = {
        {"[1, 2]", ""},
        {"{not json", ""},
        {R"({"maxVisibleBuffs": 2, "initialAppearDelay": 20, "elementHeight": 100, "bonus": 3})", "buffs"},
        {R"({"maxVisibleBuffs": 2, "initialAppearDelay": 20, "elementHeight": 100, "buffs": {}, "bonus": {}, "extra": 1})",
         "extra"}};
    for (const auto& c : cases) {
        const OffersContent content = ParseOffersContent(c.text, "offers.json");
        EXPECT_FALSE(content.ok()) << c.text;
        EXPECT_TRUE(HasFault(content, c.place, "")) << c.text;
        EXPECT_EQ(content.speed.buffDuration, builtIn.speed.buffDuration) << c.text;
        EXPECT_EQ(content.bonusCount, builtIn.bonusCount) << c.text;
    }
}

} // namespace

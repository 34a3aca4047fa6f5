/*
 * Pins down the mapping between layer names and the indices 0 to 31, and how names combine into a
 * bit mask. The names belong to the engine context of the living host, so tests that look names up
 * create a host first.
 */
#include "engine/physics/LayerMask.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

TEST(LayerMask, BuiltInLayersHaveTheComponentEngineNames) {
    HeadlessHost host;
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("TransparentFX"), 1);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::LayerToName(4), "Water");
    // An index in range but without a name reads the same as one out of range: an empty string.
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::NameToLayer("Breakable"), -1);
    // Unnamed layers read back as an empty name, yet looking up the empty name must not match one
    // of them.
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::NameToLayer("water"), -1); // names are case-sensitive
}

TEST(LayerMask, GetMaskSetsTheBitsOfDefinedNamesOnly) {
    HeadlessHost host;
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Breakable"));
    EXPECT_EQ(LayerMask::GetMask({"Default", "Water", "Breakable"}), (1 << 0) | (1 << 4) | (1 << 8));
    // An unknown name adds no bit; its index of -1 must not be used as a shift.
    EXPECT_EQ(LayerMask::GetMask({"Nope", "UI"}), 1 << 5);
    EXPECT_EQ(LayerMask::GetMask({}), 0);
    ASSERT_TRUE(LayerMask::SetLayerName(31, "Top"));
    const std::vector<std::string> names{"Top"};
    // Layer 31 is the sign bit of an int, so the shift is done unsigned and the resulting mask is
    // negative.
    EXPECT_EQ(LayerMask::GetMask(names), static_cast<int>(1u << 31));
}

TEST(LayerMask, SetLayerNameRefusesBuiltInsDuplicatesAndBadIndices) {
    HeadlessHost host;
    LogCapture log;
    EXPECT_FALSE(LayerMask::SetLayerName(4, "Lava"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Lava"));
    EXPECT_FALSE(LayerMask::SetLayerName(-1, "Lava"));
    EXPECT_FALSE(LayerMask::SetLayerName(9, "Water"));
    // One error for each refusal: a built-in layer, the first index past the end, a negative
    // index, and a name another layer holds.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    EXPECT_EQ(LayerMask::LayerToName(4), "Water");
    EXPECT_EQ(LayerMask::NameToLayer("Lava"), -1);

    ASSERT_TRUE(LayerMask::SetLayerName(9, "Lava"));
    EXPECT_TRUE(LayerMask::SetLayerName(9, "Lava")); // naming a layer what it is already called is fine
    ASSERT_TRUE(LayerMask::SetLayerName(9, ""));     // unnaming frees the name
    EXPECT_EQ(LayerMask::NameToLayer("Lava"), -1);
    EXPECT_TRUE(LayerMask::SetLayerName(10, "Lava"));
    EXPECT_EQ(LayerMask::NameToLayer("Lava"), 10);
}

TEST(LayerMask, GameLayerNamesBelongToTheirContext) {
    {
        HeadlessHost host;
        ASSERT_TRUE(LayerMask::SetLayerName(8, "Breakable"));
        EXPECT_EQ(LayerMask::NameToLayer("Breakable"), 8);
    }
    // Created after the first host is gone, so a name still found here would have been kept
    // outside the context.
    HeadlessHost fresh;
    EXPECT_EQ(LayerMask::NameToLayer("Breakable"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
}

TEST(LayerMask, ConvertsToAndFromPlainMasks) {
    // Needs no host because no name is looked up: 8 | 1 = 9 converts in and out implicitly.
    const LayerMask mask = (1 << 3) | 1;
    const int bits = mask;
    EXPECT_EQ(bits, 9);
    EXPECT_EQ(mask & (1 << 3), 1 << 3);
}

} // namespace

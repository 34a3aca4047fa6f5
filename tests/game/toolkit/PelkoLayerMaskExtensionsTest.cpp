/*
 * Checks layer mask queries: a single layer by index or by name, and a list of indices or a second
 * mask taken as all or any. The index, list and mask cases run without an engine, while the case
 * with names creates a HeadlessHost before it touches the layer name table. Out-of-range layers
 * and empty arguments are covered beside the ordinary hits.
 */
#include "game/toolkit/PelkoLayerMaskExtensions.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using game::PelkoLayerMaskExtensions;

namespace {

TEST(PelkoLayerMaskExtensions, HasLayerByIndexReadsThatBitOnly) {
    // Layer 31 is the sign bit, so this mask is a negative int; a check written as (mask & bit) >
    // 0 would miss that layer.
    const LayerMask mask = (1 << 0) | (1 << 4) | static_cast<int>(1u << 31);
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasLayer(mask, 0));
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasLayer(mask, 4));
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasLayer(mask, 31));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasLayer(mask, 1));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasLayer(mask, 32));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasLayer(mask, -1));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasLayer(~0, 36)); // would alias bit 4 if shifted blindly
}

TEST(PelkoLayerMaskExtensions, HasLayerByNameUsesTheContextsTableAndUndefinedNamesAreFalse) {
    HeadlessHost host;
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Breakable"));
    const LayerMask mask = LayerMask::GetMask({"Water", "Breakable"});
    // Capturing starts after the names are set up, so just the lookups below can add lines.
    LogCapture log;
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasLayer(mask, "Water"));
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasLayer(mask, "Breakable"));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasLayer(mask, "Default"));
    // With every bit set, false can only mean that the name did not resolve.
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasLayer(~0, "Lava"));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasLayer(~0, ""));
    EXPECT_TRUE(log.Lines().empty()); // the report goes to the game's Logger, which keeps it out of the log
}

TEST(PelkoLayerMaskExtensions, ListsOfLayersNeedAllOrAny) {
    const LayerMask mask = (1 << 2) | (1 << 5);
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasAllLayers(mask, {2, 5}));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasAllLayers(mask, {2, 5, 6}));
    // Layer 3 is present, but 40 lies outside the 32 bits, so even a full mask fails the list.
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasAllLayers(~0, {3, 40}));
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasAnyLayer(mask, {6, 5}));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasAnyLayer(mask, {0, 1, 3}));
    const std::vector<std::int32_t> none;
    // An empty list asks for nothing: all holds, any does not.
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasAllLayers(mask, std::span<const std::int32_t>(none)));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasAnyLayer(mask, std::span<const std::int32_t>(none)));
}

TEST(PelkoLayerMaskExtensions, OtherMasksNeedAllOrAnyOfTheirBits) {
    const LayerMask mask = 0b1110;
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasAllLayers(mask, LayerMask(0b0110)));
    // 0b0111 also asks for bit 0, which 0b1110 lacks; for the any case, 0b0011 passes on bit 1
    // alone.
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasAllLayers(mask, LayerMask(0b0111)));
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasAllLayers(mask, LayerMask(0)));
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasAnyLayer(mask, LayerMask(0b0011)));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasAnyLayer(mask, LayerMask(0b0001)));
    EXPECT_FALSE(PelkoLayerMaskExtensions::HasAnyLayer(mask, LayerMask(0)));
    EXPECT_TRUE(PelkoLayerMaskExtensions::HasAllLayers(~0, LayerMask(~0)));
}

} // namespace

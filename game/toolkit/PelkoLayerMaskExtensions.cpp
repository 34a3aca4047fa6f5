/*
 * Answers whether layers are set in a 32-bit mask, asked by name, index, list or second mask. Name
 * and list queries all end in the index overload of HasLayer, which holds the range check. Queries
 * against a second mask are plain bit operations and skip it.
 */
#include "game/toolkit/PelkoLayerMaskExtensions.h"

#include "game/services/Logger.h"

#include <algorithm>
#include <string>

namespace game {

bool PelkoLayerMaskExtensions::HasLayer(engine::LayerMask mask, std::string_view layerName) {
    const int layer = engine::LayerMask::NameToLayer(layerName);
    if (layer < 0) {
        Logger::Log("Layer does not exist: " + std::string(layerName));
        return false;
    }
    return HasLayer(mask, layer);
}

bool PelkoLayerMaskExtensions::HasLayer(engine::LayerMask mask, std::int32_t layerIndex) {
    // Shifting by 32 or more is undefined, so out-of-range indices are answered before the shift.
    if (layerIndex < 0 || layerIndex > 31) {
        return false;
    }
    // Moves the wanted bit down to position 0. With mask 0x108 (layers 3 and 8), index 8 gives 1,
    // while index 4 gives 0x10, whose lowest bit is 0.
    return ((static_cast<std::uint32_t>(mask.value) >> static_cast<std::uint32_t>(layerIndex)) & 1u) != 0;
}

bool PelkoLayerMaskExtensions::HasAllLayers(engine::LayerMask mask, std::span<const std::int32_t> layers) {
    // An index outside 0..31 makes the whole answer false, since HasLayer denies it.
    return std::all_of(layers.begin(), layers.end(),
                       [&](std::int32_t layer) { return HasLayer(mask, layer); });
}

bool PelkoLayerMaskExtensions::HasAllLayers(engine::LayerMask mask,
                                            std::initializer_list<std::int32_t> layers) {
    return HasAllLayers(mask, std::span<const std::int32_t>(layers.begin(), layers.size()));
}

bool PelkoLayerMaskExtensions::HasAnyLayer(engine::LayerMask mask, std::span<const std::int32_t> layers) {
    return std::any_of(layers.begin(), layers.end(),
                       [&](std::int32_t layer) { return HasLayer(mask, layer); });
}

bool PelkoLayerMaskExtensions::HasAnyLayer(engine::LayerMask mask,
                                           std::initializer_list<std::int32_t> layers) {
    return HasAnyLayer(mask, std::span<const std::int32_t>(layers.begin(), layers.size()));
}

bool PelkoLayerMaskExtensions::HasAllLayers(engine::LayerMask mask, engine::LayerMask otherMask) {
    // An empty otherMask gives true. Mask 0b1100 against 0b0110 leaves 0b0100, so not all layers
    // match, though HasAnyLayer says true.
    return (mask.value & otherMask.value) == otherMask.value;
}

bool PelkoLayerMaskExtensions::HasAnyLayer(engine::LayerMask mask, engine::LayerMask otherMask) {
    return (mask.value & otherMask.value) != 0;
}

} // namespace game

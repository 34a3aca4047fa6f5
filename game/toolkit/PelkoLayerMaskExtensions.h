#pragma once

#include "engine/physics/LayerMask.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace game {

/// Tests on a 32-bit layer mask (bit i for layer i). Layer indices outside 0..31 are never set.
class PelkoLayerMaskExtensions {
public:
    PelkoLayerMaskExtensions() = delete;

    /// Whether the named layer (from the current context's layer table) is set; an undefined name gives
    /// false and reports "Layer does not exist: <name>" to the game's Logger.
    static bool HasLayer(engine::LayerMask mask, std::string_view layerName);
    /// Whether bit layerIndex is set.
    static bool HasLayer(engine::LayerMask mask, std::int32_t layerIndex);
    /// Whether every listed layer is set; true for an empty list.
    static bool HasAllLayers(engine::LayerMask mask, std::span<const std::int32_t> layers);
    /// As above, for a braced list: HasAllLayers(mask, {3, 8}).
    static bool HasAllLayers(engine::LayerMask mask, std::initializer_list<std::int32_t> layers);
    /// Whether at least one listed layer is set; false for an empty list.
    static bool HasAnyLayer(engine::LayerMask mask, std::span<const std::int32_t> layers);
    /// As above, for a braced list.
    static bool HasAnyLayer(engine::LayerMask mask, std::initializer_list<std::int32_t> layers);
    /// Whether every bit of otherMask is set in mask.
    static bool HasAllLayers(engine::LayerMask mask, engine::LayerMask otherMask);
    /// Whether mask and otherMask share a bit.
    static bool HasAnyLayer(engine::LayerMask mask, engine::LayerMask otherMask);
};

} // namespace game

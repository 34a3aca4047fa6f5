#pragma once

#include "engine/core/Engine.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// The names of the 32 layers of one engine context. Layers 0 "Default", 1 "TransparentFX",
/// 2 "Ignore Raycast", 4 "Water" and 5 "UI" are built in and fixed, as in the component engine; the
/// others start unnamed and the game names them. Get it with `Engine::Current().GetOrAddModule<LayerTable>()`
/// or use the LayerMask statics.
class LayerTable : public EngineModule {
public:
    static constexpr int LAYER_COUNT = 32;

    LayerTable();

    /// The layer's index, or -1 when no layer has that name (the empty name included).
    int NameToLayer(std::string_view name) const;
    /// The layer's name; empty for an unnamed layer or an index outside 0..31.
    const std::string& LayerToName(int layer) const;
    /// Names (or, with an empty name, unnames) a layer that is not built in. Logs an error and changes
    /// nothing for an index outside 0..31, a built-in layer, or a name another layer already has.
    bool SetLayerName(int layer, std::string_view name);
    /// Whether the layer's name is fixed by the engine.
    static bool IsBuiltIn(int layer);

private:
    std::array<std::string, LAYER_COUNT> names_;
};

/// A set of layers as 32 bits, bit i for layer i; converts to and from int freely, as masks are passed
/// as ints. The statics act on the current context's LayerTable.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }

    /// The layer's index, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// The layer's name; empty when unnamed or outside 0..31.
    static std::string LayerToName(int layer);
    /// The mask of the named layers; names that are not defined are skipped.
    static int GetMask(std::initializer_list<std::string_view> names);
    /// As above, for a list held elsewhere.
    static int GetMask(std::span<const std::string> names);
    /// Names a game layer of the current context (see LayerTable::SetLayerName).
    static bool SetLayerName(int layer, std::string_view name);
};

} // namespace engine

/*
 * Maps layer names to indices and bit masks through a table held by the current engine context.
 * The LayerMask statics look that table up on each call and forward to it. Names match exactly,
 * case included, and SetLayerName keeps non-empty names unique, so a name leads to one layer.
 */
#include "engine/physics/LayerMask.h"

#include "engine/log/Log.h"

namespace engine {

namespace {
// LayerToName returns a reference, so its answer for a bad index must be a string that outlives
// the call.
const std::string NO_NAME;

LayerTable& CurrentTable() {
    return Engine::Current().GetOrAddModule<LayerTable>();
}

template <class Names> int MaskOf(const Names& names) {
    const LayerTable& table = CurrentTable();
    int mask = 0;
    for (const auto& name : names) {
        const int layer = table.NameToLayer(name);
        if (layer >= 0) {
            // The shift is unsigned so that layer 31 can reach the top bit. "Default" and "Water"
            // give 1 | 16 = 17.
            mask |= static_cast<int>(1u << static_cast<unsigned>(layer));
        }
    }
    return mask;
}
} // namespace

// --- LayerTable ---

LayerTable::LayerTable() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int LayerTable::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this check the empty name would match layer 3
    // of a fresh table.
    if (name.empty()) {
        return -1;
    }
    for (int i = 0; i < LAYER_COUNT; ++i) {
        if (names_[static_cast<size_t>(i)] == name) {
            return i;
        }
    }
    return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
    return layer >= 0 && layer < LAYER_COUNT ? names_[static_cast<size_t>(layer)] : NO_NAME;
}

bool LayerTable::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= LAYER_COUNT) {
        Log::Error("Layer {} can't be named '{}': layers are 0..31", layer, name);
        return false;
    }
    if (IsBuiltIn(layer)) {
        Log::Error("Layer {} is built in as '{}' and can't be renamed to '{}'", layer, LayerToName(layer),
                   name);
        return false;
    }
    // Two layers of one name would make NameToLayer depend on the order of the table.
    const int holder = NameToLayer(name);
    // An empty name gives holder -1 and passes, which is how a layer loses its name. Repeating a
    // layer's own name passes too.
    if (holder >= 0 && holder != layer) {
        Log::Error("Layer {} can't be named '{}': layer {} already has that name", layer, name, holder);
        return false;
    }
    names_[static_cast<size_t>(layer)] = std::string(name);
    return true;
}

bool LayerTable::IsBuiltIn(int layer) {
    return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5;
}

// --- LayerMask ---

int LayerMask::NameToLayer(std::string_view name) {
    return CurrentTable().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
    return CurrentTable().LayerToName(layer);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return MaskOf(names);
}

int LayerMask::GetMask(std::span<const std::string> names) {
    return MaskOf(names);
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    return CurrentTable().SetLayerName(layer, name);
}

} // namespace engine

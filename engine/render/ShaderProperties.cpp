#include "engine/render/ShaderProperties.h"

#include <deque>
#include <unordered_map>

namespace engine {

namespace {

// An append-only table of names. Unlike the rest of the render state it is process-wide on purpose:
// callers cache ids in statics, so an id must keep its meaning when a test drops one engine context
// and makes the next. It holds no behaviour, only the spelling of each name.
struct PropertyNameTable {
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names; // a deque keeps references to earlier names valid while it grows
};

PropertyNameTable& Table() {
    static PropertyNameTable table;
    return table;
}

} // namespace

int ShaderPropertyId(std::string_view name) {
    PropertyNameTable& table = Table();
    auto [it, added] = table.ids.try_emplace(std::string(name), static_cast<int>(table.names.size()));
    if (added) {
        table.names.emplace_back(name);
    }
    return it->second;
}

const std::string& ShaderPropertyName(int id) {
    static const std::string NONE;
    const PropertyNameTable& table = Table();
    if (id < 0 || static_cast<size_t>(id) >= table.names.size()) {
        return NONE;
    }
    return table.names[static_cast<size_t>(id)];
}

// --- ShaderPropertySet ---

bool ShaderPropertySet::TryGetFloat(int id, float& out) const {
    auto found = floats_.find(id);
    if (found == floats_.end()) {
        return false;
    }
    out = found->second;
    return true;
}

bool ShaderPropertySet::TryGetVector(int id, Vector4& out) const {
    auto found = vectors_.find(id);
    if (found == vectors_.end()) {
        return false;
    }
    out = found->second;
    return true;
}

bool ShaderPropertySet::TryGetTexture(int id, std::shared_ptr<const Texture2D>& out) const {
    auto found = textures_.find(id);
    if (found == textures_.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void ShaderPropertySet::Clear() {
    floats_.clear();
    vectors_.clear();
    textures_.clear();
}

// --- MaterialPropertyBlock ---

float MaterialPropertyBlock::GetFloat(int id) const {
    float value = 0.0f;
    values_.TryGetFloat(id, value);
    return value;
}

Color MaterialPropertyBlock::GetColor(int id) const {
    Vector4 value{0, 0, 0, 0};
    values_.TryGetVector(id, value);
    return value.ToColor();
}

Vector4 MaterialPropertyBlock::GetVector(int id) const {
    Vector4 value{};
    values_.TryGetVector(id, value);
    return value;
}

std::shared_ptr<const Texture2D> MaterialPropertyBlock::GetTexture(int id) const {
    std::shared_ptr<const Texture2D> value;
    values_.TryGetTexture(id, value);
    return value;
}

} // namespace engine

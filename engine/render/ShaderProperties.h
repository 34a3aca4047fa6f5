#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture2D.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// The number that stands for a shader property name; the same name gives the same id for the whole
/// process, so ids may be cached in statics.
int ShaderPropertyId(std::string_view name);
/// The name behind an id, empty for an id no name was turned into.
const std::string& ShaderPropertyName(int id);

/// Named shader values (floats, colours, vectors, textures) keyed by property id: the storage of
/// materials, property blocks and the global values. Colours and vectors share one slot kind, as in
/// shaders a colour is a vec4. Iteration is in id order, so a backend sees a stable order.
class ShaderPropertySet {
public:
    void SetFloat(int id, float value) { floats_[id] = value; }
    void SetColor(int id, const Color& value) { vectors_[id] = Vector4::FromColor(value); }
    void SetVector(int id, const Vector4& value) { vectors_[id] = value; }
    /// Stores a texture; null stores "no texture" (the property exists, a backend binds white).
    void SetTexture(int id, std::shared_ptr<const Texture2D> value) { textures_[id] = std::move(value); }

    /// Writes the float into out when set; false (out untouched) otherwise.
    bool TryGetFloat(int id, float& out) const;
    bool TryGetVector(int id, Vector4& out) const;
    bool TryGetTexture(int id, std::shared_ptr<const Texture2D>& out) const;

    bool HasFloat(int id) const { return floats_.count(id) != 0; }
    bool HasVector(int id) const { return vectors_.count(id) != 0; }
    bool HasTexture(int id) const { return textures_.count(id) != 0; }
    /// True when any kind of value is set under id.
    bool Has(int id) const { return HasFloat(id) || HasVector(id) || HasTexture(id); }

    bool empty() const { return floats_.empty() && vectors_.empty() && textures_.empty(); }
    void Clear();

    const std::map<int, float>& floats() const { return floats_; }
    const std::map<int, Vector4>& vectors() const { return vectors_; }
    const std::map<int, std::shared_ptr<const Texture2D>>& textures() const { return textures_; }

private:
    std::map<int, float> floats_;
    std::map<int, Vector4> vectors_;
    std::map<int, std::shared_ptr<const Texture2D>> textures_;
};

/// Per-renderer overrides of material values: two renderers sharing a material differ by their blocks.
/// A renderer copies the block it is given (`MeshRenderer::SetPropertyBlock`).
class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view name, float value) { values_.SetFloat(ShaderPropertyId(name), value); }
    void SetFloat(int id, float value) { values_.SetFloat(id, value); }
    void SetColor(std::string_view name, const Color& value) {
        values_.SetColor(ShaderPropertyId(name), value);
    }
    void SetColor(int id, const Color& value) { values_.SetColor(id, value); }
    void SetVector(std::string_view name, const Vector4& value) {
        values_.SetVector(ShaderPropertyId(name), value);
    }
    void SetVector(int id, const Vector4& value) { values_.SetVector(id, value); }
    void SetTexture(std::string_view name, std::shared_ptr<const Texture2D> value) {
        values_.SetTexture(ShaderPropertyId(name), std::move(value));
    }
    void SetTexture(int id, std::shared_ptr<const Texture2D> value) {
        values_.SetTexture(id, std::move(value));
    }

    /// The value set in this block; 0, clear black, a zero vector or null when not set here.
    float GetFloat(std::string_view name) const { return GetFloat(ShaderPropertyId(name)); }
    float GetFloat(int id) const;
    Color GetColor(std::string_view name) const { return GetColor(ShaderPropertyId(name)); }
    Color GetColor(int id) const;
    Vector4 GetVector(std::string_view name) const { return GetVector(ShaderPropertyId(name)); }
    Vector4 GetVector(int id) const;
    std::shared_ptr<const Texture2D> GetTexture(std::string_view name) const {
        return GetTexture(ShaderPropertyId(name));
    }
    std::shared_ptr<const Texture2D> GetTexture(int id) const;
    bool HasProperty(std::string_view name) const { return values_.Has(ShaderPropertyId(name)); }
    bool HasProperty(int id) const { return values_.Has(id); }

    bool isEmpty() const { return values_.empty(); }
    void Clear() { values_.Clear(); }
    const ShaderPropertySet& values() const { return values_; }

private:
    ShaderPropertySet values_;
};

} // namespace engine

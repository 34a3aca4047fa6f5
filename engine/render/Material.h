#pragma once

#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace engine {

/// A shader variant with its property values, render queue and keywords. Shared between renderers by
/// handle (`std::shared_ptr`); a renderer's own instanced copy comes from `MeshRenderer::material()`.
/// Reads fall back to the shader's declared defaults, then to zero values.
class Material {
public:
    /// A material of the given shader; null logs an error and takes the built-in opaque toon shader.
    explicit Material(std::shared_ptr<const Shader> shader);
    /// A material of the registered shader of that name; an unknown name logs an error and takes the
    /// built-in opaque toon shader.
    explicit Material(std::string_view shaderName);
    /// A copy of every value, keyword and the render queue.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;

    // --- Shader and queue ---
    const std::shared_ptr<const Shader>& shader() const { return shader_; }
    /// Switches the variant; values and keywords stay, an explicit render queue stays. Null is ignored
    /// with an error.
    void SetShader(std::shared_ptr<const Shader> shader);
    /// The explicit queue, or the shader's when none was set.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }
    /// Sets the queue; -1 goes back to the shader's queue.
    void SetRenderQueue(int queue) { renderQueue_ = queue < 0 ? -1 : queue; }
    /// Drawn after the opaque materials, back to front: its queue is in the transparent range.
    bool isTransparent() const { return renderQueue() >= Shader::FIRST_TRANSPARENT_QUEUE; }

    // --- Values ---
    void SetFloat(std::string_view name, float value) { SetFloat(ShaderPropertyId(name), value); }
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const { return GetFloat(ShaderPropertyId(name)); }
    float GetFloat(int id) const;
    void SetColor(std::string_view name, const Color& value) { SetColor(ShaderPropertyId(name), value); }
    void SetColor(int id, const Color& value);
    /// The colour value; clear black (0, 0, 0, 0) when neither set nor declared.
    Color GetColor(std::string_view name) const { return GetColor(ShaderPropertyId(name)); }
    Color GetColor(int id) const;
    void SetVector(std::string_view name, const Vector4& value) { SetVector(ShaderPropertyId(name), value); }
    void SetVector(int id, const Vector4& value);
    Vector4 GetVector(std::string_view name) const { return GetVector(ShaderPropertyId(name)); }
    Vector4 GetVector(int id) const;
    /// Sets a texture; null means "no texture", which shaders show as plain white.
    void SetTexture(std::string_view name, std::shared_ptr<const Texture2D> value) {
        SetTexture(ShaderPropertyId(name), std::move(value));
    }
    void SetTexture(int id, std::shared_ptr<const Texture2D> value);
    /// The texture value, null when none.
    std::shared_ptr<const Texture2D> GetTexture(std::string_view name) const {
        return GetTexture(ShaderPropertyId(name));
    }
    std::shared_ptr<const Texture2D> GetTexture(int id) const;
    /// True when the property is set on this material or declared by its shader.
    bool HasProperty(std::string_view name) const { return HasProperty(ShaderPropertyId(name)); }
    bool HasProperty(int id) const { return values_.Has(id) || shader_->HasProperty(id); }
    /// The values set on this material (not the shader defaults).
    const ShaderPropertySet& values() const { return values_; }

    // --- Keywords ---
    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    /// The enabled keywords in name order.
    const std::set<std::string, std::less<>>& shaderKeywords() const { return keywords_; }

private:
    std::shared_ptr<const Shader> shader_;
    int renderQueue_ = -1;
    ShaderPropertySet values_;
    std::set<std::string, std::less<>> keywords_;
};

} // namespace engine

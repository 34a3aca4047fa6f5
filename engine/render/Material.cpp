/*
 * Resolves a material's shader and looks up its property values. Both constructors go through one
 * fallback and SetShader refuses null, because the getters use the shader without a null check. A
 * read tries the material's own values first, then the shader's defaults, so switching the shader
 * can change what an unset property returns.
 */
#include "engine/render/Material.h"

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/RenderModule.h"

namespace engine {

namespace {

// The asked name serves only the log message.
std::shared_ptr<const Shader> ShaderOrFallback(std::shared_ptr<const Shader> shader, std::string_view asked) {
    if (shader != nullptr) {
        return shader;
    }
    // A missing shader must not cost the object its draw: the plain opaque variant still shows it.
    Log::Error("Material: shader '{}' not found, using {}", asked, Shader::TOON_OPAQUE);
    return BuiltinToonOpaqueShader();
}

// Without a current engine there is nowhere to look, and the null result leads the constructor to
// the fallback shader.
std::shared_ptr<const Shader> FindInContext(std::string_view name) {
    Engine* engine = Engine::TryCurrent();
    return engine != nullptr ? engine->GetOrAddModule<RenderModule>().FindShader(name) : nullptr;
}

} // namespace

Material::Material(std::shared_ptr<const Shader> shader)
    : shader_(ShaderOrFallback(std::move(shader), "(null)")) {}

Material::Material(std::string_view shaderName)
    : shader_(ShaderOrFallback(FindInContext(shaderName), shaderName)) {}

// --- Shader and queue ---

void Material::SetShader(std::shared_ptr<const Shader> shader) {
    if (shader == nullptr) {
        Log::Error("Material '{}': SetShader with no shader, kept {}", name, shader_->name());
        return;
    }
    shader_ = std::move(shader);
}

// --- Values ---

void Material::SetFloat(int id, float value) {
    values_.SetFloat(id, value);
}

float Material::GetFloat(int id) const {
    // Starts at zero, the answer when neither lookup finds the property.
    float value = 0.0f;
    if (!values_.TryGetFloat(id, value)) {
        shader_->defaults().TryGetFloat(id, value);
    }
    return value;
}

void Material::SetColor(int id, const Color& value) {
    values_.SetColor(id, value);
}

// Colours are read through the vector lookup, so both share one fallback to the shader's defaults.
Color Material::GetColor(int id) const {
    return GetVector(id).ToColor();
}

void Material::SetVector(int id, const Vector4& value) {
    values_.SetVector(id, value);
}

Vector4 Material::GetVector(int id) const {
    Vector4 value{};
    if (!values_.TryGetVector(id, value)) {
        shader_->defaults().TryGetVector(id, value);
    }
    return value;
}

void Material::SetTexture(int id, std::shared_ptr<const Texture2D> value) {
    values_.SetTexture(id, std::move(value));
}

std::shared_ptr<const Texture2D> Material::GetTexture(int id) const {
    std::shared_ptr<const Texture2D> value;
    if (!values_.TryGetTexture(id, value)) {
        shader_->defaults().TryGetTexture(id, value);
    }
    return value;
}

// --- Keywords ---

void Material::DisableKeyword(std::string_view keyword) {
    // The set's transparent comparator lets find take a string_view without building a string;
    // erasing then goes by iterator. A keyword that is not enabled is ignored.
    if (auto found = keywords_.find(keyword); found != keywords_.end()) {
        keywords_.erase(found);
    }
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return keywords_.find(keyword) != keywords_.end();
}

} // namespace engine

#include "game/toolkit/PelkoShaderUtilities.h"

#include "engine/render/RenderModule.h"

#include <string>

namespace game {

namespace {

bool DeclaresAll(const engine::Shader& shader, const engine::ShaderPropertySet& wanted) {
    for (const auto& [id, value] : wanted.floats()) {
        if (!shader.HasProperty(id)) {
            return false;
        }
    }
    for (const auto& [id, value] : wanted.vectors()) {
        if (!shader.HasProperty(id)) {
            return false;
        }
    }
    for (const auto& [id, value] : wanted.textures()) {
        if (!shader.HasProperty(id)) {
            return false;
        }
    }
    return true;
}

/// `wanted` with every value `own` declares written over it: a variant someone registered with its own
/// choices keeps them, and only the missing declarations are added.
engine::ShaderPropertySet Merged(const engine::ShaderPropertySet& own,
                                 const engine::ShaderPropertySet& wanted) {
    engine::ShaderPropertySet out = wanted;
    for (const auto& [id, value] : own.floats()) {
        out.SetFloat(id, value);
    }
    for (const auto& [id, value] : own.vectors()) {
        out.SetVector(id, value);
    }
    for (const auto& [id, value] : own.textures()) {
        out.SetTexture(id, value);
    }
    return out;
}

void EnsureVariant(std::string_view name, const std::shared_ptr<const engine::Shader>& builtin) {
    const std::shared_ptr<const engine::Shader> found = engine::Shader::Find(name);
    const engine::ShaderPropertySet& wanted = PelkoShaderUtilities::ToonDefaults();
    if (found != nullptr && DeclaresAll(*found, wanted)) {
        return;
    }
    // A variant registered under a toon name without the declarations would make a fresh toon material
    // read a black tint and zero alpha and not show at all.
    const engine::Shader& base = found != nullptr ? *found : *builtin;
    engine::ShaderDef def;
    def.name = std::string(name);
    def.renderQueue = base.renderQueue();
    def.transparent = base.isTransparent();
    def.defaults = Merged(base.defaults(), wanted);
    engine::Shader::Register(std::move(def));
}

} // namespace

// --- Variants ---

std::shared_ptr<const engine::Shader> PelkoShaderUtilities::opaqueShader() {
    RegisterToonShaders();
    return engine::Shader::Find(OPAQUE_SHADER_NAME);
}

std::shared_ptr<const engine::Shader> PelkoShaderUtilities::transparentShader() {
    RegisterToonShaders();
    return engine::Shader::Find(TRANSPARENT_SHADER_NAME);
}

std::shared_ptr<const engine::Shader> PelkoShaderUtilities::GetShader(PelkoShaderType shaderType) {
    return shaderType == PelkoShaderType::Transparent ? transparentShader() : opaqueShader();
}

bool PelkoShaderUtilities::UsesShader(const engine::Material& material, PelkoShaderType shaderType) {
    const std::string_view wanted =
        shaderType == PelkoShaderType::Transparent ? TRANSPARENT_SHADER_NAME : OPAQUE_SHADER_NAME;
    return material.shader()->name() == wanted;
}

// --- Declared values ---

const engine::ShaderPropertySet& PelkoShaderUtilities::ToonDefaults() {
    // The engine's built-in opaque variant declares the toon properties; one list serves both sides.
    return engine::BuiltinToonOpaqueShader()->defaults();
}

void PelkoShaderUtilities::RegisterToonShaders() {
    EnsureVariant(OPAQUE_SHADER_NAME, engine::BuiltinToonOpaqueShader());
    EnsureVariant(TRANSPARENT_SHADER_NAME, engine::BuiltinToonTransparentShader());
}

void PelkoShaderUtilities::AdoptRegisteredVariant(engine::Material& material) {
    const std::string& name = material.shader()->name();
    if (name != OPAQUE_SHADER_NAME && name != TRANSPARENT_SHADER_NAME) {
        return;
    }
    const auto registered =
        GetShader(name == TRANSPARENT_SHADER_NAME ? PelkoShaderType::Transparent : PelkoShaderType::Opaque);
    if (registered != nullptr && registered != material.shader()) {
        material.SetShader(registered);
    }
}

} // namespace game

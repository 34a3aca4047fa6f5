/*
 * Forwards the static Shader calls to the RenderModule of the current engine context, which holds
 * the shader registry, global values and keywords. No state is kept here, so a result depends on
 * which context is current at the call. The header's name overloads turn the name into an id and
 * end here.
 */
#include "engine/render/Shader.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderModule.h"

namespace engine {

namespace {

// Looked up on each call; a cached reference would keep pointing at the old context's module after
// a switch.
RenderModule& Module() {
    return Engine::Current().GetOrAddModule<RenderModule>();
}

} // namespace

// --- Registry of the current context ---

std::shared_ptr<const Shader> Shader::Find(std::string_view name) {
    return Module().FindShader(name);
}

std::shared_ptr<const Shader> Shader::Register(ShaderDef def) {
    return Module().RegisterShader(std::move(def));
}

std::vector<std::shared_ptr<const Shader>> Shader::All() {
    return Module().shaders();
}

// --- Global values of the current context ---

void Shader::SetGlobalFloat(int id, float value) {
    Module().globals().SetFloat(id, value);
}

float Shader::GetGlobalFloat(int id) {
    // TryGetFloat leaves value untouched when the id is unset, so this initial 0 is the result.
    float value = 0.0f;
    Module().globals().TryGetFloat(id, value);
    return value;
}

void Shader::SetGlobalColor(int id, const Color& value) {
    Module().globals().SetColor(id, value);
}

Color Shader::GetGlobalColor(int id) {
    return GetGlobalVector(id).ToColor();
}

void Shader::SetGlobalVector(int id, const Vector4& value) {
    Module().globals().SetVector(id, value);
}

Vector4 Shader::GetGlobalVector(int id) {
    Vector4 value{};
    Module().globals().TryGetVector(id, value);
    return value;
}

void Shader::SetGlobalTexture(int id, std::shared_ptr<const Texture2D> value) {
    Module().globals().SetTexture(id, std::move(value));
}

std::shared_ptr<const Texture2D> Shader::GetGlobalTexture(int id) {
    std::shared_ptr<const Texture2D> value;
    Module().globals().TryGetTexture(id, value);
    return value;
}

void Shader::EnableKeyword(std::string_view keyword) {
    // The set holds a keyword once, so a single DisableKeyword undoes repeated enables.
    Module().globalKeywords().emplace(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
    auto& keywords = Module().globalKeywords();
    // Disabling a keyword that isn't enabled does nothing.
    if (auto found = keywords.find(keyword); found != keywords.end()) {
        keywords.erase(found);
    }
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
    const auto& keywords = Module().globalKeywords();
    return keywords.find(keyword) != keywords.end();
}

} // namespace engine

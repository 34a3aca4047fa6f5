#pragma once

#include "engine/render/ShaderProperties.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What a shader variant is: a backend maps the name to its GPU program.
struct ShaderDef {
    std::string name;
    /// Render queue of materials that keep the shader's queue: 2000 opaque, 3000 transparent.
    int renderQueue = 2000;
    /// Blended and sorted back to front (a transparent variant).
    bool transparent = false;
    /// Values of the properties the shader declares; a material falls back to these.
    ShaderPropertySet defaults{};
};

/// A shader variant known by name in the current engine context's registry, and the context's global
/// shader values and keywords. The context starts with the toon shader's two variants.
class Shader {
public:
    static constexpr int QUEUE_GEOMETRY = 2000;
    static constexpr int QUEUE_ALPHA_TEST = 2450;
    static constexpr int QUEUE_TRANSPARENT = 3000;
    /// Materials at or above this queue are drawn after the opaque ones, sorted back to front.
    static constexpr int FIRST_TRANSPARENT_QUEUE = 2501;
    static constexpr std::string_view TOON_OPAQUE = "Toon/Opaque";
    static constexpr std::string_view TOON_TRANSPARENT = "Toon/Transparent";

    explicit Shader(ShaderDef def) : def_(std::move(def)) {}

    const std::string& name() const { return def_.name; }
    int renderQueue() const { return def_.renderQueue; }
    bool isTransparent() const { return def_.transparent; }
    const ShaderPropertySet& defaults() const { return def_.defaults; }
    /// True when the shader declares the property (has a default for it).
    bool HasProperty(int id) const { return def_.defaults.Has(id); }

    // --- Registry of the current context ---
    /// The registered shader of that name, or null.
    static std::shared_ptr<const Shader> Find(std::string_view name);
    /// Registers a shader; a name registered again is replaced (materials keep the shader they hold).
    static std::shared_ptr<const Shader> Register(ShaderDef def);
    /// Every registered shader, in name order.
    static std::vector<std::shared_ptr<const Shader>> All();

    // --- Property ids (process-wide, see ShaderPropertyId) ---
    static int PropertyToID(std::string_view name) { return ShaderPropertyId(name); }

    // --- Global values of the current context ---
    static void SetGlobalFloat(std::string_view name, float value) {
        SetGlobalFloat(PropertyToID(name), value);
    }
    static void SetGlobalFloat(int id, float value);
    /// The global float, 0 when never set.
    static float GetGlobalFloat(std::string_view name) { return GetGlobalFloat(PropertyToID(name)); }
    static float GetGlobalFloat(int id);
    static void SetGlobalColor(std::string_view name, const Color& value) {
        SetGlobalColor(PropertyToID(name), value);
    }
    static void SetGlobalColor(int id, const Color& value);
    /// The global colour, clear black (0, 0, 0, 0) when never set.
    static Color GetGlobalColor(std::string_view name) { return GetGlobalColor(PropertyToID(name)); }
    static Color GetGlobalColor(int id);
    static void SetGlobalVector(std::string_view name, const Vector4& value) {
        SetGlobalVector(PropertyToID(name), value);
    }
    static void SetGlobalVector(int id, const Vector4& value);
    static Vector4 GetGlobalVector(std::string_view name) { return GetGlobalVector(PropertyToID(name)); }
    static Vector4 GetGlobalVector(int id);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<const Texture2D> value) {
        SetGlobalTexture(PropertyToID(name), std::move(value));
    }
    static void SetGlobalTexture(int id, std::shared_ptr<const Texture2D> value);
    static std::shared_ptr<const Texture2D> GetGlobalTexture(std::string_view name) {
        return GetGlobalTexture(PropertyToID(name));
    }
    static std::shared_ptr<const Texture2D> GetGlobalTexture(int id);
    /// Global keywords switch shader features on for every material.
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);

private:
    ShaderDef def_;
};

} // namespace engine

#pragma once

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperties.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace game {

/// The two variants of the toon shader.
enum class PelkoShaderType : int32_t { Opaque = 0, Transparent = 1 };

/// The code side of the toon shader: its two variants in the current engine context's shader registry
/// and the identifiers of its material properties.
class PelkoShaderUtilities {
public:
    PelkoShaderUtilities() = delete;

    static constexpr std::string_view OPAQUE_SHADER_NAME = engine::Shader::TOON_OPAQUE;
    static constexpr std::string_view TRANSPARENT_SHADER_NAME = engine::Shader::TOON_TRANSPARENT;

    /// Property identifiers of the toon material.
    struct PelkoToonKeywords {
        static inline const int tint = engine::ShaderPropertyId("_tint");
        static inline const int texture = engine::ShaderPropertyId("_tex");
        static inline const int maskColor = engine::ShaderPropertyId("_alphaOverride");
        static inline const int exposure = engine::ShaderPropertyId("_exposure");
        static inline const int alpha = engine::ShaderPropertyId("_alpha");
        static inline const int pulse = engine::ShaderPropertyId("_pulse");
        static inline const int pulseColor = engine::ShaderPropertyId("_pulseColor");
    };

    /// Property identifiers of the standard lit material (kept for materials that are not toon ones).
    struct StandardKeywords {
        static inline const int baseMap = engine::ShaderPropertyId("_BaseMap");
        static inline const int baseColor = engine::ShaderPropertyId("_BaseColor");
    };

    /// Property identifiers of the outline pass.
    struct PelkoPassKeywords {
        static inline const int outlineColor = engine::ShaderPropertyId("_outlineColor");
        static inline const int outlineThickness = engine::ShaderPropertyId("_outlineThickness");
        static inline const int outlineAlpha = engine::ShaderPropertyId("_outlineAlpha");
    };

    // --- Variants ---
    /// The opaque variant registered in the current context; it declares every toon property.
    static std::shared_ptr<const engine::Shader> opaqueShader();
    /// The transparent variant registered in the current context; it declares every toon property.
    static std::shared_ptr<const engine::Shader> transparentShader();
    /// The variant of that type.
    static std::shared_ptr<const engine::Shader> GetShader(PelkoShaderType shaderType);
    /// True when the material draws with that variant (matched by name, so a variant registered again
    /// still counts).
    static bool UsesShader(const engine::Material& material, PelkoShaderType shaderType);

    // --- Declared values ---
    /// What the toon variants declare for their material and outline properties when nothing is set:
    /// white tint, no texture (plain white), no mask, exposure 1, alpha 1, no pulse (white pulse colour),
    /// a near-black opaque outline of thickness 0 (none). The ambiance values are global ones and not
    /// declared, so that the scene's globals reach every toon material.
    static const engine::ShaderPropertySet& ToonDefaults();
    /// Makes sure both toon variants of the current context declare `ToonDefaults`: a variant lacking any
    /// of them is registered again with the same queue and blending, its own declared values kept.
    /// Idempotent; the variant accessors call it.
    static void RegisterToonShaders();
    /// Moves a material that holds an older object of a toon variant (made before the variant was
    /// registered again) onto the registered one, so that it reads the declared values; other shaders
    /// are left alone.
    static void AdoptRegisteredVariant(engine::Material& material);
};

} // namespace game

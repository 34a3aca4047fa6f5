#pragma once

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture2D.h"

#include <memory>

namespace engine {

/// The values the toon shader reads, by the names materials and property blocks use.
///
/// Material values (per renderer: its property block, then its material, then the shader's defaults,
/// then the globals; a value set nowhere takes the default in brackets):
/// - `_tint` colour [white]: multiplies the texture and the vertex colours.
/// - `_tex` texture [plain white]: sampled with the mesh's uvs.
/// - `_alphaOverride` colour [clear]: the mask colour, laid over the shaded result by its alpha.
/// - `_exposure` float [1]: scales the lit colour.
/// - `_alpha` float [1]: opacity; only the transparent variant blends.
/// - `_pulse` float [0] and `_pulseColor` colour [white]: the flash; the result moves towards the pulse
///   colour by pulse x its alpha.
/// - `_outlineColor` colour [near black], `_outlineThickness` float [0: no outline], `_outlineAlpha`
///   float [1]: the outline shell, `_outlineThickness` world units beyond the surface.
///
/// Global ambiance values (set with Shader::SetGlobal...; defaults in brackets):
/// - `_pelkoAmbiance_shadowColor` [a cool grey]: the light of the darkest band, as a linear factor.
/// - `_pelkoAmbiance_skyColor`, `_pelkoAmbiance_horizonColor` (linear) [unset: camera background, no
///   sky light]: the sky drawn behind the scene, blended from horizon to sky over
///   `_pelkoAmbiance_horizonLength` [0.35] of the view ray's height, shifted by
///   `_pelkoAmbiance_horizonShift` [0]; also a faint sky light on surfaces.
/// - `_pelkoAmbiance_fogColor` (linear, alpha = strength) [clear: no fog]: distance fog from
///   `_pelkoAmbiance_linearFogStart` [100] over `_pelkoAmbiance_linearFogDepth` [100] world units with
///   the curve exponent `_pelkoAmbiance_linearFogBlend` [1], and height fog below
///   `_pelkoAmbiance_verticalFogStartHeight` [-1] over `_pelkoAmbiance_verticalFogDepth` [10] with
///   `_pelkoAmbiance_verticalFogBlend` [1].
namespace ToonProperties {

// --- Material values ---
inline constexpr const char* TINT = "_tint";
inline constexpr const char* TEXTURE = "_tex";
inline constexpr const char* MASK_COLOR = "_alphaOverride";
inline constexpr const char* EXPOSURE = "_exposure";
inline constexpr const char* ALPHA = "_alpha";
inline constexpr const char* PULSE = "_pulse";
inline constexpr const char* PULSE_COLOR = "_pulseColor";
inline constexpr const char* OUTLINE_COLOR = "_outlineColor";
inline constexpr const char* OUTLINE_THICKNESS = "_outlineThickness";
inline constexpr const char* OUTLINE_ALPHA = "_outlineAlpha";

// --- Global ambiance values ---
inline constexpr const char* SHADOW_COLOR = "_pelkoAmbiance_shadowColor";
inline constexpr const char* HORIZON_COLOR = "_pelkoAmbiance_horizonColor";
inline constexpr const char* SKY_COLOR = "_pelkoAmbiance_skyColor";
inline constexpr const char* HORIZON_LENGTH = "_pelkoAmbiance_horizonLength";
inline constexpr const char* HORIZON_SHIFT = "_pelkoAmbiance_horizonShift";
inline constexpr const char* FOG_COLOR = "_pelkoAmbiance_fogColor";
inline constexpr const char* LINEAR_FOG_START = "_pelkoAmbiance_linearFogStart";
inline constexpr const char* LINEAR_FOG_DEPTH = "_pelkoAmbiance_linearFogDepth";
inline constexpr const char* LINEAR_FOG_BLEND = "_pelkoAmbiance_linearFogBlend";
inline constexpr const char* VERTICAL_FOG_START = "_pelkoAmbiance_verticalFogStartHeight";
inline constexpr const char* VERTICAL_FOG_DEPTH = "_pelkoAmbiance_verticalFogDepth";
inline constexpr const char* VERTICAL_FOG_BLEND = "_pelkoAmbiance_verticalFogBlend";

} // namespace ToonProperties

/// What one renderer's draw of a toon material looks like.
struct ToonInstanceValues {
    Color tint = Color::White();
    std::shared_ptr<const Texture2D> texture;
    Color maskColor = Color::Clear();
    float exposure = 1;
    float alpha = 1;
    float pulse = 0;
    Color pulseColor = Color::White();
    Color outlineColor{0.08f, 0.07f, 0.1f, 1};
    float outlineThickness = 0;
    float outlineAlpha = 1;
};

/// The scene-wide ambiance the toon shader reads.
struct ToonAmbiance {
    Color shadowColor{0.42f, 0.45f, 0.62f, 1};
    /// False when no sky colour is set: the camera's background shows and there is no sky light.
    bool hasSky = false;
    Color skyColor = Color::Clear();
    Color horizonColor = Color::Clear();
    float horizonLength = 0.35f;
    float horizonShift = 0;
    Color fogColor = Color::Clear();
    float linearFogStart = 100;
    float linearFogDepth = 100;
    float linearFogBlend = 1;
    float verticalFogStart = -1;
    float verticalFogDepth = 10;
    float verticalFogBlend = 1;
};

/// The toon values of one draw: property block, material, shader defaults, globals, then the defaults
/// listed in ToonProperties (a value is "set" once any of those layers holds it).
ToonInstanceValues ResolveToonValues(const RenderModule& module, const Material& material,
                                     const MaterialPropertyBlock* block);
/// The global ambiance values, with the defaults listed in ToonProperties for those never set.
ToonAmbiance ResolveToonAmbiance(const RenderModule& module);

} // namespace engine

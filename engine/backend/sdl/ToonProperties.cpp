/*
 * Works out the values a toon draw and its scene use, filling in defaults for whatever was never
 * set. Per-draw values are looked up through the property block, material, shader defaults and
 * globals, while ambiance values come from the globals alone. Both public functions start from a
 * default-constructed result struct, whose member initialisers in the header are the fallbacks, so
 * a default is changed there and not here. The property ids are shared by both and looked up once.
 */
#include "engine/backend/sdl/ToonProperties.h"

namespace engine {

namespace {

// Constructing this turns each property name into its id, so that draws look values up by number
// instead of by string.
struct Ids {
    int tint = ShaderPropertyId(ToonProperties::TINT);
    int texture = ShaderPropertyId(ToonProperties::TEXTURE);
    int maskColor = ShaderPropertyId(ToonProperties::MASK_COLOR);
    int exposure = ShaderPropertyId(ToonProperties::EXPOSURE);
    int alpha = ShaderPropertyId(ToonProperties::ALPHA);
    int pulse = ShaderPropertyId(ToonProperties::PULSE);
    int pulseColor = ShaderPropertyId(ToonProperties::PULSE_COLOR);
    int outlineColor = ShaderPropertyId(ToonProperties::OUTLINE_COLOR);
    int outlineThickness = ShaderPropertyId(ToonProperties::OUTLINE_THICKNESS);
    int outlineAlpha = ShaderPropertyId(ToonProperties::OUTLINE_ALPHA);
    int shadowColor = ShaderPropertyId(ToonProperties::SHADOW_COLOR);
    int horizonColor = ShaderPropertyId(ToonProperties::HORIZON_COLOR);
    int skyColor = ShaderPropertyId(ToonProperties::SKY_COLOR);
    int horizonLength = ShaderPropertyId(ToonProperties::HORIZON_LENGTH);
    int horizonShift = ShaderPropertyId(ToonProperties::HORIZON_SHIFT);
    int fogColor = ShaderPropertyId(ToonProperties::FOG_COLOR);
    int linearFogStart = ShaderPropertyId(ToonProperties::LINEAR_FOG_START);
    int linearFogDepth = ShaderPropertyId(ToonProperties::LINEAR_FOG_DEPTH);
    int linearFogBlend = ShaderPropertyId(ToonProperties::LINEAR_FOG_BLEND);
    int verticalFogStart = ShaderPropertyId(ToonProperties::VERTICAL_FOG_START);
    int verticalFogDepth = ShaderPropertyId(ToonProperties::VERTICAL_FOG_DEPTH);
    int verticalFogBlend = ShaderPropertyId(ToonProperties::VERTICAL_FOG_BLEND);
};

// Property ids are process-wide, so one table serves every engine context.
const Ids& PropertyIds() {
    // Built on the first call, which C++ makes thread-safe for a local static, and unchanged
    // afterwards.
    static const Ids IDS;
    return IDS;
}

// The render model resolves an unset value to zero, which for a tint, an exposure or an alpha would
// draw black or nothing; the shader's own defaults apply instead whenever no layer holds the value.
bool FloatSet(const RenderModule& module, const Material& material, const MaterialPropertyBlock* block,
              int id) {
    // Asks only whether some layer holds the value, so the order of the tests does not affect the
    // answer; ResolveFloat picks the winning layer. The block may be null, but the material needs
    // a shader, whose defaults are read when the first two layers lack the value.
    return (block != nullptr && block->values().HasFloat(id)) || material.values().HasFloat(id) ||
           material.shader()->defaults().HasFloat(id) || module.globals().HasFloat(id);
}

bool VectorSet(const RenderModule& module, const Material& material, const MaterialPropertyBlock* block,
               int id) {
    // Colours are stored as vectors, so they need this test; a float stored under the same id does
    // not count as a set colour.
    return (block != nullptr && block->values().HasVector(id)) || material.values().HasVector(id) ||
           material.shader()->defaults().HasVector(id) || module.globals().HasVector(id);
}

float FloatOr(const RenderModule& module, const Material& material, const MaterialPropertyBlock* block,
              int id, float fallback) {
    // An explicit zero counts as set: an `_exposure` of 0 on the material stays 0, while one found
    // in no layer becomes the fallback of 1.
    return FloatSet(module, material, block, id) ? module.ResolveFloat(material, block, id) : fallback;
}

Color ColorOr(const RenderModule& module, const Material& material, const MaterialPropertyBlock* block,
              int id, const Color& fallback) {
    return VectorSet(module, material, block, id) ? module.ResolveVector(material, block, id).ToColor()
                                                  : fallback;
}

// Looks at the globals only, so an ambiance value put on a material or property block has no
// effect here. `value` starts as the fallback and keeps it when the lookup finds nothing.
float GlobalFloatOr(const RenderModule& module, int id, float fallback) {
    float value = fallback;
    module.globals().TryGetFloat(id, value);
    return value;
}

Color GlobalColorOr(const RenderModule& module, int id, const Color& fallback) {
    // The fallback takes the same route through Vector4 as a stored colour, so one conversion back
    // serves both cases.
    Vector4 value = Vector4::FromColor(fallback);
    module.globals().TryGetVector(id, value);
    return value.ToColor();
}

} // namespace

// With a null block and a material that sets only `_alpha` to 0.5, alpha comes out as 0.5; the
// tint is white unless the shader defaults or the globals hold one.
ToonInstanceValues ResolveToonValues(const RenderModule& module, const Material& material,
                                     const MaterialPropertyBlock* block) {
    const Ids& ids = PropertyIds();
    const ToonInstanceValues defaults;
    ToonInstanceValues out;
    out.tint = ColorOr(module, material, block, ids.tint, defaults.tint);
    // The texture is the one value without a fallback from `defaults`: whatever ResolveTexture
    // returns is passed on.
    out.texture = module.ResolveTexture(material, block, ids.texture);
    out.maskColor = ColorOr(module, material, block, ids.maskColor, defaults.maskColor);
    out.exposure = FloatOr(module, material, block, ids.exposure, defaults.exposure);
    out.alpha = FloatOr(module, material, block, ids.alpha, defaults.alpha);
    out.pulse = FloatOr(module, material, block, ids.pulse, defaults.pulse);
    out.pulseColor = ColorOr(module, material, block, ids.pulseColor, defaults.pulseColor);
    out.outlineColor = ColorOr(module, material, block, ids.outlineColor, defaults.outlineColor);
    out.outlineThickness = FloatOr(module, material, block, ids.outlineThickness, defaults.outlineThickness);
    out.outlineAlpha = FloatOr(module, material, block, ids.outlineAlpha, defaults.outlineAlpha);
    return out;
}

ToonAmbiance ResolveToonAmbiance(const RenderModule& module) {
    const Ids& ids = PropertyIds();
    const ToonAmbiance defaults;
    ToonAmbiance out;
    out.shadowColor = GlobalColorOr(module, ids.shadowColor, defaults.shadowColor);
    // Only the sky colour decides this; a horizon colour set alone leaves `hasSky` false.
    out.hasSky = module.globals().HasVector(ids.skyColor);
    // Must be resolved before the horizon colour, which falls back to this result and not to its
    // own default.
    out.skyColor = GlobalColorOr(module, ids.skyColor, defaults.skyColor);
    // Without its own horizon colour the sky is one colour down to the ground.
    out.horizonColor = GlobalColorOr(module, ids.horizonColor, out.skyColor);
    out.horizonLength = GlobalFloatOr(module, ids.horizonLength, defaults.horizonLength);
    out.horizonShift = GlobalFloatOr(module, ids.horizonShift, defaults.horizonShift);
    out.fogColor = GlobalColorOr(module, ids.fogColor, defaults.fogColor);
    // With the defaults, distance fog runs from 100 to 200 world units.
    out.linearFogStart = GlobalFloatOr(module, ids.linearFogStart, defaults.linearFogStart);
    out.linearFogDepth = GlobalFloatOr(module, ids.linearFogDepth, defaults.linearFogDepth);
    out.linearFogBlend = GlobalFloatOr(module, ids.linearFogBlend, defaults.linearFogBlend);
    // Height fog is measured downwards: the defaults start it at -1 and spread it over the 10
    // units below, to -11.
    out.verticalFogStart = GlobalFloatOr(module, ids.verticalFogStart, defaults.verticalFogStart);
    out.verticalFogDepth = GlobalFloatOr(module, ids.verticalFogDepth, defaults.verticalFogDepth);
    out.verticalFogBlend = GlobalFloatOr(module, ids.verticalFogBlend, defaults.verticalFogBlend);
    return out;
}

} // namespace engine

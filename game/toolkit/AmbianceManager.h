#pragma once

#include "engine/math/Color.h"
#include "game/toolkit/SingletonComponent.h"

namespace game {

/// Publishes the scene's sky, shadow and fog settings as the global shader values the toon shader reads
/// ("_pelkoAmbiance_..."). The sky, horizon and fog colours are designer colours in gamma space and are
/// published in linear space (alpha as set); the shadow colour is published as set.
class AmbianceManager : public SingletonComponent<AmbianceManager> {
public:
    static constexpr const char* SHADOW_COLOR_PROPERTY = "_pelkoAmbiance_shadowColor";
    static constexpr const char* HORIZON_COLOR_PROPERTY = "_pelkoAmbiance_horizonColor";
    static constexpr const char* SKY_COLOR_PROPERTY = "_pelkoAmbiance_skyColor";
    static constexpr const char* HORIZON_LENGTH_PROPERTY = "_pelkoAmbiance_horizonLength";
    static constexpr const char* HORIZON_SHIFT_PROPERTY = "_pelkoAmbiance_horizonShift";
    static constexpr const char* FOG_COLOR_PROPERTY = "_pelkoAmbiance_fogColor";
    static constexpr const char* LINEAR_FOG_START_PROPERTY = "_pelkoAmbiance_linearFogStart";
    static constexpr const char* LINEAR_FOG_DEPTH_PROPERTY = "_pelkoAmbiance_linearFogDepth";
    static constexpr const char* LINEAR_FOG_BLEND_PROPERTY = "_pelkoAmbiance_linearFogBlend";
    static constexpr const char* VERTICAL_FOG_START_PROPERTY = "_pelkoAmbiance_verticalFogStartHeight";
    static constexpr const char* VERTICAL_FOG_DEPTH_PROPERTY = "_pelkoAmbiance_verticalFogDepth";
    static constexpr const char* VERTICAL_FOG_BLEND_PROPERTY = "_pelkoAmbiance_verticalFogBlend";

    static constexpr float MIN_HORIZON_LENGTH = 0.01f;
    static constexpr float MAX_HORIZON_LENGTH = 1.0f;
    static constexpr float MIN_FOG_BLEND = 0.1f;
    static constexpr float MAX_FOG_BLEND = 15.0f;

    // --- Designer values ---
    engine::Color shadowColor{0.42f, 0.45f, 0.62f, 1.0f};
    engine::Color horizonColor{0.93f, 0.86f, 0.78f, 1.0f};
    engine::Color skyColor{0.53f, 0.74f, 0.94f, 1.0f};
    /// In [0.01, 1].
    float horizonLength = 0.35f;
    /// In [-1, 1]; published negated.
    float horizonShift = 0.0f;
    engine::Color fogColor{0.80f, 0.87f, 0.95f, 1.0f};
    float linearFogStart = 100.0f;
    float linearFogDepth = 100.0f;
    /// In [0.1, 15].
    float linearFogBlend = 1.0f;
    float verticalFogStart = -1.0f;
    float verticalFogDepth = 10.0f;
    /// In [0.1, 15].
    float verticalFogBlend = 1.0f;

    /// Brings the ranged values into their ranges and writes the twelve global shader values.
    void ApplyParams();
    /// After the designer changed a value: applies them again (only on the registered manager).
    void OnValidate();

    /// The colour channels converted from gamma (sRGB) to linear space; alpha unchanged.
    static engine::Color GammaToLinear(const engine::Color& color);

protected:
    void Awake() override;
};

} // namespace game

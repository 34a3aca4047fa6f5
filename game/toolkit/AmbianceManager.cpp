#include "game/toolkit/AmbianceManager.h"

#include "engine/math/Mathf.h"
#include "engine/render/Shader.h"

#include <cmath>

namespace game {

namespace {

float GammaToLinearChannel(float value) {
    // The exact sRGB curve (linear toe, 2.4 power above it), as the colour pickers' values are sRGB.
    if (value <= 0.04045f) {
        return value / 12.92f;
    }
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

} // namespace

engine::Color AmbianceManager::GammaToLinear(const engine::Color& color) {
    return {GammaToLinearChannel(color.r), GammaToLinearChannel(color.g), GammaToLinearChannel(color.b),
            color.a};
}

void AmbianceManager::ApplyParams() {
    // Out-of-range values would divide by zero or flip the gradients in the shader.
    horizonLength = engine::Mathf::Clamp(horizonLength, MIN_HORIZON_LENGTH, MAX_HORIZON_LENGTH);
    horizonShift = engine::Mathf::Clamp(horizonShift, -1.0f, 1.0f);
    linearFogBlend = engine::Mathf::Clamp(linearFogBlend, MIN_FOG_BLEND, MAX_FOG_BLEND);
    verticalFogBlend = engine::Mathf::Clamp(verticalFogBlend, MIN_FOG_BLEND, MAX_FOG_BLEND);

    using engine::Shader;
    Shader::SetGlobalColor(SHADOW_COLOR_PROPERTY, shadowColor);
    Shader::SetGlobalColor(HORIZON_COLOR_PROPERTY, GammaToLinear(horizonColor));
    Shader::SetGlobalColor(SKY_COLOR_PROPERTY, GammaToLinear(skyColor));
    Shader::SetGlobalFloat(HORIZON_LENGTH_PROPERTY, horizonLength);
    // The shader shifts the horizon the other way round from the designer's slider.
    Shader::SetGlobalFloat(HORIZON_SHIFT_PROPERTY, -horizonShift);
    Shader::SetGlobalColor(FOG_COLOR_PROPERTY, GammaToLinear(fogColor));
    Shader::SetGlobalFloat(LINEAR_FOG_START_PROPERTY, linearFogStart);
    Shader::SetGlobalFloat(LINEAR_FOG_DEPTH_PROPERTY, linearFogDepth);
    Shader::SetGlobalFloat(LINEAR_FOG_BLEND_PROPERTY, linearFogBlend);
    Shader::SetGlobalFloat(VERTICAL_FOG_START_PROPERTY, verticalFogStart);
    Shader::SetGlobalFloat(VERTICAL_FOG_DEPTH_PROPERTY, verticalFogDepth);
    Shader::SetGlobalFloat(VERTICAL_FOG_BLEND_PROPERTY, verticalFogBlend);
}

void AmbianceManager::OnValidate() {
    // A duplicate (or a copy not created yet) must not overwrite the registered manager's values.
    if (IsStray()) {
        return;
    }
    ApplyParams();
}

void AmbianceManager::Awake() {
    SingletonComponent::Awake();
    if (IsStray()) {
        return;
    }
    ApplyParams();
}

} // namespace game

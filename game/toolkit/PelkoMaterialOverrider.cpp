/*
 * Drives the toon look of one renderer along two paths: material values go to its own material
 * copy, outline values to a property block that is handed to the renderer after each change. Awake
 * fetches the renderer and the copy, so material setters have no effect before it, and float and
 * colour reads fall back to the toon defaults. Tweens and the blink routine write through the same
 * setters as direct callers. OnDestroy puts the original material back where needed and releases
 * both references.
 */
#include "game/toolkit/PelkoMaterialOverrider.h"

#include "engine/math/Mathf.h"
#include "game/services/Logger.h"
#include "game/toolkit/PelkoShaderExtensions.h"
#include "game/toolkit/PelkoShaderUtilities.h"

#include <utility>

namespace game {

namespace {

using Toon = PelkoShaderUtilities::PelkoToonKeywords;
using Pass = PelkoShaderUtilities::PelkoPassKeywords;

const NamedLogger& Log() {
    static const NamedLogger LOGGER("PelkoMaterialOverrider");
    return LOGGER;
}

} // namespace

// --- Material values ---

float PelkoMaterialOverrider::ReadFloat(int id) const {
    if (overriddenMaterial != nullptr) {
        return overriddenMaterial->GetFloat(id);
    }
    // The result of TryGetFloat is not checked, so an id for which it writes nothing reads as 0.
    float value = 0.0f;
    PelkoShaderUtilities::ToonDefaults().TryGetFloat(id, value);
    return value;
}

engine::Color PelkoMaterialOverrider::ReadColor(int id) const {
    if (overriddenMaterial != nullptr) {
        return overriddenMaterial->GetColor(id);
    }
    // The defaults hold colours as vectors, hence the conversion after the lookup.
    engine::Vector4 value{};
    PelkoShaderUtilities::ToonDefaults().TryGetVector(id, value);
    return value.ToColor();
}

void PelkoMaterialOverrider::SetTint(const engine::Color& tint) {
    if (overriddenMaterial != nullptr) {
        overriddenMaterial->SetColor(Toon::tint, tint);
    }
}

engine::Color PelkoMaterialOverrider::GetTint() const {
    return ReadColor(Toon::tint);
}

void PelkoMaterialOverrider::SetMaskColor(const engine::Color& maskColor) {
    if (overriddenMaterial != nullptr) {
        overriddenMaterial->SetColor(Toon::maskColor, maskColor);
    }
}

engine::Color PelkoMaterialOverrider::GetMaskColor() const {
    return ReadColor(Toon::maskColor);
}

void PelkoMaterialOverrider::SetTexture(std::shared_ptr<const engine::Texture2D> tex) {
    if (overriddenMaterial == nullptr) {
        return;
    }
    // Stored as the white texture itself rather than "none", so reading it back gives what is shown.
    overriddenMaterial->SetTexture(Toon::texture,
                                   tex != nullptr ? std::move(tex) : engine::Texture2D::White());
}

std::shared_ptr<const engine::Texture2D> PelkoMaterialOverrider::GetTexture() const {
    // Unlike the other reads this one does not consult the toon defaults: a missing material and
    // an empty texture slot both end in the white texture.
    std::shared_ptr<const engine::Texture2D> texture =
        overriddenMaterial != nullptr ? overriddenMaterial->GetTexture(Toon::texture) : nullptr;
    return texture != nullptr ? texture : engine::Texture2D::White();
}

void PelkoMaterialOverrider::SetExposure(float value) {
    if (overriddenMaterial != nullptr) {
        overriddenMaterial->SetFloat(Toon::exposure, value);
    }
}

float PelkoMaterialOverrider::GetExposure() const {
    return ReadFloat(Toon::exposure);
}

void PelkoMaterialOverrider::SetPulse(float value) {
    if (overriddenMaterial != nullptr) {
        overriddenMaterial->SetFloat(Toon::pulse, value);
    }
}

float PelkoMaterialOverrider::GetPulse() const {
    return ReadFloat(Toon::pulse);
}

void PelkoMaterialOverrider::SetPulseColor(const engine::Color& color) {
    if (overriddenMaterial != nullptr) {
        overriddenMaterial->SetColor(Toon::pulseColor, color);
    }
}

engine::Color PelkoMaterialOverrider::GetPulseColor() const {
    return ReadColor(Toon::pulseColor);
}

void PelkoMaterialOverrider::SetAlpha(float value) {
    engine::Material* material = overriddenMaterial.get();
    if (material == nullptr) {
        return;
    }
    // Blending costs sorting and overdraw, so a material is transparent only while it needs to be.
    if (value < 1.0f && !PelkoShaderUtilities::UsesShader(*material, PelkoShaderType::Transparent)) {
        PelkoShaderExtensions::SetPelkoShader(*material, PelkoShaderType::Transparent);
        material->SetRenderQueue(transparentQueue);
    } else if ((value >= 1.0f || engine::Mathf::Approximately(value, 1.0f)) &&
               !PelkoShaderUtilities::UsesShader(*material, PelkoShaderType::Opaque)) {
        PelkoShaderExtensions::SetPelkoShader(*material, PelkoShaderType::Opaque);
        material->SetRenderQueue(opaqueQueue);
    }
    material->SetFloat(Toon::alpha, value);
}

float PelkoMaterialOverrider::GetAlpha() const {
    return ReadFloat(Toon::alpha);
}

// --- Outline values (per renderer) ---

void PelkoMaterialOverrider::ApplyOutlineBlock() {
    // The whole block is handed over, so changing one outline value sends the other stored ones
    // along with it. If the renderer is gone, the value still stays in the block.
    if (engine::MeshRenderer* renderer = overriddenRenderer.Get()) {
        renderer->SetPropertyBlock(outlinePropertyBlock);
    }
}

void PelkoMaterialOverrider::SetOutlineColor(const engine::Color& color) {
    outlinePropertyBlock.SetColor(Pass::outlineColor, color);
    ApplyOutlineBlock();
}

void PelkoMaterialOverrider::SetOutlineThickness(float value) {
    outlinePropertyBlock.SetFloat(Pass::outlineThickness, value);
    ApplyOutlineBlock();
}

void PelkoMaterialOverrider::SetOutlineAlpha(float value) {
    outlinePropertyBlock.SetFloat(Pass::outlineAlpha, value);
    ApplyOutlineBlock();
}

void PelkoMaterialOverrider::ApplyDefaultOutlineProperties() {
    // With the flag off, outline values set at runtime are left alone, also when OnValidate calls
    // this.
    if (!overrideDefaultOutlineProperties) {
        return;
    }
    SetOutlineColor(defaultOutlineColor);
    SetOutlineThickness(defaultOutlineThickness);
    SetOutlineAlpha(defaultOutlineAlpha);
}

// --- Tweens ---

engine::TweenHandle PelkoMaterialOverrider::AnimateAlpha(float to, float duration) {
    // The lambdas hold a bare this pointer, so the tween must not outlive the component; SetTarget
    // makes that binding here and in the other tweens.
    return engine::Tween::To([this] { return GetAlpha(); }, [this](float value) { SetAlpha(value); }, to,
                             duration)
        .SetTarget(this);
}

engine::TweenHandle PelkoMaterialOverrider::AnimateExposure(float to, float duration) {
    return engine::Tween::To([this] { return GetExposure(); }, [this](float value) { SetExposure(value); },
                             to, duration)
        .SetTarget(this);
}

engine::TweenHandle PelkoMaterialOverrider::AnimateTint(const engine::Color& to, float duration) {
    // One eased progress drives all four channels, so the colour moves along a straight line.
    const engine::Color start = GetTint();
    // The tween runs a plain progress from 0 to 1 and the tint is computed from it: a channel
    // going from 0.2 to 1.0 is at 0.4 when t is 0.25. The start colour is captured at the call, so
    // a tint set by others meanwhile is overwritten. The unclamped blend lets an ease that
    // overshoots pass the target.
    return engine::Tween::To(
               [] { return 0.0f; },
               [this, start, to](float t) { SetTint(engine::Color::LerpUnclamped(start, to, t)); }, 1.0f,
               duration)
        .SetTarget(this);
}

engine::TweenHandle PelkoMaterialOverrider::AnimateOutlineThickness(float from, float to, float duration) {
    // The getter returns the given start, not the value in use, so the animation begins at from
    // whatever the outline showed before.
    return engine::Tween::To([from] { return from; }, [this](float value) { SetOutlineThickness(value); }, to,
                             duration)
        .SetTarget(this);
}

engine::TweenHandle PelkoMaterialOverrider::AnimateOutlineAlpha(float from, float to, float duration) {
    return engine::Tween::To([from] { return from; }, [this](float value) { SetOutlineAlpha(value); }, to,
                             duration)
        .SetTarget(this);
}

engine::TweenHandle PelkoMaterialOverrider::AnimatePulse(float from, float to, float duration) {
    return engine::Tween::To([from] { return from; }, [this](float value) { SetPulse(value); }, to, duration)
        .SetTarget(this);
}

// --- Pulse blink ---

void PelkoMaterialOverrider::TriggerPulse(int32_t count, float delay) {
    // The handle is set only while a blink is unfinished, because PulseRoutine clears it at its
    // end. Stopping comes before the count check, so a call with a count of 0 simply ends the
    // running blink.
    if (pulseRoutine) {
        StopRoutine(pulseRoutine);
        pulseRoutine = {};
        // A blink cut off between its two halves would otherwise leave the object lit.
        SetPulse(0.0f);
    }
    if (count <= 0) {
        return;
    }
    pulseRoutine = StartRoutine(PulseRoutine(count, delay));
}

engine::Routine PelkoMaterialOverrider::PulseRoutine(int32_t count, float delay) {
    // Each round lasts two delays: a count of 2 with a delay of 0.1 switches on at about 0, off at
    // 0.1, on at 0.2, off at 0.3 and ends at 0.4.
    for (int32_t i = 0; i < count; ++i) {
        SetPulse(1.0f);
        co_await engine::WaitSeconds(delay);
        SetPulse(0.0f);
        co_await engine::WaitSeconds(delay);
    }
    // Marks the blink as finished. With a stale handle, the next TriggerPulse would stop a routine
    // that has ended and reset a pulse value set by someone else since.
    pulseRoutine = {};
}

// --- Designer edits ---

void PelkoMaterialOverrider::OnValidate() {
    // Clamping has to come first, as the next call copies the value into the outline block.
    defaultOutlineAlpha = engine::Mathf::Clamp01(defaultOutlineAlpha);
    ApplyDefaultOutlineProperties();
}

// --- Lifecycle ---

void PelkoMaterialOverrider::Awake() {
    defaultOutlineAlpha = engine::Mathf::Clamp01(defaultOutlineAlpha);
    engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
    overriddenRenderer = renderer;
    if (renderer == nullptr) {
        Log().LogError(sceneObject().name() + " has no renderer to override");
        return;
    }
    // Must be read before material() is called: that call gives the renderer its own copy, and
    // from then on sharedMaterial() would return the copy instead of the original.
    originalMaterial_ = renderer->sharedMaterial();
    overriddenMaterial = renderer->material();
    // A missing material does not end the setup, because the outline block goes to the renderer
    // and needs no copy.
    if (overriddenMaterial == nullptr) {
        Log().LogError(sceneObject().name() + " has a renderer without a material to override");
    } else {
        PelkoShaderUtilities::AdoptRegisteredVariant(*overriddenMaterial);
    }
    // Clearing drops outline values set before this point; done after the defaults, it would wipe
    // those too.
    outlinePropertyBlock.Clear();
    ApplyDefaultOutlineProperties();
}

void PelkoMaterialOverrider::OnDestroy() {
    // The copy is released here; a renderer that stays (only this component was removed) goes back to
    // the material it was given rather than keep drawing a copy nobody controls.
    engine::MeshRenderer* renderer = overriddenRenderer.Get();
    // The original goes back only if the renderer still shows our copy. A material assigned by
    // other code in the meantime stays, and nothing is written when there is no original or it is
    // the copy itself. The comparison needs the pointers, so they are reset afterwards.
    if (renderer != nullptr && overriddenMaterial != nullptr &&
        renderer->sharedMaterial() == overriddenMaterial && originalMaterial_ != nullptr &&
        originalMaterial_ != overriddenMaterial) {
        renderer->SetSharedMaterial(originalMaterial_);
    }
    overriddenMaterial.reset();
    originalMaterial_.reset();
}

} // namespace game

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProperties.h"
#include "engine/render/Texture2D.h"
#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <memory>

namespace game {

/// Gives the renderer on its object its own copy of its toon material and sets, reads and tweens the
/// toon properties on that copy, so that other renderers of the shared material are untouched. Outline
/// values go into a per-renderer property block instead, so they can differ between renderers that
/// share one material. Without a renderer (or a material) on its object it logs an error on creation
/// and its operations do nothing (reads give the toon defaults).
class PelkoMaterialOverrider : public engine::Component {
public:
    static constexpr int32_t DEFAULT_OPAQUE_QUEUE = 2450;
    static constexpr int32_t DEFAULT_TRANSPARENT_QUEUE = 3000;

    /// The renderer of this object, taken when created.
    engine::Ref<engine::MeshRenderer> overriddenRenderer;
    /// The renderer's own material copy, made when created; released when this component is destroyed.
    std::shared_ptr<engine::Material> overriddenMaterial;
    /// Designer values: the render queue `SetAlpha` gives each variant.
    int32_t opaqueQueue = DEFAULT_OPAQUE_QUEUE;
    int32_t transparentQueue = DEFAULT_TRANSPARENT_QUEUE;
    /// Designer value: apply the default outline values below when created.
    bool overrideDefaultOutlineProperties = false;
    float defaultOutlineThickness = 0.02f;
    /// Kept within [0, 1].
    float defaultOutlineAlpha = 1.0f;
    engine::Color defaultOutlineColor = engine::Color::Black();
    /// Carries the outline values to the renderer.
    engine::MaterialPropertyBlock outlinePropertyBlock;
    /// The running blink of TriggerPulse, or none.
    engine::RoutineHandle pulseRoutine;

    // --- Material values ---
    void SetTint(const engine::Color& tint);
    engine::Color GetTint() const;
    void SetMaskColor(const engine::Color& maskColor);
    engine::Color GetMaskColor() const;
    /// Sets the texture; none means the engine's plain white texture.
    void SetTexture(std::shared_ptr<const engine::Texture2D> tex);
    /// The texture; the plain white one when none was given.
    std::shared_ptr<const engine::Texture2D> GetTexture() const;
    void SetExposure(float value);
    float GetExposure() const;
    void SetPulse(float value);
    float GetPulse() const;
    void SetPulseColor(const engine::Color& color);
    engine::Color GetPulseColor() const;
    /// Writes the alpha; below 1 the material moves to the transparent variant with `transparentQueue`,
    /// at (about) 1 or more back to the opaque variant with `opaqueQueue`.
    void SetAlpha(float value);
    float GetAlpha() const;

    // --- Outline values (per renderer) ---
    void SetOutlineColor(const engine::Color& color);
    void SetOutlineThickness(float value);
    void SetOutlineAlpha(float value);
    /// Sets the three outline values from the defaults when `overrideDefaultOutlineProperties` is on.
    void ApplyDefaultOutlineProperties();

    // --- Tweens (default ease, bound to this component: killed when it is destroyed) ---
    /// Alpha from its current value to `to` (through SetAlpha, so the variant follows).
    engine::TweenHandle AnimateAlpha(float to, float duration);
    /// Exposure from its current value to `to`.
    engine::TweenHandle AnimateExposure(float to, float duration);
    /// Every channel of the tint blended linearly from the current tint to `to`.
    engine::TweenHandle AnimateTint(const engine::Color& to, float duration);
    engine::TweenHandle AnimateOutlineThickness(float from, float to, float duration);
    engine::TweenHandle AnimateOutlineAlpha(float from, float to, float duration);
    /// Pulse from `from` to `to`; the hit flash is AnimatePulse(1, 0, 0.25).
    engine::TweenHandle AnimatePulse(float from, float to, float duration);

    // --- Pulse blink ---
    /// Replaces a running blink with a new one: `count` times pulse 1, wait `delay` s, pulse 0, wait
    /// `delay` s. A blink that is replaced is switched off first, so it never stays lit.
    void TriggerPulse(int32_t count, float delay);

    // --- Designer edits ---
    /// After the designer changed a value while the game runs: keeps `defaultOutlineAlpha` within [0, 1]
    /// and applies the defaults again.
    void OnValidate();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine PulseRoutine(int32_t count, float delay);
    void ApplyOutlineBlock();
    float ReadFloat(int id) const;
    engine::Color ReadColor(int id) const;

    /// What the renderer held before its copy was made, put back if the renderer outlives this component.
    std::shared_ptr<engine::Material> originalMaterial_;
};

} // namespace game

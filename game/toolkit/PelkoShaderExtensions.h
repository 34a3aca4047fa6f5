#pragma once

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routine.h"
#include "game/toolkit/PelkoShaderUtilities.h"

#include <functional>

namespace game {

/// Operations on toon materials and their renderers: switching a material between the two variants
/// and fading a renderer's alpha over frames.
class PelkoShaderExtensions {
public:
    PelkoShaderExtensions() = delete;

    /// Called once a fade is over, with the faded renderer.
    using FadeCallback = std::function<void(engine::MeshRenderer&)>;

    /// Gives the material the opaque or the transparent toon variant; its values, keywords and render
    /// queue stay.
    static void SetPelkoShader(engine::Material& material, PelkoShaderType shaderType);
    /// Fades the alpha of the renderer's own material from its current value to `to` over `duration`
    /// seconds of game time, one step a frame: transparent while it runs, opaque again when `to` is 1 or
    /// more; the render queue is left as it is. `callback` runs one frame after the last step. The routine
    /// runs on the GameManager (on the renderer itself when there is none) and ends early, without the
    /// callback, once the renderer is destroyed. An empty handle when the renderer has no material.
    static engine::RoutineHandle Fade(engine::MeshRenderer& renderer, float to, float duration,
                                      FadeCallback callback = {});
    /// Fades the renderer to 0, then destroys its scene object (and with it its own material).
    static engine::RoutineHandle FadeOutAndDestroy(engine::MeshRenderer& renderer, float duration);
    /// Destroys the renderer's scene object at the end of the frame; its material copy goes with it.
    static void AfterFadingOut(engine::MeshRenderer& renderer);
};

} // namespace game

/*
 * Switches materials between toon shader variants and fades renderers over time. Fade fetches the
 * renderer's material, picks a component to host the routine and starts FadeRoutine, which steps
 * the alpha frame by frame and then calls back. FadeOutAndDestroy is the same fade to 0 with a
 * callback that destroys the object.
 */
#include "game/toolkit/PelkoShaderExtensions.h"

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "game/flow/GameManager.h"
#include "game/services/Logger.h"

#include <memory>
#include <utility>

namespace game {

namespace {

const NamedLogger& Log() {
    static const NamedLogger LOGGER("PelkoShaderExtensions");
    return LOGGER;
}

bool IsFullyVisible(float alpha) {
    return alpha >= 1.0f || engine::Mathf::Approximately(alpha, 1.0f);
}

// Parameters are taken by value because the routine runs on after Fade has returned: the shared
// pointer keeps the material alive, and the Ref shows when the renderer is gone.
engine::Routine FadeRoutine(engine::Ref<engine::MeshRenderer> renderer,
                            std::shared_ptr<engine::Material> material, float to, float duration,
                            PelkoShaderExtensions::FadeCallback callback) {
    const int alpha = PelkoShaderUtilities::PelkoToonKeywords::alpha;
    PelkoShaderExtensions::SetPelkoShader(*material, PelkoShaderType::Transparent);
    const float from = material->GetFloat(alpha);
    float t = 0.0f;
    while (t < duration) {
        // Fading from 1 to 0 over 0.5 s, t = 0.1 gives 1 + 0.2 * -1 = 0.8. A duration of 0 skips
        // the loop, so there is no division by it.
        material->SetFloat(alpha, from + engine::Mathf::Clamp01(t / duration) * (to - from));
        t += engine::Time::deltaTime();
        co_await engine::WaitFrames(1);
        // The routine may live on the GameManager, longer than the object it fades.
        if (!renderer) {
            co_return;
        }
    }
    // The loop ends without writing the last step, so the exact target is set here.
    material->SetFloat(alpha, to);
    if (IsFullyVisible(to)) {
        PelkoShaderExtensions::SetPelkoShader(*material, PelkoShaderType::Opaque);
    }
    // Leaves the final alpha in place for a frame before the callback, which may destroy the
    // object. The renderer can vanish during this wait, hence the second check.
    co_await engine::WaitFrames(1);
    if (engine::MeshRenderer* faded = renderer.Get(); faded != nullptr && callback) {
        callback(*faded);
    }
}

} // namespace

void PelkoShaderExtensions::SetPelkoShader(engine::Material& material, PelkoShaderType shaderType) {
    material.SetShader(PelkoShaderUtilities::GetShader(shaderType));
}

engine::RoutineHandle PelkoShaderExtensions::Fade(engine::MeshRenderer& renderer, float to, float duration,
                                                  FadeCallback callback) {
    std::shared_ptr<engine::Material> material = renderer.material();
    if (material == nullptr) {
        Log().LogError(renderer.sceneObject().name() + " has no material to fade");
        // An empty handle means no routine was started, and the callback is not called.
        return {};
    }
    engine::Component* host = GameManager::instance.Get();
    if (host == nullptr) {
        // Without a GameManager (a test scene, a tool) the fade still runs, tied to the renderer's life.
        Log().LogWarning("no GameManager to run the fade of " + renderer.sceneObject().name() +
                         "; it runs on the renderer");
        host = &renderer;
    }
    return host->StartRoutine(FadeRoutine(engine::Ref<engine::MeshRenderer>(renderer), std::move(material),
                                          to, duration, std::move(callback)));
}

engine::RoutineHandle PelkoShaderExtensions::FadeOutAndDestroy(engine::MeshRenderer& renderer,
                                                               float duration) {
    return Fade(renderer, 0.0f, duration, &PelkoShaderExtensions::AfterFadingOut);
}

void PelkoShaderExtensions::AfterFadingOut(engine::MeshRenderer& renderer) {
    // The material copy belongs to the renderer (and to an overrider on the same object), so it goes
    // with the object.
    engine::Destroy(&renderer.sceneObject());
}

} // namespace game

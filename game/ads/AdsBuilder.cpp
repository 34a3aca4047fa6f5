/*
 * Assembles the advertising components on scene objects: one object carries the provider, the
 * manager that forwards to it and the reporting that listens to both, and a panel under a canvas
 * carries the interstitial countdown. The parts are wired through constructor arguments, so each
 * is added after the ones it receives. Callers get back references to the finished components.
 */
#include "game/ads/AdsBuilder.h"

#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/ads/AdTestIntegration.h"
#include "game/ads/AdsEventManager.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AppLovinAdIntegrationProvider.h"
#include "game/ads/InterstitialManager.h"
#include "game/toolkit/CanvasVisibilityController.h"

namespace game {

// Of `mediation` and `test` in the result just one is filled, by `kind`; the other stays an empty
// Ref, so callers must check before using either.
AdsObjects BuildAdsObject(engine::Scene& scene, AdsProviderKind kind, bool developmentBuild) {
    engine::SceneObject* object = scene.Create("AdsManager");
    AdsObjects built;
    AdsIntegration::IAdsIntegrationProvider* provider = nullptr;
    // The provider first: the manager and the reporting subscribe to it when they wake.
    if (kind == AdsProviderKind::Test) {
        auto* test = object->AddComponent<AdTestIntegration>();
        built.test = test;
        provider = test;
    } else {
        auto* mediation = object->AddComponent<AppLovinAdIntegrationProvider>();
        // Read only when the SDK reports its start, where it decides whether the mediation
        // debugger opens.
        mediation->developmentBuild = developmentBuild;
        built.mediation = mediation;
        provider = mediation;
    }
    built.manager = object->AddComponent<AdsIntegration::AdsManager>(provider);
    // With the test provider `built.mediation` is empty and its null pointer tells the reporting
    // to skip the revenue subscription.
    built.reporting = object->AddComponent<AdsEventManager>(built.manager.Get(), built.mediation.Get());
    return built;
}

InterstitialManager* BuildInterstitialManager(engine::Scene& scene, engine::Transform& canvas,
                                              std::string_view panelSprite) {
    engine::RectTransform& panel = engine::CreateElement(scene, "InterstitialCountdown", canvas, {0.5f, 1},
                                                         {0.5f, 1}, {0.5f, 1}, {0, -112}, {260, 64});
    // A notice, not a control: touches go through to the play area.
    engine::AddImage(panel, engine::Color{0.07f, 0.09f, 0.18f, 0.82f}, panelSprite, false);
    engine::RectTransform& label = engine::CreateElement(scene, "TimerText", panel.transform(), {0, 0},
                                                         {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Created with no text; the manager added at the end receives its address along with the fade.
    engine::Text& text = engine::AddText(label, "", 34, engine::TextAnchor::MiddleCenter,
                                         engine::Color{1.0f, 0.78f, 0.22f, 1});
    engine::SceneObject& object = panel.sceneObject();
    object.AddComponent<engine::CanvasGroup>();
    auto* fade = object.AddComponent<CanvasVisibilityController>();
    fade->startHidden = true;
    return object.AddComponent<InterstitialManager>(fade, &text);
}

} // namespace game

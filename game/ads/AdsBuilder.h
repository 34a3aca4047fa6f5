#pragma once

#include "engine/core/Ref.h"

#include <string_view>

namespace engine {
class Scene;
class Transform;
} // namespace engine

namespace game {

namespace AdsIntegration {
class AdsManager;
}
class AdTestIntegration;
class AdsEventManager;
class AppLovinAdIntegrationProvider;
class InterstitialManager;

/// Which provider serves the game's ads.
enum class AdsProviderKind {
    /// The mediation SDK (its in-process stand-in with test ads).
    Mediation,
    /// AdTestIntegration: every request answered three frames later, no SDK, no banner.
    Test,
};

/// The persistent ads object of the entry scene.
struct AdsObjects {
    engine::Ref<AdsIntegration::AdsManager> manager{};
    engine::Ref<AdsEventManager> reporting{};
    /// The provider, one of the two.
    engine::Ref<AppLovinAdIntegrationProvider> mediation{};
    engine::Ref<AdTestIntegration> test{};
};

/// Builds "AdsManager": the provider of `kind`, the ads manager forwarding to it and the ad reporting, one
/// object kept across scene loads.
AdsObjects BuildAdsObject(engine::Scene& scene, AdsProviderKind kind, bool developmentBuild);

/// Builds the stage's interstitial clock with its "Ads in {0}..." panel under `canvas`, near the top of the
/// screen, the panel drawn with `panelSprite`.
InterstitialManager* BuildInterstitialManager(engine::Scene& scene, engine::Transform& canvas,
                                              std::string_view panelSprite);

} // namespace game

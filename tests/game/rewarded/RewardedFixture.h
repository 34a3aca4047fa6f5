#pragma once

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/ads/AdTestIntegration.h"
#include "game/ads/AdsManager.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/rewarded/OffersContent.h"
#include "game/rewarded/RewardedBuffButton.h"
#include "game/rewarded/RewardedManager.h"
#include "support/StageHarness.h"
#include "tests/game/scenes/StageFixtures.h"

#include <string>
#include <vector>

namespace game::test {

/// A small stage built with every installer of the game (the first-play tutorial over unless asked
/// otherwise), with an ads object whose rewarded ads end with `rewardedResult`; it records the placement
/// of every rewarded ad delivered.
struct RewardedStage {
    explicit RewardedStage(OffersContent offers = BuiltInOffersContent(),
                           AdsIntegration::AdResult rewardedResult = AdsIntegration::AdResult::Success,
                           bool tutorialDone = true)
        : harness(SmallStage(), SmallCatalog(), GameStageInstallers(),
                  {.stage = {.soundSampleRate = 8000},
                   .offers = std::move(offers),
                   .tutorialDone = tutorialDone}) {
        engine::SceneObject* ads = engine::SceneObject::Create("Ads");
        provider = ads->AddComponent<AdTestIntegration>();
        provider->rewardedResult = rewardedResult;
        ads->AddComponent<AdsIntegration::AdsManager>(provider);
        AdsIntegration::AdsManager::instance->AdResultConfirmedEvent.Subscribe(
            [this](const AdsIntegration::AdRequest& request, AdsIntegration::AdResult) {
                if (request.adType == AdsIntegration::AdType::Rewarded) {
                    rewardedAds.push_back(request.placement);
                }
            });
        harness.StepUntilReady();
        harness.host.StepFrames(2); // the upgrade buttons' first state comes a frame after the stage's
        manager = RewardedManager::instance.Get();
    }

    ResourceController* Resource(ResourceType type) const {
        return ResourceManager::instance->GetResource(type);
    }
    /// The offers on screen.
    std::vector<RewardedBuffButton*> Visible() const {
        std::vector<RewardedBuffButton*> visible;
        for (RewardedBuffButton* button : {manager->speedBuffButton.Get(), manager->damageBuffButton.Get(),
                                           manager->incomeBuffButton.Get(), manager->massBuffButton.Get(),
                                           manager->addCarBuffButton.Get()}) {
            if (button->isVisible()) {
                visible.push_back(button);
            }
        }
        return visible;
    }
    /// A tap on the offer's button, as the player makes it.
    static void Tap(engine::Button* button) { button->onClick.Invoke(); }

    StageHarness harness;
    AdTestIntegration* provider = nullptr;
    RewardedManager* manager = nullptr;
    std::vector<std::string> rewardedAds;
};

} // namespace game::test

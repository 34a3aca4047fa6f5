#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/popups/BasePopup.h"
#include "game/popups/ShineEffect.h"

#include <cstdint>

namespace game {

class UiParticleEffect;

/// Opened by the progress bar when the map's gold target is reached: pays the target's reward as a
/// burst of coins from the middle of the view, multiplied when claimed with a ticket or a rewarded ad,
/// with a few tickets besides. Closing it in any way moves the bar on to its next target.
class ProgressRewardPopup : public BasePopup<ProgressRewardPopup> {
public:
    static constexpr const char* PLACEMENT = "progress_Reward_Popup";
    static constexpr const char* FAIL_TOAST = "Error displaying ad. Try again later!";
    static constexpr int32_t BURST_ICONS = 10;

    struct Parts {
        engine::Button* collectButton = nullptr;
        engine::Button* adButton = nullptr;
        engine::Text* rewardText = nullptr;
        engine::Text* adRewardText = nullptr;
        engine::Image* adsIcon = nullptr;
        ShineEffect* uIShiny = nullptr;
        UiParticleEffect* particle = nullptr;
    };

    ProgressRewardPopup(const Parts& parts, int32_t multiplier, int32_t tickets);

    engine::Ref<engine::Button> collectButton;
    engine::Ref<engine::Button> adButton;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Text> adRewardText;
    engine::Ref<engine::Image> adsIcon;
    engine::Ref<ShineEffect> uIShiny;
    engine::Ref<UiParticleEffect> particle;
    /// Factor of a claim with an ad (designer value), and the tickets each reward pays.
    int32_t multiplier = 1;
    int32_t tickets = 0;
    /// Where the coins burst from: the main camera's transform (the middle of the view).
    engine::Ref<engine::Transform> pos;

    void Show() override;
    void Hide() override;

protected:
    void Start() override;

private:
    void Collect();
    void Claim();
    void Pay(int64_t amount);

    bool claiming_ = false;
};

} // namespace game

#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/popups/BasePopup.h"
#include "game/popups/ShineEffect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class UiParticleEffect;

/// Celebrates a merge that raised the car's lead part, showing the new level and the damage before and
/// after, and offers an extra car part one level below the best for a ticket or a rewarded ad.
class MergePopUp : public BasePopup<MergePopUp> {
public:
    static constexpr const char* PLACEMENT = "merge_popup";
    static constexpr const char* FAIL_TOAST =
        "Error displaying ad. Wait a little bit, then try again please.";

    /// The popup's controls and labels, made by its builder.
    struct Parts {
        engine::Image* currentWagonSprite = nullptr;
        engine::Text* vehicleLevelText = nullptr;
        engine::Text* levelText = nullptr;
        engine::Text* damageText = nullptr;
        engine::Text* adButtonText = nullptr;
        engine::Button* okButton = nullptr;
        engine::Button* vehicleAdvertbutton = nullptr;
        engine::Image* adsIcon = nullptr;
        ShineEffect* uIShiny = nullptr;
        UiParticleEffect* uIParticle = nullptr;
    };

    MergePopUp(const Parts& parts, std::vector<std::string> wagonSprites);

    std::vector<std::string> wagonSprite;
    engine::Ref<engine::Image> currentWagonSprite;
    engine::Ref<engine::Text> vehicleLevelText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> damageText;
    engine::Ref<engine::Text> adButtonText;
    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::Button> vehicleAdvertbutton;
    engine::Ref<engine::Image> adsIcon;
    engine::Ref<ShineEffect> uIShiny;
    engine::Ref<UiParticleEffect> uIParticle;

    /// Fills the panel for the new level (as shown to the player) and a part's damage before and after,
    /// then shows it.
    void ShowPanel(int32_t level, float beforeDamage, float currentDamage);
    void Show() override;
    void Hide() override;

    /// A damage as the panel writes it: from 1000 on in thousands with one decimal and "k" (2187 gives
    /// "2.2k"), below in the shortest float form (729 gives "729").
    static std::string FormatDamage(float value);

protected:
    void Awake() override;

private:
    void Claim();
    void Reward();

    bool claiming_ = false;
};

} // namespace game

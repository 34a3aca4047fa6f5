#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/popups/BasePopup.h"
#include "game/popups/PopupRecords.h"
#include "game/popups/ShineEffect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

/// After a number of merges, offers the car's rewarded parts for a ticket or a rewarded ad. The count
/// lives in the map's progress; closing the popup in any way starts it again from 0.
class FreeVehiclePopup : public BasePopup<FreeVehiclePopup> {
public:
    static constexpr const char* SAVE_NAME = "free_Vehicle_Popup";
    static constexpr const char* PLACEMENT = "free_Vehicle_Popup";
    static constexpr const char* FAIL_TOAST = "Error displaying ad. Try again later!";

    struct Parts {
        engine::Button* addButton = nullptr;
        engine::Button* closeButton = nullptr;
        engine::Image* wagonBG = nullptr;
        engine::Text* levelText = nullptr;
        engine::Image* adsIcon = nullptr;
        ShineEffect* shiny = nullptr;
    };

    FreeVehiclePopup(const Parts& parts, std::vector<std::string> wagonSprites, int32_t requiredMerges);

    engine::Ref<engine::Button> addButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Image> wagonBG;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Image> adsIcon;
    engine::Ref<ShineEffect> shiny;
    std::vector<std::string> wagonSprite;
    /// Merges that open the popup (designer value, at least 1).
    int32_t requiredMergeLevel = 1;
    FreeVehicleData saveData{};

    /// Called by the car just before the merged event of a merge that raised its lead part: such a merge
    /// opens the merge popup instead, so it does not advance the count (unless the count was 0).
    void DecreaseMergeLevel();
    void Show() override;
    void Hide() override;

protected:
    void Start() override;

private:
    void UpdateMergeLevel();
    void Claim();
    void Reward();
    void SaveRecord();

    bool claiming_ = false;
};

} // namespace game

#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/popups/BasePopup.h"
#include "game/popups/PopupRecords.h"
#include "game/popups/PopupsContent.h"
#include "game/popups/ShineEffect.h"

#include <cstdint>
#include <vector>

namespace game {

/// A piggy bank that keeps a share of all gold earned, across maps, up to the capacity of its level,
/// and pays that capacity out for a ticket or a rewarded ad once full; the next level holds more (the
/// last level repeats). Its record is a save file of its own.
class PiggyBankPopUp : public BasePopup<PiggyBankPopUp> {
public:
    static constexpr const char* SAVE_NAME = "PiggyBank_v2";
    static constexpr const char* PLACEMENT = "piggy_bank";
    static constexpr const char* FAIL_TOAST = "Error displaying ad. Try again later!";
    static constexpr int32_t BURST_ICONS = 10;

    struct Parts {
        engine::Image* popupFilled = nullptr;
        engine::Text* goldCountText = nullptr;
        engine::Button* adsButton = nullptr;
        engine::Image* adsIcon = nullptr;
        engine::Text* adsButtonText = nullptr;
        ShineEffect* adsIconShiny = nullptr;
        engine::Button* closeButton = nullptr;
    };

    PiggyBankPopUp(const Parts& parts, int32_t percent, std::vector<PiggyBankLevelConditions> levels);

    engine::Ref<engine::Image> popupFilled;
    engine::Ref<engine::Text> goldCountText;
    engine::Ref<engine::Button> adsButton;
    engine::Ref<engine::Image> adsIcon;
    engine::Ref<engine::Text> adsButtonText;
    engine::Ref<ShineEffect> adsIconShiny;
    engine::Ref<engine::Button> closeButton;
    /// Share of each income kept, in percent (designer value, 0 to 100).
    int32_t percent = 0;
    /// Capacity per level; never empty.
    std::vector<PiggyBankLevelConditions> levelConditions;
    engine::Ref<engine::Transform> pos;
    PiggyBankData saveData{};

    /// Keeps `percent` of an income (truncated) while the bank is not full.
    void AddGoldPiggyBank(int32_t receivedGold);
    /// currentGold / maxGold of the current level.
    float CalculateFillAmount() const;
    /// The capacity of the current level.
    int32_t MaxGold() const;
    /// The fill is 1 within a relative tolerance of 1e-6.
    bool IsFull() const;
    void Show() override;

protected:
    void Awake() override;
    void Start() override;

private:
    void Claim();
    void Reward();
    void Save();
    void DrawState();

    bool claiming_ = false;
};

} // namespace game

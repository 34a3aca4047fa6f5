#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/popups/BasePopup.h"
#include "game/popups/PopupRecords.h"
#include "game/popups/ShineEffect.h"

#include <cstdint>

namespace game {

class UiParticleEffect;

/// Greets the player once on each newly entered map (from the third scene of the build on) and offers
/// a head start of gold, with a few tickets, for a ticket or a rewarded ad. Closing it or claiming it is
/// kept in the map's progress, so it does not open again on that map.
class NewMapUnlockPopUp : public BasePopup<NewMapUnlockPopUp> {
public:
    static constexpr const char* SAVE_NAME = "NewMapUnlockedPopUp";
    static constexpr const char* PLACEMENT = "new_map_unlocked_popup";
    static constexpr const char* FAIL_TOAST = "Error displaying ad. Try again later!";
    /// Scenes of the build below this index (the entry scene and the first map) open no popup.
    static constexpr int FIRST_BUILD_INDEX = 2;

    struct Parts {
        engine::Button* adsButton = nullptr;
        engine::Text* costText = nullptr;
        engine::Image* adsIcon = nullptr;
        ShineEffect* shiny = nullptr;
        UiParticleEffect* particle = nullptr;
        /// Closes the popup unclaimed.
        engine::Button* closeButton = nullptr;
    };

    NewMapUnlockPopUp(const Parts& parts, int32_t goldCost, int32_t tickets);

    engine::Ref<engine::Button> adsButton;
    engine::Ref<engine::Text> costText;
    engine::Ref<engine::Image> adsIcon;
    engine::Ref<ShineEffect> shiny;
    engine::Ref<UiParticleEffect> particle;
    engine::Ref<engine::Button> closeButton;
    /// Gold granted, and the tickets that come with it (designer values).
    int32_t goldCost = 0;
    int32_t tickets = 0;
    MapUnlockData data{};

    void Show() override;
    void Hide() override;

protected:
    void Start() override;

private:
    void Claim();
    void Reward();
    void SaveRecord();

    bool claiming_ = false;
};

} // namespace game

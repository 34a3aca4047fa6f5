#pragma once

#include "engine/core/Ref.h"
#include "game/rewarded/OffersContent.h"

namespace engine {
class RectTransform;
class Scene;
} // namespace engine

namespace game {

class BonusUpgradeButton;
class FreeGoldButton;
class RewardedManager;
class RewardedUpgradeButton;

/// Sprite names (SpriteCatalog) of the offers; painted in code when the catalogue lacks them.
namespace OfferSprites {
inline constexpr const char* BUFF = "offer_buff";
inline constexpr const char* BUFF_RUNNING = "offer_buff_running";
inline constexpr const char* UPGRADE = "offer_upgrade";
inline constexpr const char* BONUS = "offer_bonus";
inline constexpr const char* AD = "offer_ad";
} // namespace OfferSprites

/// Names of the offers' objects.
namespace OfferNames {
inline constexpr const char* COLUMN = "BuffColumn";
inline constexpr const char* MANAGER = "RewardedManager";
inline constexpr const char* REWARDED_UPGRADE = "RewardedUpgrade";
inline constexpr const char* BONUS_UPGRADE = "BonusUpgrade";
inline constexpr const char* FREE_GOLD_CANVAS = "FreeGoldCanvas";
} // namespace OfferNames

/// Builds the buff column at the right edge of `hudCanvas` (a SmoothLayoutController with the speed,
/// damage, income, capacity and car-part offers, in that order) and the RewardedManager that schedules
/// them, with the designer values of `offers`.
RewardedManager* BuildBuffOffers(engine::Scene& scene, engine::RectTransform& hudCanvas,
                                 const OffersContent& offers);

/// Puts a rewarded upgrade offer ("FREE" badge over its top edge) on an upgrade button's object, which
/// finds it among its children when it wakes; `placement` is the ad placement's suffix.
RewardedUpgradeButton* BuildRewardedUpgrade(engine::Scene& scene, engine::RectTransform& upgradeButton,
                                            const std::string& placement);
/// Puts a bonus upgrade offer ("+N" above the button) on an upgrade button's object; the caller hands it
/// to the button (bonusUpgradeButton) and to its rewarded offer (bonusButton).
BonusUpgradeButton* BuildBonusUpgrade(engine::Scene& scene, engine::RectTransform& upgradeButton,
                                      const OffersContent& offers);

/// The development cheat over the gold counter's corner, on a canvas of its own that removes itself
/// outside development builds.
FreeGoldButton* BuildFreeGoldButton(engine::Scene& scene, bool developmentBuild);

} // namespace game

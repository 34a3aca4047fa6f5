/*
 * Pays for a hit on a coin breakable: the gold is worked out once, and that same figure goes to
 * the event's listeners, the gold counter and the piggy bank, followed by a sound. Each manager is
 * looked up per call and its step is skipped when it is absent.
 */
#include "game/demolition/CoinBreakableObject.h"

#include "engine/core/Transform.h"
#include "game/economy/ResourceController.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/StatManager.h"
#include "game/popups/PiggyBankPopUp.h"
#include "game/presentation/AudioManager.h"

namespace game {

engine::Event<int32_t> CoinBreakableObject::AddedResourceAmountEvent;

void CoinBreakableObject::DropResource(engine::Transform* /*damageGiver*/, int32_t /*dropAmount*/) {
    const StatManager* stats = StatManager::instance.Get();
    // A price of 5 pays 5 without a stat manager; a stat result of 7.9 pays 7.
    const auto price = static_cast<float>(collectablePrice);
    // Money computed from floats is truncated towards zero.
    const auto gold =
        static_cast<int32_t>(stats != nullptr ? stats->GetStat(price, StatType::IncomeStat) : price);
    // Raised before the gold resource is looked up, so listeners hear the amount even when no
    // counter takes it.
    AddedResourceAmountEvent.Invoke(gold);
    ResourceManager* resources = ResourceManager::instance.Get();
    if (ResourceController* goldResource =
            resources != nullptr ? resources->GetResource(ResourceType::Gold) : nullptr) {
        goldResource->AddScatteredResource(gold, transform().position(), GOLD_ICON_COUNT, 1.0f);
    }
    if (PiggyBankPopUp* bank = PiggyBankPopUp::instance.Get()) {
        bank->AddGoldPiggyBank(gold);
    }
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->PlaySound(AudioManager::SoundEffectType::CrystalDestroy, true);
    }
}

} // namespace game

#include "game/demolition/CoinBreakableObject.h"

#include "engine/core/Transform.h"
#include "game/demolition/DemolitionLinks.h"
#include "game/presentation/AudioManager.h"

namespace game {

engine::Event<int32_t>& CoinBreakableObject::AddedResourceAmountEvent() {
    return DemolitionLinks::Current().addedResourceAmountEvent;
}

void CoinBreakableObject::DropResource(engine::Transform* /*damageGiver*/, int32_t /*dropAmount*/) {
    const DemolitionLinks& links = DemolitionLinks::Current();
    // Money computed from floats is truncated towards zero.
    const auto gold = static_cast<int32_t>(links.GetIncomeStat(static_cast<float>(collectablePrice)));
    AddedResourceAmountEvent().Invoke(gold);
    links.AddScatteredGold(gold, transform().position(), GOLD_ICON_COUNT, 1.0f);
    links.AddGoldPiggyBank(gold);
    if (AudioManager* audio = AudioManager::instance.Get()) {
        audio->PlaySound(AudioManager::SoundEffectType::CrystalDestroy, true);
    }
}

} // namespace game

#include "game/hud/EconomyLinker.h"

#include "game/demolition/DemolitionLinks.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/StatManager.h"

namespace game {

namespace {

// Named callable types rather than lambdas, so that OnDestroy can tell its own outlets from ones
// another owner installed later (std::function has no equality, but it can show its target).

struct GoldOutlet {
    /// Identity only, never followed: who filled the outlet.
    const EconomyLinker* owner = nullptr;

    void operator()(int32_t amount, const engine::Vector3& worldPos, int32_t iconCount,
                    float scatterScale) const {
        // Looked up on every payment: the registry belongs to the scene and is reached only through it.
        ResourceManager* manager = ResourceManager::instance.Get();
        if (manager == nullptr) {
            return;
        }
        if (ResourceController* gold = manager->GetResource(ResourceType::Gold)) {
            gold->AddScatteredResource(amount, worldPos, iconCount, scatterScale);
        }
    }
};

struct IncomeOutlet {
    const EconomyLinker* owner = nullptr;

    float operator()(float baseValue) const {
        const StatManager* stats = StatManager::instance.Get();
        return stats != nullptr ? stats->GetStat(baseValue, StatType::IncomeStat) : baseValue;
    }
};

template <class Outlet, class Function> bool IsOwnedBy(const Function& function, const EconomyLinker* owner) {
    const Outlet* outlet = function.template target<Outlet>();
    return outlet != nullptr && outlet->owner == owner;
}

} // namespace

bool EconomyLinker::OwnsLinks() const {
    const DemolitionLinks& links = DemolitionLinks::Current();
    return IsOwnedBy<GoldOutlet>(links.addScatteredGold, this) &&
           IsOwnedBy<IncomeOutlet>(links.getIncomeStat, this);
}

void EconomyLinker::Start() {
    DemolitionLinks& links = DemolitionLinks::Current();
    links.addScatteredGold = GoldOutlet{this};
    links.getIncomeStat = IncomeOutlet{this};
}

void EconomyLinker::OnDestroy() {
    DemolitionLinks& links = DemolitionLinks::Current();
    if (IsOwnedBy<GoldOutlet>(links.addScatteredGold, this)) {
        links.addScatteredGold = nullptr;
    }
    if (IsOwnedBy<IncomeOutlet>(links.getIncomeStat, this)) {
        links.getIncomeStat = nullptr;
    }
}

} // namespace game

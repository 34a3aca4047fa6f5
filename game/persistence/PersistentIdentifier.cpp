/*
 * Joins a stored identifier to a prefix to form save names, and draws fresh random identifiers for
 * authoring. The prefix is looked up on each call and not stored, so an object's name changes with
 * the stage count, active scene or custom prefix.
 */
#include "game/persistence/PersistentIdentifier.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"

#include <algorithm>
#include <vector>

namespace game {

std::string PersistentIdentifier::GetIdentifier() const {
    switch (def_.prependType) {
    case PrependType::None:
        return def_.identifier;
    case PrependType::CumulativeStageCount:
        // With a stored count of 3 and identifier "abc" this gives "3_abc"; before any count is
        // stored, "0_abc".
        return std::to_string(
                   engine::Engine::Current().settings().GetInt(std::string(CUMULATIVE_STAGES_KEY), 0)) +
               "_" + def_.identifier;
    case PrependType::SceneName:
        return engine::SceneManager::GetActiveScene().name() + "_" + def_.identifier;
    case PrependType::Custom:
        return def_.customPrefix + "_" + def_.identifier;
    }
    // A value outside the enumeration (from hand-edited content) behaves like None.
    return def_.identifier;
}

void PersistentIdentifier::GenerateRandomIdentifier() {
    if (def_.lockIdentifier) {
        return;
    }
    std::vector<std::string> taken;
    // This component's own identifier counts too, so a regeneration always changes it.
    for (const PersistentIdentifier* holder : engine::FindObjectsOfType<PersistentIdentifier>(true)) {
        // Bare identifiers are compared, so two objects may not share one even when their prefixes
        // differ.
        taken.push_back(holder->def_.identifier);
    }
    const int alphabet = static_cast<int>(validIdentifierChars.size());
    std::string candidate;
    // A clash redraws all ten letters; with 26^10 (about 1.4e14) combinations, a second pass is
    // rare.
    do {
        candidate.clear();
        for (int i = 0; i < idLength; ++i) {
            candidate.push_back(
                validIdentifierChars[static_cast<std::size_t>(engine::Random::Range(0, alphabet))]);
        }
    } while (std::find(taken.begin(), taken.end(), candidate) != taken.end());
    def_.identifier = std::move(candidate);
}

} // namespace game

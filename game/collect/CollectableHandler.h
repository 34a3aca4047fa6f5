#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "game/collect/CarCollectableSaveData.h"
#include "game/persistence/LevelProgressSaver.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class CollectableController;
class StackController;

/// The car's collection logic: puts picked-up pieces on the car's pile, keeps the pile's record (capacity
/// and every piece's price and kind) in the level progress, rebuilds the pile when a level is resumed,
/// raises the capacity on the capacity upgrade and empties the pile when the exchange station takes it.
/// Its pile is the StackController found among the children of this component's parent.
class CollectableHandler : public engine::Component {
public:
    /// The level-progress key of the pile's record.
    static constexpr std::string_view CAR_STACK_SAVE_NAME = LevelProgressKeys::CAR_STACK;
    /// The most pieces a pile holds, and the highest capacity a saved pile is given.
    static constexpr int32_t MAX_STACK_COUNT = 2000;

    /// Raised when the pile's count or capacity has changed: once restored at the start, after every piece
    /// added, after the pile was taken, after each capacity upgrade. The HUD's bar follows it.
    engine::Event<> StackChangedEvent;

    // --- Designer values ---

    /// Capacity added by one capacity upgrade.
    int32_t stackIncreaseAmount = 10;

    // --- Run-time state ---

    /// The record in use (shared with the level-progress saver until its next flush).
    std::shared_ptr<CarCollectableSaveData> saveData = std::make_shared<CarCollectableSaveData>();

    // --- The pile ---

    /// Called by a piece when it is picked up: onto the pile, the record extended and queued for the
    /// periodic save.
    void AddStackElement(CollectableController* collectable);
    /// Empties the pile's list (the caller has taken the pieces), clears the record's pieces and saves at
    /// once.
    void RemoveStackElements();
    /// The pieces on the pile, bottom first; valid until the pile changes.
    const std::vector<engine::Ref<CollectableController>>& GetStackList() const;
    int32_t GetStackElementCount() const;
    /// The pile's holder; null without a pile.
    engine::Transform* GetStackHolder() const;
    /// The car's pile; null when none was found.
    StackController* stackController() const { return stackController_.Get(); }

    // --- Capacity ---

    /// Handler of the capacity upgrade (the capacity button subscribes it): the pile's capacity grows by
    /// stackIncreaseAmount, and the record takes it and is written at once.
    void OnMaxStackCountIncreased();

    // --- Saving ---

    /// Queues the record with the level-progress saver (written at once with `saveImmediately`).
    void Save(bool saveImmediately);
    /// Rebuilds the pile from the record: its capacity, then each saved piece in order, requested from the
    /// CollectableManager and jumping onto the pile.
    void Load();

    /// True once the start routine has restored (or created) the record.
    bool loaded() const { return loaded_; }

protected:
    void Awake() override;
    void Start() override;

private:
    /// Waits until the car stands on the path, then restores the record and registers the handler.
    engine::Routine StartHandler();

    engine::Ref<StackController> stackController_;
    bool loaded_ = false;
    std::vector<engine::Ref<CollectableController>> noPieces_;
};

} // namespace game

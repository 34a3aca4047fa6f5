/*
 * Keeps the car's pile and its saved record in step. After the pile is found, a start routine
 * waits for the car and then either rebuilds the pile from the stored record or queues a fresh
 * one. Later changes touch the pile first, then the record, then the save, and raise
 * StackChangedEvent last, so listeners see the finished state.
 */
#include "game/collect/CollectableHandler.h"

#include "engine/core/Transform.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableManager.h"
#include "game/collect/StackController.h"
#include "game/services/Logger.h"

#include <fmt/format.h>

namespace game {

namespace {

const NamedLogger LOG("CollectableHandler");

} // namespace

void CollectableHandler::Awake() {
    engine::Transform* parent = transform().parent();
    stackController_ = parent != nullptr ? parent->sceneObject().GetComponentInChildren<StackController>(true)
                                         : sceneObject().GetComponentInChildren<StackController>(true);
    // The handler stays in place without a pile: the getters then answer with an empty list, 0 or
    // null, and additions and upgrades return early.
    if (stackController_ == nullptr) {
        LOG.LogError(fmt::format("'{}' finds no StackController beside it: the car cannot pick anything up",
                                 sceneObject().name()));
    }
}

void CollectableHandler::Start() {
    StartRoutine(StartHandler());
}

engine::Routine CollectableHandler::StartHandler() {
    // The rebuilt pieces jump onto the pile from where the car stands, so the car is placed first.
    co_await engine::WaitUntil([] {
        const CarController* car = CarController::instance.Get();
        // A stage without a car ends the wait at once, so the record is still restored or created
        // there.
        return car == nullptr || car->partsPlaced();
    });

    // Stays empty both when there is no saver and when the saver has no such record; either way a
    // fresh record is started.
    std::optional<CarCollectableSaveData> saved;
    if (const LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        saved = saver->LoadLevelData<CarCollectableSaveData>(CAR_STACK_SAVE_NAME);
    }
    if (saved) {
        saveData = std::make_shared<CarCollectableSaveData>(std::move(*saved));
        Load();
    } else {
        // The pile keeps its designer capacity until the first upgrade writes it into the record.
        saveData = std::make_shared<CarCollectableSaveData>();
        Save(false);
    }
    // Set before the event, so a listener that asks loaded() gets true.
    loaded_ = true;
    StackChangedEvent.Invoke();
}

// --- The pile ---

void CollectableHandler::AddStackElement(CollectableController* collectable) {
    StackController* stack = stackController();
    if (collectable == nullptr || stack == nullptr) {
        return;
    }
    // The record is appended in the same order as the pile, which lets Load rebuild it by walking
    // the entries from first to last.
    stack->AddElement(collectable);
    saveData->collectableData.push_back({collectable->price, collectable->collectableTypeIndex});
    Save(false);
    StackChangedEvent.Invoke();
}

void CollectableHandler::RemoveStackElements() {
    if (StackController* stack = stackController()) {
        // GetStackList returns a reference to this very list, so a caller that still needs the
        // pieces must copy them out before calling this.
        stack->stacklist.clear();
    }
    saveData->collectableData.clear();
    // Written at once: if the game ended before a queued save, the next start would rebuild pieces
    // that had already been taken.
    Save(true);
    StackChangedEvent.Invoke();
}

const std::vector<engine::Ref<CollectableController>>& CollectableHandler::GetStackList() const {
    const StackController* stack = stackController();
    // Both branches name a lasting member, so the returned reference doesn't point to a temporary
    // when there is no pile.
    return stack != nullptr ? stack->stacklist : noPieces_;
}

int32_t CollectableHandler::GetStackElementCount() const {
    const StackController* stack = stackController();
    return stack != nullptr ? stack->Count() : 0;
}

engine::Transform* CollectableHandler::GetStackHolder() const {
    const StackController* stack = stackController();
    return stack != nullptr ? stack->holder.Get() : nullptr;
}

// --- Capacity ---

void CollectableHandler::OnMaxStackCountIncreased() {
    StackController* stack = stackController();
    if (stack == nullptr) {
        return;
    }
    stack->IncreaseStackCount(stackIncreaseAmount);
    // Copies the pile's resulting capacity instead of adding to the record's own number, so the
    // two agree after the upgrade whatever the record held before.
    saveData->maxStackCount = stack->maxStackCount;
    Save(true);
    StackChangedEvent.Invoke();
}

// --- Saving ---

void CollectableHandler::Save(bool saveImmediately) {
    LevelProgressSaver* saver = LevelProgressSaver::instance.Get();
    if (saver == nullptr) {
        LOG.LogWarning("no LevelProgressSaver in the stage: the car's pile is not saved");
        return;
    }
    saver->UpdatePendingSaveData(saveData, CAR_STACK_SAVE_NAME, saveImmediately);
}

void CollectableHandler::Load() {
    StackController* stack = stackController();
    if (stack == nullptr) {
        return;
    }
    // The checks run in this order so that the capacity taken from the pile also passes the
    // ceiling: -3 becomes the pile's own value, 5000 becomes 2000.
    if (saveData->maxStackCount < 0) {
        LOG.LogError(fmt::format("the saved pile has a capacity of {}; the pile keeps {}",
                                 saveData->maxStackCount, stack->maxStackCount));
        saveData->maxStackCount = stack->maxStackCount;
    }
    // Far more than any upgrade count reaches; a larger number was not written by the game.
    if (saveData->maxStackCount > MAX_STACK_COUNT) {
        LOG.LogWarning(fmt::format("the saved record '{}' gives the pile a capacity of {}; it is held at {}",
                                   CAR_STACK_SAVE_NAME, saveData->maxStackCount, MAX_STACK_COUNT));
        saveData->maxStackCount = MAX_STACK_COUNT;
    }
    stack->maxStackCount = saveData->maxStackCount;
    // A pile can run over its capacity while a capacity buff lasts, never past the ceiling; rebuilding
    // more pieces than that would stall the start.
    if (saveData->collectableData.size() > static_cast<size_t>(MAX_STACK_COUNT)) {
        LOG.LogWarning(fmt::format("the saved record '{}' holds {} pieces, more than a pile can carry; the "
                                   "first {} are loaded",
                                   CAR_STACK_SAVE_NAME, saveData->collectableData.size(), MAX_STACK_COUNT));
        // Cuts from the end, so the bottom of the pile survives. The record itself is shortened,
        // and the next save writes the shorter list.
        saveData->collectableData.resize(static_cast<size_t>(MAX_STACK_COUNT));
    }
    CollectableManager* manager = CollectableManager::instance.Get();
    if (manager == nullptr && !saveData->collectableData.empty()) {
        // The record keeps its pieces, so a later start with the manager in place rebuilds them.
        LOG.LogError(fmt::format("no CollectableManager: the {} saved pieces of the pile are not rebuilt",
                                 saveData->collectableData.size()));
    }
    if (manager != nullptr) {
        engine::Transform* pileHolder = stack->holder.Get();
        for (const CollectableTypeData& entry : saveData->collectableData) {
            CollectableController* piece =
                manager->RequestCollectable(static_cast<CollectableMeshType>(entry.typeIndex), entry.price);
            if (piece == nullptr) {
                continue;
            }
            if (pileHolder != nullptr) {
                // Set before AddElement, because the jump onto the pile starts from where the
                // piece stands.
                piece->transform().SetPosition(pileHolder->position());
            }
            piece->LoadCollected();
            // Goes straight to the pile: AddStackElement would append to the very record this loop
            // is iterating over, invalidating its iterators, and would raise the event for each
            // piece.
            stack->AddElement(piece);
        }
    }
}

} // namespace game

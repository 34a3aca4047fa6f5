#include "game/collect/CollectableJobHandler.h"

#include "engine/core/Assert.h"
#include "engine/core/Transform.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/StackController.h"
#include "game/services/Logger.h"

namespace game {

namespace {

const NamedLogger LOG("CollectableJobHandler");

} // namespace

void CollectableJobHandler::Awake() {
    SingletonComponent<CollectableJobHandler>::Awake();
    if (IsStray()) {
        return;
    }
    activeCollectables_.reserve(BUFFER_SIZE);
    entryViews_.reserve(BUFFER_SIZE);
    views_.reserve(BUFFER_SIZE);
    viewOwners_.reserve(BUFFER_SIZE);
}

void CollectableJobHandler::Start() {
    TakeCar();
}

bool CollectableJobHandler::TakeCar() {
    if (firstCarPart != nullptr && carStack != nullptr && collectableHandler != nullptr) {
        return true;
    }
    if (const CarController* car = CarController::instance.Get()) {
        if (firstCarPart == nullptr && !car->GetCarParts().empty() && car->GetCarParts().front() != nullptr) {
            firstCarPart = &car->GetCarParts().front()->transform();
        }
        if (collectableHandler == nullptr) {
            collectableHandler = car->sceneObject().GetComponentInChildren<CollectableHandler>(true);
        }
    }
    if (carStack == nullptr && collectableHandler != nullptr) {
        carStack = collectableHandler->stackController();
    }
    const bool complete = firstCarPart != nullptr && carStack != nullptr && collectableHandler != nullptr;
    if (!complete && !carMissingReported_) {
        carMissingReported_ = true;
        LOG.LogWarning("no car with a front part, a pile and a CollectableHandler: nothing is picked up");
    }
    return complete;
}

void CollectableJobHandler::RegisterCollectable(CollectableController* collectable) {
    if (collectable == nullptr) {
        return;
    }
    int32_t view = collectable->jobView(*this);
    if (view < 0) {
        if (!freeViews_.empty()) {
            view = freeViews_.back();
            freeViews_.pop_back();
        } else {
            view = static_cast<int32_t>(views_.size());
            views_.emplace_back();
            viewOwners_.emplace_back();
        }
        viewOwners_[static_cast<size_t>(view)] = {collectable, 0};
        collectable->BindJobView(*this, view);
    }
    ++viewOwners_[static_cast<size_t>(view)].entries;
    activeCollectables_.emplace_back(collectable);
    entryViews_.push_back(view);
}

// --- The walk's copy of the pieces ---

void CollectableJobHandler::PieceChanged(int32_t view, const CollectableController& piece) {
    PieceView& v = views_[static_cast<size_t>(view)];
    // A piece off the roads has no position the walk reads; it is read again when the piece is back.
    if (piece.collected || piece.insidePool()) {
        v.flags = OFF_ROAD;
    } else {
        v.flags = piece.blockCollect ? BLOCKED | MOVED : MOVED;
    }
}

void CollectableJobHandler::PieceGone(int32_t view) {
    const auto at = static_cast<size_t>(view);
    views_[at].flags = OFF_ROAD;
    viewOwners_[at].piece = nullptr;
    if (viewOwners_[at].entries == 0) {
        freeViews_.push_back(view);
    }
}

void CollectableJobHandler::ReleaseEntry(size_t index) {
    const int32_t view = entryViews_[index];
    ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
    if (--owner.entries == 0 && owner.piece == nullptr) {
        freeViews_.push_back(view);
    }
    activeCollectables_[index] = nullptr;
}

#ifndef NDEBUG
void CollectableJobHandler::CheckView(size_t index) const {
    const CollectableController* piece = activeCollectables_[index].Get();
    const auto view = static_cast<size_t>(entryViews_[index]);
    const PieceView& v = views_[view];
    const bool offRoad = piece == nullptr || piece->collected || piece->insidePool();
    ENGINE_ASSERT(offRoad == ((v.flags & OFF_ROAD) != 0),
                  "a piece changed its state behind the pick-up walk");
    if (offRoad) {
        return;
    }
    ENGINE_ASSERT(viewOwners_[view].piece == piece, "an entry names another piece's view");
    ENGINE_ASSERT(piece->blockCollect == ((v.flags & BLOCKED) != 0), "a piece's throw ended behind the walk");
    if ((v.flags & MOVED) == 0) {
        const engine::Vector3 at = piece->transform().position();
        ENGINE_ASSERT(at.x == v.position.x && at.y == v.position.y && at.z == v.position.z,
                      "a piece moved without telling the pick-up walk");
    }
}
#endif

void CollectableJobHandler::Update() {
    // The car may be built into the scene after this handler started; TakeCar is cheap once complete.
    if (!TakeCar()) {
        return;
    }
    StackController& stack = *carStack;
    // The pile's room changes only when a piece goes onto it, so it is asked again after each pick-up.
    bool room = stack.IsAvaiableForStacking();
    if (!room) {
        return;
    }
    const engine::Vector3 front = firstCarPart->position();
    const float rangeSquared = collectRange * collectRange;
    CollectableHandler& handler = *collectableHandler;

    // One compacting pass keeps the registration order: the entries kept move down over the ones taken.
    // The walk reads the pieces' views, not the pieces: each piece would be a cache miss or three.
    // Careful: a pick-up raises events that may register pieces, which appends to the lists being walked
    // (and may move views_), so nothing is held across it but indices.
    size_t kept = 0;
    size_t i = 0;
    for (; i < entryViews_.size() && room; ++i) {
#ifndef NDEBUG
        CheckView(i);
#endif
        const auto view = static_cast<size_t>(entryViews_[i]);
        PieceView& v = views_[view];
        // A piece destroyed, returned to its pool or piled by other means has left the roads.
        if ((v.flags & OFF_ROAD) != 0) {
            ReleaseEntry(i);
            continue;
        }
        if ((v.flags & BLOCKED) == 0) {
            if ((v.flags & MOVED) != 0) {
                const engine::Transform& at = viewOwners_[view].piece->transform();
                v.position = at.position();
                // The read re-arms the listener; a transform someone else listens to is read every time.
                if (at.listener() == viewOwners_[view].piece->jobListener()) {
                    v.flags &= ~MOVED;
                }
            }
            if ((v.position - front).SqrMagnitude() <= rangeSquared) {
                activeCollectables_[i]->Collected(handler);
                ReleaseEntry(i);
                room = stack.IsAvaiableForStacking();
                continue;
            }
        }
        if (kept != i) {
            activeCollectables_[kept] = std::move(activeCollectables_[i]);
            entryViews_[kept] = entryViews_[i];
        }
        ++kept;
    }
    if (kept != i) {
        for (; i < entryViews_.size(); ++i) {
            activeCollectables_[kept] = std::move(activeCollectables_[i]);
            entryViews_[kept] = entryViews_[i];
            ++kept;
        }
    } else {
        kept = entryViews_.size();
    }
    activeCollectables_.resize(kept);
    entryViews_.resize(kept);
}

} // namespace game

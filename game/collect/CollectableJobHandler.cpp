#include "game/collect/CollectableJobHandler.h"

#include "engine/core/Assert.h"
#include "engine/core/Transform.h"
#include "game/car/CarController.h"
#include "game/car/CarPart.h"
#include "game/collect/CollectableController.h"
#include "game/collect/CollectableHandler.h"
#include "game/collect/StackController.h"
#include "game/services/Logger.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

const NamedLogger LOG("CollectableJobHandler");

constexpr size_t NONE = static_cast<size_t>(-1);
/// Holes are closed once they are this many and a quarter of the list: rarely, and never a long list of
/// holes to step over.
constexpr size_t MIN_HOLES_TO_COMPACT = 32;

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
    dirty_.reserve(BUFFER_SIZE);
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
        // A reused view may still be listed as dirty or off the roads; those lists read its state afresh.
        ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
        owner.piece = collectable;
        owner.entries.clear();
        collectable->BindJobView(*this, view);
    }
    viewOwners_[static_cast<size_t>(view)].entries.push_back(static_cast<uint32_t>(entryViews_.size()));
    activeCollectables_.emplace_back(collectable);
    entryViews_.push_back(view);
    if ((views_[static_cast<size_t>(view)].flags & OFF_ROAD) != 0) {
        NoteOffRoad(view);
    }
}

const std::vector<engine::Ref<CollectableController>>& CollectableJobHandler::activeCollectables() const {
    // The holes are the handler's own bookkeeping, not part of the list; the handler is never a const object.
    if (holes_ != 0) {
        const_cast<CollectableJobHandler*>(this)->Compact();
    }
    return activeCollectables_;
}

// --- The walk's copy of the pieces ---

void CollectableJobHandler::PieceChanged(int32_t view, const CollectableController& piece) {
    PieceView& v = views_[static_cast<size_t>(view)];
    // A piece off the roads has no position the walk reads; it is read again when the piece is back.
    if (piece.collected || piece.insidePool()) {
        v.flags = OFF_ROAD;
        NoteOffRoad(view);
    } else {
        v.flags = piece.blockCollect ? BLOCKED | MOVED : MOVED;
    }
    MarkDirty(view);
}

void CollectableJobHandler::PieceGone(int32_t view) {
    const auto at = static_cast<size_t>(view);
    views_[at].flags = OFF_ROAD;
    Unplace(view);
    ViewOwner& owner = viewOwners_[at];
    owner.piece = nullptr;
    if (owner.entries.empty()) {
        freeViews_.push_back(view);
    } else {
        NoteOffRoad(view);
    }
}

// --- Entries ---

void CollectableJobHandler::ReleaseEntry(size_t index) {
    const int32_t view = entryViews_[index];
    ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
    const auto found = std::find(owner.entries.begin(), owner.entries.end(), static_cast<uint32_t>(index));
    ENGINE_ASSERT(found != owner.entries.end(), "an entry is missing from its view's entries");
    owner.entries.erase(found);
    if (owner.entries.empty() && owner.piece == nullptr) {
        Unplace(view);
        freeViews_.push_back(view);
    }
    activeCollectables_[index] = nullptr;
    entryViews_[index] = RELEASED;
    ++holes_;
}

void CollectableJobHandler::DropPassed(size_t from, size_t to) {
    // Careful: releasing entries changes the views' entry lists being read, so each list is read again
    // from its start after a release.
    for (size_t k = 0; k < offRoad_.size();) {
        const int32_t view = offRoad_[k];
        ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
        if ((views_[static_cast<size_t>(view)].flags & OFF_ROAD) != 0) {
            for (size_t e = 0; e < owner.entries.size();) {
                const uint32_t index = owner.entries[e];
                if (index >= from && index < to) {
                    ReleaseEntry(index);
                } else {
                    ++e;
                }
            }
            if (!owner.entries.empty()) {
                ++k;
                continue;
            }
        }
        // Back on the roads, or nothing of it left to drop: a later change notes it again.
        owner.offRoadNoted = false;
        offRoad_[k] = offRoad_.back();
        offRoad_.pop_back();
    }
}

void CollectableJobHandler::Compact() {
    size_t kept = 0;
    size_t keptBeforeNext = 0;
    for (size_t i = 0; i < entryViews_.size(); ++i) {
        if (entryViews_[i] == RELEASED) {
            continue;
        }
        if (i < passNext_) {
            ++keptBeforeNext;
        }
        if (kept != i) {
            activeCollectables_[kept] = std::move(activeCollectables_[i]);
            entryViews_[kept] = entryViews_[i];
        }
        ++kept;
    }
    activeCollectables_.resize(kept);
    entryViews_.resize(kept);
    passNext_ = keptBeforeNext;
    holes_ = 0;
    for (ViewOwner& owner : viewOwners_) {
        owner.entries.clear();
    }
    for (size_t i = 0; i < kept; ++i) {
        viewOwners_[static_cast<size_t>(entryViews_[i])].entries.push_back(static_cast<uint32_t>(i));
    }
}

// --- The index of the pieces that can be picked up ---

void CollectableJobHandler::NoteOffRoad(int32_t view) {
    ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
    if (!owner.offRoadNoted && !owner.entries.empty()) {
        owner.offRoadNoted = true;
        offRoad_.push_back(view);
    }
}

void CollectableJobHandler::Unplace(int32_t view) {
    ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
    if (owner.placed == Placed::GRID) {
        grid_.Remove(view);
    } else if (owner.placed == Placed::LOOSE) {
        const int32_t last = loose_.back();
        loose_[static_cast<size_t>(owner.looseAt)] = last;
        viewOwners_[static_cast<size_t>(last)].looseAt = owner.looseAt;
        loose_.pop_back();
        owner.looseAt = -1;
    }
    owner.placed = Placed::NONE;
}

void CollectableJobHandler::Refresh() {
    for (const int32_t view : dirty_) {
        ViewOwner& owner = viewOwners_[static_cast<size_t>(view)];
        owner.dirty = false;
        PieceView& v = views_[static_cast<size_t>(view)];
        if (owner.piece == nullptr || (v.flags & (OFF_ROAD | BLOCKED)) != 0) {
            Unplace(view);
            continue;
        }
        if (((v.flags & MOVED) == 0 || ReadPosition(view)) && PickUpGrid::Placeable(v.position)) {
            if (owner.placed == Placed::LOOSE) {
                Unplace(view);
            }
            grid_.Place(view, v.position);
            owner.placed = Placed::GRID;
        } else if (owner.placed != Placed::LOOSE) {
            Unplace(view);
            owner.looseAt = static_cast<int32_t>(loose_.size());
            loose_.push_back(view);
            owner.placed = Placed::LOOSE;
        }
    }
    dirty_.clear();
}

bool CollectableJobHandler::ReadPosition(int32_t view) {
    PieceView& v = views_[static_cast<size_t>(view)];
    const CollectableController& piece = *viewOwners_[static_cast<size_t>(view)].piece;
    const engine::Transform& at = piece.transform();
    v.position = at.position();
    // The read re-arms the listener; a transform someone else listens to is read at every query.
    if (at.listener() == piece.jobListener()) {
        v.flags &= ~MOVED;
        return true;
    }
    return false;
}

size_t CollectableJobHandler::FindNext(size_t from, const engine::Vector3& front, float rangeSquared) {
    size_t best = NONE;
    const auto consider = [&](int32_t view) {
        const PieceView& v = views_[static_cast<size_t>(view)];
        if ((v.flags & (OFF_ROAD | BLOCKED)) != 0 || !((v.position - front).SqrMagnitude() <= rangeSquared)) {
            return;
        }
        // A view named by two entries is met first at the earlier one not yet passed.
        for (const uint32_t index : viewOwners_[static_cast<size_t>(view)].entries) {
            if (index >= from) {
                best = std::min(best, static_cast<size_t>(index));
                break;
            }
        }
    };
    grid_.ForEachNear(front, std::fabs(collectRange), consider);
    for (const int32_t view : loose_) {
        if ((views_[static_cast<size_t>(view)].flags & MOVED) != 0 && ReadPosition(view)) {
            MarkDirty(view); // into the grid at the next query
        }
        consider(view);
    }
    return best;
}

#ifndef NDEBUG
void CollectableJobHandler::CheckView(size_t index) const {
    if (entryViews_[index] == RELEASED) {
        return;
    }
    const CollectableController* piece = activeCollectables_[index].Get();
    const auto view = static_cast<size_t>(entryViews_[index]);
    const PieceView& v = views_[view];
    const ViewOwner& owner = viewOwners_[view];
    ENGINE_ASSERT(std::find(owner.entries.begin(), owner.entries.end(), static_cast<uint32_t>(index)) !=
                      owner.entries.end(),
                  "an entry is missing from its view's entries");
    const bool offRoad = piece == nullptr || piece->collected || piece->insidePool();
    ENGINE_ASSERT(offRoad == ((v.flags & OFF_ROAD) != 0),
                  "a piece changed its state behind the pick-up walk");
    if (offRoad) {
        ENGINE_ASSERT(owner.offRoadNoted, "an entry off the roads would never be dropped");
        return;
    }
    ENGINE_ASSERT(owner.piece == piece, "an entry names another piece's view");
    ENGINE_ASSERT(piece->blockCollect == ((v.flags & BLOCKED) != 0), "a piece's throw ended behind the walk");
    if ((v.flags & BLOCKED) != 0) {
        return;
    }
    if ((v.flags & MOVED) == 0) {
        const engine::Vector3 at = piece->transform().position();
        ENGINE_ASSERT(at.x == v.position.x && at.y == v.position.y && at.z == v.position.z,
                      "a piece moved without telling the pick-up walk");
        ENGINE_ASSERT(PickUpGrid::Placeable(v.position)
                          ? owner.placed == Placed::GRID && grid_.PlacedAt(static_cast<int32_t>(view), at)
                          : owner.placed == Placed::LOOSE,
                      "a piece is not in the cell it lies in");
    } else {
        ENGINE_ASSERT(owner.placed == Placed::LOOSE, "a piece read at every query is not in the loose list");
    }
}

size_t CollectableJobHandler::WalkAnswer(size_t from, const engine::Vector3& front,
                                         float rangeSquared) const {
    for (size_t i = from; i < entryViews_.size(); ++i) {
        if (entryViews_[i] == RELEASED) {
            continue;
        }
        const PieceView& v = views_[static_cast<size_t>(entryViews_[i])];
        if ((v.flags & (OFF_ROAD | BLOCKED)) != 0) {
            continue;
        }
        if ((activeCollectables_[i]->transform().position() - front).SqrMagnitude() <= rangeSquared) {
            return i;
        }
    }
    return NONE;
}
#endif

void CollectableJobHandler::Update() {
    // The car may be built into the scene after this handler started; TakeCar is cheap once complete.
    if (!TakeCar()) {
        return;
    }
    StackController& stack = *carStack;
    // The pile's room changes only when a piece goes onto it, so it is asked again after each pick-up.
    if (!stack.IsAvaiableForStacking()) {
        return;
    }
    const engine::Vector3 front = firstCarPart->position();
    const float rangeSquared = collectRange * collectRange;
    CollectableHandler& handler = *collectableHandler;

    // The result is that of a walk over every entry in list order: it drops the entries of pieces off the
    // roads that it passes, takes each piece it meets within range and stops right after the pick-up that
    // fills the pile. Nothing changes between two pick-ups, so each step asks the index for the first
    // entry in range after the last pick-up and drops the entries off the roads before it.
    // Careful: a pick-up raises events that may register pieces (appended to the list, met later in this
    // pass), change other pieces or move views_, so the index is brought up to date before every query and
    // nothing is held across a pick-up but indices.
    passNext_ = 0;
    for (;;) {
        Refresh();
        const size_t found = FindNext(passNext_, front, rangeSquared);
#ifndef NDEBUG
        for (size_t i = 0; i < entryViews_.size(); ++i) {
            CheckView(i);
        }
        ENGINE_ASSERT(found == WalkAnswer(passNext_, front, rangeSquared),
                      "the index found another piece than a walk over every entry");
#endif
        DropPassed(passNext_, found == NONE ? entryViews_.size() : found);
        if (found == NONE) {
            break;
        }
        const engine::Ref<CollectableController> piece = activeCollectables_[found];
        ReleaseEntry(found);
        passNext_ = found + 1;
        piece->Collected(handler);
        if (!stack.IsAvaiableForStacking()) {
            break;
        }
    }
    if (holes_ >= MIN_HOLES_TO_COMPACT && holes_ * 4 >= entryViews_.size()) {
        Compact();
    }
}

} // namespace game

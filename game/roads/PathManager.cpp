#include "game/roads/PathManager.h"

#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "game/grid/GridCell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <limits>

namespace game {

using engine::Vector3;

namespace {

/// value modulo count for a non-negative value, kept strictly below count against rounding.
float WrapForward(float value, float count) {
    float wrapped = std::fmod(value, count);
    if (wrapped >= count) {
        wrapped -= count;
    }
    return wrapped;
}

/// Whether every point of the box lies at least `distance` from p (a box that touches p never does), in
/// squares, erring towards false: a caller that skips such a box never skips one it should look into.
bool BoxIsAtLeast(const Vector3& p, const Vector3& min, const Vector3& max, float distance) {
    if (!(distance > 0)) {
        return distance <= 0;
    }
    const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
    const float dy = std::max({min.y - p.y, 0.0f, p.y - max.y});
    const float dz = std::max({min.z - p.z, 0.0f, p.z - max.z});
    return (dx * dx + dy * dy + dz * dz) * (1.0f - 1e-4f) >= distance * distance;
}

} // namespace

// --- Lifecycle ---

void PathManager::Awake() {
    SingletonComponent::Awake();
}

void PathManager::Start() {
    LoadSaveData();
}

void PathManager::LoadSaveData() {
    if (saveLoaded_) {
        return;
    }
    saveLoaded_ = true;
    if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
        if (std::optional<PathData> saved = saver->LoadLevelData<PathData>(CURRENT_PATH_POINT_DATA)) {
            pathData_ = std::make_shared<PathData>(*saved);
        }
    }
}

// --- Building the path ---

void PathManager::GeneratePath(const std::vector<engine::Ref<GridCell>>& roads) {
    std::vector<Vector3> points;
    points.reserve(roads.size());
    for (const engine::Ref<GridCell>& cell : roads) {
        if (cell) {
            points.push_back(cell->transform().position());
        }
    }
    GeneratePath(std::move(points));
}

void PathManager::GeneratePath(std::vector<Vector3> points) {
    LoadSaveData();
    // Where the head stands in the world before the polyline changes under it.
    const Vector3 carPos = PathIsValid() ? GetCurrentPathPos(0) : Vector3::Zero();
    path_ = std::move(points);
    IndexBlocks();
    hintBlock_ = 0;
    recentCount_ = 0;
    recentNext_ = 0;

    // A head exactly at the origin reads as "no position": the saved one (or 0) is used instead.
    if (carPos != Vector3::Zero()) {
        currentPathPoint_ = GetPathPoint(carPos);
    } else if (pathData_ != nullptr) {
        currentPathPoint_ = GetPathPoint(pathData_->currentCarPos);
    } else {
        pathData_ = std::make_shared<PathData>();
    }
    NewPathGeneratedEvent.Invoke();
}

// --- The car on the path ---

void PathManager::MoveAlongPath(float movementSpeed) {
    if (!PathIsValid()) {
        return;
    }
    const float count = static_cast<float>(path_.size());
    float next = std::fmod(currentPathPoint_ + engine::Time::deltaTime() * movementSpeed, count);
    if (next < 0) {
        next += count;
    }
    currentPathPoint_ = next >= count ? 0.0f : next;
}

Vector3 PathManager::GetCurrentPathPos(int32_t delayAmount) {
    if (!PathIsValid()) {
        return Vector3::Zero();
    }
    const float count = static_cast<float>(path_.size());
    float p = currentPathPoint_ - pathDelayOffset * static_cast<float>(delayAmount);
    if (p < 0) {
        while (p < 0) {
            p += count;
        }
    } else {
        p = WrapForward(p, count);
    }
    const Vector3 pos = GetPathPos(p);
    if (delayAmount == 0 && pathData_ != nullptr) {
        pathData_->currentCarPos = pos;
        if (LevelProgressSaver* saver = LevelProgressSaver::instance.Get()) {
            saver->UpdatePendingSaveData(pathData_, CURRENT_PATH_POINT_DATA, false);
        }
    }
    return pos;
}

bool PathManager::CarIsAheadOfRoad(int32_t roadIndex) const {
    const int32_t count = static_cast<int32_t>(path_.size());
    float tail = currentPathPoint_ - pathDelayOffset * static_cast<float>(CarPartCount() - 1);
    if (tail < 0) {
        tail += static_cast<float>(count);
    }
    const int32_t half = count / 2;
    const float index = static_cast<float>(roadIndex);
    // Farther apart than half the loop, the two lie across the wrap-around: the tail then counts as
    // ahead when its number is the smaller one.
    if (std::fabs(index - tail) > static_cast<float>(half)) {
        return tail < index;
    }
    return tail > index;
}

void PathManager::SetCurrentPathPoint(float pathPoint) {
    if (!PathIsValid()) {
        currentPathPoint_ = pathPoint;
        return;
    }
    const float count = static_cast<float>(path_.size());
    float wrapped = std::fmod(pathPoint, count);
    if (wrapped < 0) {
        wrapped += count;
    }
    currentPathPoint_ = wrapped >= count ? 0.0f : wrapped;
}

// --- Path points and positions ---

Vector3 PathManager::GetPathPos(float pathPoint) const {
    if (!PathIsValid()) {
        return Vector3::Zero();
    }
    const int32_t count = static_cast<int32_t>(path_.size());
    const int32_t k = engine::Mathf::Clamp(static_cast<int32_t>(pathPoint), 0, count - 1);
    const float t = engine::Mathf::Clamp01(std::fmod(pathPoint, 1.0f));
    return Vector3::Lerp(path_[static_cast<size_t>(k)], path_[static_cast<size_t>((k + 1) % count)], t);
}

float PathManager::GetPathPoint(const Vector3& pathPos) const {
    // Compared bit for bit: an answer is reused only for exactly the position it was found for.
    static_assert(sizeof(Vector3) == 3 * sizeof(float));
    for (size_t i = 0; i < recentCount_; ++i) {
        const RecentAnswer& recent = recentAnswers_[i];
        if (std::memcmp(&recent.position, &pathPos, sizeof(Vector3)) == 0) {
            hintBlock_ = recent.hintBlock;
            return recent.point;
        }
    }
    const float point = SearchPathPoint(pathPos);
    recentAnswers_[recentNext_] = {pathPos, point, hintBlock_};
    recentNext_ = (recentNext_ + 1) % RECENT_ANSWERS;
    recentCount_ = std::max(recentCount_, recentNext_ == 0 ? RECENT_ANSWERS : recentNext_);
    return point;
}

float PathManager::SearchPathPoint(const Vector3& pathPos) const {
    const size_t count = path_.size();
    if (count == 0) {
        return 0;
    }
    // Both searches below give exactly the answer of a plain scan of the whole loop in order, ties
    // included, but skip the blocks of stretches that cannot change it (see SKIP_BEYOND_NEAREST).
    // A position farther than 1 from every point is not on this road at all.
    // An upper bound of the nearest stretch's distance, from the first point within 1; the block of the
    // last answer is looked at first, the car having usually moved on within it.
    float nearest = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i <= blocks_.size() && !std::isfinite(nearest); ++i) {
        const size_t b = i == 0 ? hintBlock_ : i - 1;
        if (b >= blocks_.size() || BoxIsAtLeast(pathPos, blocks_[b].min, blocks_[b].max, 1.0f + 1e-5f)) {
            continue;
        }
        const size_t end = std::min(count, (b + 1) * BLOCK_STRETCHES);
        for (size_t k = b * BLOCK_STRETCHES; k < end; ++k) {
            const float distance = Vector3::Distance(pathPos, path_[k]);
            if (distance <= 1.0f) {
                // The stretch from this point passes at least as near (a little slack for its rounding).
                nearest = distance + 1e-5f;
                break;
            }
        }
    }
    if (!std::isfinite(nearest)) {
        return 0;
    }
    // The stretches of the block of the last answer usually pass nearer still: the bound tightens.
    // Kept for the scan below, which computes the same distances when it reaches that block.
    const size_t hint = hintBlock_;
    float hintDistances[BLOCK_STRETCHES];
    if (hint < blocks_.size()) {
        const size_t end = std::min(count, (hint + 1) * BLOCK_STRETCHES);
        for (size_t k = hint * BLOCK_STRETCHES; k < end; ++k) {
            hintDistances[k - hint * BLOCK_STRETCHES] = StretchDistance(pathPos, k);
            nearest = std::min(nearest, hintDistances[k - hint * BLOCK_STRETCHES] + 1e-5f);
        }
    }
    const float reach = count <= MAX_SKIPPING_STRETCHES ? nearest + SKIP_BEYOND_NEAREST
                                                        : std::numeric_limits<float>::infinity();

    // The stretch of the loop that passes nearest. Taking the first point within distance 1 instead would
    // put a car standing on one lane onto a neighbouring lane wherever the loop runs alongside itself.
    float bestDistance = std::numeric_limits<float>::infinity();
    float bestPoint = 0;
    size_t bestBlock = 0;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        // A stretch replaces the best only when nearer by more than the tie: a block that cannot come that
        // near leaves the scan as it is. A block beyond reach may hold stretches the scan would take for a
        // while (before a nearer one), but leaving them out cannot change the scan's last choice: see
        // SKIP_BEYOND_NEAREST.
        const Block& block = blocks_[b];
        if (BoxIsAtLeast(pathPos, block.min, block.max, std::min(bestDistance - 1e-6f, reach))) {
            continue;
        }
        const size_t end = std::min(count, (b + 1) * BLOCK_STRETCHES);
        for (size_t k = b * BLOCK_STRETCHES; k < end; ++k) {
            const float distance =
                b == hint ? hintDistances[k - b * BLOCK_STRETCHES] : StretchDistance(pathPos, k);
            // Ties (a corner point is the end of one stretch and the start of the next) give the same point.
            if (distance < bestDistance - 1e-6f) {
                bestDistance = distance;
                bestPoint = static_cast<float>(k) + StretchFraction(pathPos, k);
                bestBlock = b;
            }
        }
    }
    hintBlock_ = bestBlock;
    return WrapForward(bestPoint, static_cast<float>(count));
}

float PathManager::StretchFraction(const Vector3& pathPos, size_t k) const {
    const Vector3& from = path_[k];
    const Vector3 segment = path_[(k + 1) % path_.size()] - from;
    const float length2 = segment.SqrMagnitude();
    return length2 > 0 ? engine::Mathf::Clamp01(Vector3::Dot(pathPos - from, segment) / length2) : 0.0f;
}

float PathManager::StretchDistance(const Vector3& pathPos, size_t k) const {
    const Vector3& from = path_[k];
    const Vector3 segment = path_[(k + 1) % path_.size()] - from;
    return Vector3::Distance(pathPos, from + segment * StretchFraction(pathPos, k));
}

void PathManager::IndexBlocks() {
    const size_t count = path_.size();
    blocks_.clear();
    blocks_.reserve((count + BLOCK_STRETCHES - 1) / BLOCK_STRETCHES);
    for (size_t first = 0; first < count; first += BLOCK_STRETCHES) {
        const size_t end = std::min(count, first + BLOCK_STRETCHES);
        Vector3 min = path_[first];
        Vector3 max = min;
        // The last stretch of a block ends at the next block's first point (the loop's first at the end).
        for (size_t k = first; k <= end; ++k) {
            const Vector3& p = path_[k % count];
            min = Vector3::Min(min, p);
            max = Vector3::Max(max, p);
        }
        // A point computed on a stretch (from + segment * t) may round a few units of the last place past
        // its end points; the margin keeps the box a true bound of every distance the scan computes.
        const float size = std::max({std::fabs(min.x), std::fabs(min.y), std::fabs(min.z), std::fabs(max.x),
                                     std::fabs(max.y), std::fabs(max.z)});
        const float margin = 1e-3f + size * 1e-5f;
        blocks_.push_back({min - Vector3{margin, margin, margin}, max + Vector3{margin, margin, margin}});
    }
}

const std::vector<Vector3>& PathManager::GetPathPosesInbetween(const Vector3& startPos, const Vector3& endPos,
                                                               float posInterval) {
    inbetweenPoses_.clear();
    if (!PathIsValid() || !(posInterval > 0)) {
        return inbetweenPoses_;
    }
    const float count = static_cast<float>(path_.size());
    const float a = GetPathPoint(startPos);
    const float e = GetPathPoint(endPos);
    const float stop = WrapForward(e - std::fmod(e, posInterval) + posInterval, count);
    for (int32_t i = 1;; ++i) {
        float q = WrapForward(static_cast<float>(i) * posInterval + a, count);
        q -= std::fmod(q, posInterval);
        if (engine::Mathf::Approximately(q, stop)) {
            break;
        }
        inbetweenPoses_.push_back(GetPathPos(q));
        if (i >= MAX_INBETWEEN_POSES) {
            engine::Log::Error(fmt::format("{} {} {} {}", startPos.ToString(), endPos.ToString(), a, e));
            break;
        }
    }
    return inbetweenPoses_;
}

} // namespace game

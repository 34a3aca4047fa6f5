/*
 * Turns the state of the running stage into plain lists of lines, spheres, boxes and labels for
 * the gizmos that are switched on. CollectGizmos starts with an empty frame and hands it to the
 * road, car and query collectors, which append to it. Every shape carries its kind, so CountOf can
 * tell them apart afterwards. Managers are looked up anew on each call, and a missing one drops
 * only the gizmos that need it.
 */
#include "app/dev/Gizmos.h"

#include "engine/core/Transform.h"
#include "engine/grid/GridLayout.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "game/car/BreakableHandler.h"
#include "game/car/CarController.h"
#include "game/collect/CollectableJobHandler.h"
#include "game/collect/ExchangeManager.h"
#include "game/grid/GridCell.h"
#include "game/grid/GridManager.h"
#include "game/roads/PathManager.h"
#include "game/roads/RoadManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace app::dev {

using engine::Color;
using engine::Vector3;

namespace {

constexpr Color PATH_COLOR{0.2f, 0.9f, 1.0f, 1};
constexpr Color CELL_COLOR{1.0f, 1.0f, 1.0f, 0.8f};
constexpr Color CAR_COLOR{1.0f, 0.3f, 0.9f, 1};
constexpr Color PROBE_MISS{1.0f, 0.9f, 0.2f, 0.9f};
constexpr Color PROBE_HIT{1.0f, 0.25f, 0.2f, 1};
constexpr Color PICK_UP_COLOR{0.3f, 1.0f, 0.4f, 1};
constexpr Color STOP_COLOR{1.0f, 0.6f, 0.1f, 1};
constexpr Color QUERY_EMPTY{0.6f, 0.6f, 1.0f, 0.7f};
constexpr Color QUERY_FOUND{0.3f, 0.5f, 1.0f, 1};
// Road cells are drawn a little above the ground so they are not hidden by the tiles.
constexpr float CELL_LIFT = 0.05f;

void CollectRoad(const GizmoToggles& toggles, GizmoFrame& out) {
    if (toggles[GizmoKind::RoadPath]) {
        if (const game::PathManager* path = game::PathManager::instance.Get()) {
            const std::vector<Vector3>& points = path->path();
            // The modulo joins the last point to the first, so the path is drawn as a closed loop:
            // 4 points give 0-1, 1-2, 2-3 and 3-0. With no points the body never runs, so there is
            // no division by zero.
            for (size_t i = 0; i < points.size(); ++i) {
                out.lines.push_back(
                    {GizmoKind::RoadPath, points[i], points[(i + 1) % points.size()], PATH_COLOR});
            }
        }
    }
    if (!toggles[GizmoKind::RoadCells]) {
        return;
    }
    const game::RoadManager* road = game::RoadManager::instance.Get();
    const game::GridManager* grid = game::GridManager::instance.Get();
    if (road == nullptr || grid == nullptr) {
        return;
    }
    // Without a layout the boxes fall back to a cell of 1 by 1.
    Vector3 cellSize{1, 1, 1};
    if (const engine::GridLayout* layout = grid->grid()) {
        cellSize = layout->cellSize;
    }
    const std::vector<engine::Ref<game::GridCell>>& cells = road->roads();
    for (size_t i = 0; i < cells.size(); ++i) {
        const game::GridCell* cell = cells[i].Get();
        if (cell == nullptr) {
            continue;
        }
        const engine::Vector2Int at = cell->gridPosition();
        out.roadCells.push_back(at);
        const Vector3 centre = grid->GetWorldPos(at) + Vector3{0, CELL_LIFT, 0};
        // A factor of 0.48 is just under half a cell, so neighbouring outlines stay apart: a cell
        // 1 wide gets a box 0.96 wide. The height is zero, which keeps the box flat on the road.
        out.boxes.push_back({GizmoKind::RoadCells,
                             engine::WorldShape::Box(centre, {cellSize.x * 0.48f, 0, cellSize.z * 0.48f},
                                                     engine::Quaternion::Identity()),
                             CELL_COLOR});
        // The number is the index in the road list, not a count of the cells drawn, so a skipped
        // cell leaves a gap: 0, 1, 3 when the third is gone.
        out.labels.push_back({GizmoKind::RoadCells, centre, std::to_string(i), CELL_COLOR});
    }
}

void CollectCar(const GizmoToggles& toggles, GizmoFrame& out) {
    const game::CarController* car = game::CarController::instance.Get();
    if (toggles[GizmoKind::CarPathPoint]) {
        // The path must be valid before a position is asked of it; otherwise neither the sphere
        // nor its label is added.
        if (const game::PathManager* path = game::PathManager::instance.Get();
            path != nullptr && path->PathIsValid()) {
            const Vector3 at = path->GetPathPos(path->currentPathPoint());
            out.spheres.push_back({GizmoKind::CarPathPoint, at, 0.3f, CAR_COLOR});
            out.labels.push_back({GizmoKind::CarPathPoint, at + Vector3{0, 0.6f, 0},
                                  fmt::format("p={:.2f}", path->currentPathPoint()), CAR_COLOR});
        }
    }
    if (toggles[GizmoKind::HammerProbes] && car != nullptr) {
        for (const engine::Ref<game::CarPart>& part : car->GetCarParts()) {
            // Picks the hammers out of the car's parts. The cast gives null both for another kind
            // of part and for an empty reference, so one check covers the two.
            const auto* hammer = dynamic_cast<const game::BreakableHandler*>(part.Get());
            if (hammer == nullptr) {
                continue;
            }
            for (const game::BreakableHandler::ProbeRecord& probe : hammer->lastProbes()) {
                out.spheres.push_back({GizmoKind::HammerProbes, probe.centre,
                                       game::BreakableHandler::PROBE_RADIUS,
                                       probe.found > 0 ? PROBE_HIT : PROBE_MISS});
            }
            // Breakables that were hit are outlined by their bounds with no rotation, so the box
            // around a turned collider can be larger than the collider itself.
            for (const engine::Ref<engine::Collider>& hit : hammer->hitBreakableColliders()) {
                if (const engine::Collider* collider = hit.Get()) {
                    const engine::Bounds bounds = collider->bounds();
                    out.boxes.push_back({GizmoKind::HammerProbes,
                                         engine::WorldShape::Box(bounds.center, bounds.extents,
                                                                 engine::Quaternion::Identity()),
                                         PROBE_HIT});
                }
            }
        }
    }
    if (toggles[GizmoKind::PickUpRange]) {
        if (const game::CollectableJobHandler* pickUp = game::CollectableJobHandler::instance.Get()) {
            // The range is centred on the first car part, not on the car as a whole, and is left
            // out while that part is absent.
            if (const engine::Transform* front = pickUp->firstCarPart.Get()) {
                out.spheres.push_back(
                    {GizmoKind::PickUpRange, front->position(), pickUp->collectRange, PICK_UP_COLOR});
            }
        }
    }
    if (toggles[GizmoKind::StationStop]) {
        if (const game::ExchangeManager* station = game::ExchangeManager::instance.Get()) {
            if (const engine::Transform* stop = station->CarStopPos()) {
                // The radius is the station's own stopping distance, so the sphere follows if that
                // constant changes.
                out.spheres.push_back({GizmoKind::StationStop, stop->position(),
                                       game::ExchangeManager::CAR_STOP_DISTANCE, STOP_COLOR});
                out.labels.push_back({GizmoKind::StationStop, stop->position() + Vector3{0, 0.8f, 0},
                                      station->isCarStopFlag ? "stop (served)" : "stop", STOP_COLOR});
            }
        }
    }
}

void CollectQueries(GizmoFrame& out) {
    const engine::PhysicsWorld& world = engine::Physics::world();
    const int now = engine::Time::frameCount();
    for (const engine::RecordedQuery& query : world.recordedQueries()) {
        // Age is counted in frames and the limit is exclusive: if QUERY_FRAMES_SHOWN were 3, a
        // query of frame 100 would be drawn in frames 100 to 102.
        if (now - query.frame >= QUERY_FRAMES_SHOWN) {
            continue;
        }
        const Color color = query.hitCount > 0 ? QUERY_FOUND : QUERY_EMPTY;
        if (query.volume.kind == engine::ShapeKind::Sphere) {
            out.spheres.push_back(
                {GizmoKind::OverlapQueries, query.volume.center, query.volume.radius, color});
        } else {
            out.boxes.push_back({GizmoKind::OverlapQueries, query.volume, color});
        }
        // Lines run from the query's centre to each collider it found. A collider whose reference
        // is now empty gets no line, though the volume keeps its colour, which comes from the
        // recorded hit count.
        for (const engine::Ref<engine::Collider>& hit : query.hits) {
            if (const engine::Collider* collider = hit.Get()) {
                out.lines.push_back(
                    {GizmoKind::OverlapQueries, query.volume.center, collider->bounds().center, color});
            }
        }
    }
}

} // namespace

std::string_view GizmoName(GizmoKind kind) {
    switch (kind) {
    case GizmoKind::RoadPath:
        return "road path";
    case GizmoKind::RoadCells:
        return "road cells";
    case GizmoKind::CarPathPoint:
        return "car path point";
    case GizmoKind::HammerProbes:
        return "hammer probes";
    case GizmoKind::PickUpRange:
        return "pick-up range";
    case GizmoKind::StationStop:
        return "station stop";
    case GizmoKind::OverlapQueries:
        return "overlap queries";
    case GizmoKind::Count:
        break;
    }
    // Reached for Count or a value outside the enum. The switch has no default, so a compiler that
    // checks enum switches can point out a new kind without a name.
    return "?";
}

bool GizmoToggles::Any() const {
    return std::any_of(on.begin(), on.end(), [](bool value) { return value; });
}

GizmoToggles GizmoToggles::All() {
    GizmoToggles toggles;
    toggles.on.fill(true);
    return toggles;
}

size_t GizmoFrame::CountOf(GizmoKind kind) const {
    // The parameter is generic because the four lists hold different types; all that is asked of
    // an item is a kind member.
    const auto matches = [kind](const auto& item) { return item.kind == kind; };
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), matches) +
                               std::count_if(spheres.begin(), spheres.end(), matches) +
                               std::count_if(boxes.begin(), boxes.end(), matches) +
                               std::count_if(labels.begin(), labels.end(), matches));
}

GizmoFrame CollectGizmos(const GizmoToggles& toggles) {
    GizmoFrame out;
    CollectRoad(toggles, out);
    CollectCar(toggles, out);
    // DevTools::AfterFrame switches the recording on, so right after the toggle is set there may
    // be no queries to draw yet.
    if (toggles[GizmoKind::OverlapQueries]) {
        CollectQueries(out);
    }
    return out;
}

} // namespace app::dev

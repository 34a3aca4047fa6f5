#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "engine/physics/WorldShape.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app::dev {

/// What the gizmos can show, each toggled on its own.
enum class GizmoKind : std::uint8_t {
    RoadPath,       ///< the path the car follows, point to point round the loop
    RoadCells,      ///< the cells of the road loop, with their index in driving order
    CarPathPoint,   ///< where the car's front stands on the path, and its path point
    HammerProbes,   ///< the hammers' sweep probes of their last frame, and the breakables hit this pass
    PickUpRange,    ///< the reach around the car's front within which pieces are picked up
    StationStop,    ///< the exchange station's stop point and the distance that counts as stopped there
    OverlapQueries, ///< the overlap queries of the last frames, with lines to what each found
    Count,
};

/// The gizmo's name in the tools' toggles ("road path", "hammer probes"...).
std::string_view GizmoName(GizmoKind kind);

/// Which gizmos are on.
struct GizmoToggles {
    std::array<bool, static_cast<size_t>(GizmoKind::Count)> on{};

    bool operator[](GizmoKind kind) const { return on[static_cast<size_t>(kind)]; }
    void Set(GizmoKind kind, bool value) { on[static_cast<size_t>(kind)] = value; }
    bool Any() const;
    /// Whether the physics world must record its queries for what is on.
    bool NeedsQueryRecording() const {
        return (*this)[GizmoKind::OverlapQueries] || (*this)[GizmoKind::HammerProbes];
    }
    static GizmoToggles All();
};

struct GizmoLine {
    GizmoKind kind;
    engine::Vector3 from;
    engine::Vector3 to;
    engine::Color color;
};
/// A sphere, drawn as its outline.
struct GizmoSphere {
    GizmoKind kind;
    engine::Vector3 centre;
    float radius = 0;
    engine::Color color;
};
/// An oriented box (a road cell is a flat one), drawn as its edges.
struct GizmoBox {
    GizmoKind kind;
    engine::WorldShape box;
    engine::Color color;
};
struct GizmoLabel {
    GizmoKind kind;
    engine::Vector3 at;
    std::string text;
    engine::Color color;
};

/// Everything the gizmos that are on show this frame, in world space; drawn by the window tools, read by
/// tests without one.
struct GizmoFrame {
    std::vector<GizmoLine> lines;
    std::vector<GizmoSphere> spheres;
    std::vector<GizmoBox> boxes;
    std::vector<GizmoLabel> labels;
    /// The road cells shown, in driving order.
    std::vector<engine::Vector2Int> roadCells;

    size_t CountOf(GizmoKind kind) const;
};

/// Queries older than this many frames are not shown.
inline constexpr int QUERY_FRAMES_SHOWN = 10;
/// Queries the physics world keeps while the gizmos want them.
inline constexpr size_t QUERIES_RECORDED = 256;

/// Collects the gizmos that are on from the stage of the current engine context (its singletons: road,
/// path, car, pick-up, station; the physics world's recorded queries). Parts that are not there show
/// nothing.
GizmoFrame CollectGizmos(const GizmoToggles& toggles);

} // namespace app::dev

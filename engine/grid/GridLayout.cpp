#include "engine/grid/GridLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The layout's frame in double precision: the round trip cell -> world -> cell then loses nothing but the
// final rounding of the world position to float, which the snap below takes back.
struct Frame {
    double origin[3];
    double axes[3][3]; // axes[j] = world direction of the layout's axis j
    double scale[3];   // cellSize times lossy scale along each layout axis
};

Frame FrameOf(const Transform& transform, const Vector3& cellSize) {
    const Vector3 position = transform.position();
    const Quaternion q = transform.rotation();
    const Vector3 lossy = transform.lossyScale();
    Frame frame{};
    // Normalised in double: a float-normalised rotation is orthogonal only to float precision, and its
    // transpose would then undo it only that well.
    double x = q.x, y = q.y, z = q.z, w = q.w;
    const double norm = std::sqrt(x * x + y * y + z * z + w * w);
    if (norm > 0) {
        x /= norm, y /= norm, z /= norm, w /= norm;
    } else {
        x = y = z = 0, w = 1;
    }
    // Columns of the rotation matrix of q.
    const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                            {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                            {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)}};
    for (int j = 0; j < 3; ++j) {
        frame.origin[j] = position[j];
        frame.scale[j] = static_cast<double>(cellSize[j]) * lossy[j];
        for (int i = 0; i < 3; ++i) {
            frame.axes[j][i] = m[j][i];
        }
    }
    return frame;
}

/// Distance from |value| to the next float away from zero.
double FloatStep(float value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    const float magnitude = std::fabs(value);
    return static_cast<double>(std::nextafter(magnitude, std::numeric_limits<float>::infinity())) - magnitude;
}

/// floor(v), except that a v within `slack` below an integer is that integer; clamped to int; NaN -> 0.
int CellOf(double v, double slack) {
    if (std::isnan(v)) {
        return 0;
    }
    double cell = std::floor(v);
    if (cell + 1 - v <= slack) {
        cell += 1;
    }
    return static_cast<int>(std::clamp(cell, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

Vector3 ToWorld(const Frame& frame, const double cells[3]) {
    double world[3] = {frame.origin[0], frame.origin[1], frame.origin[2]};
    for (int j = 0; j < 3; ++j) {
        const double along = cells[j] * frame.scale[j];
        for (int i = 0; i < 3; ++i) {
            world[i] += frame.axes[j][i] * along;
        }
    }
    return {static_cast<float>(world[0]), static_cast<float>(world[1]), static_cast<float>(world[2])};
}

} // namespace

// --- Cells and the world ---

Vector3Int GridLayout::WorldToCell(const Vector3& world) const {
    const Frame frame = FrameOf(transform(), cellSize);
    const double offset[3] = {world.x - frame.origin[0], world.y - frame.origin[1],
                              world.z - frame.origin[2]};
    const double steps[3] = {FloatStep(world.x), FloatStep(world.y), FloatStep(world.z)};
    int cell[3];
    for (int j = 0; j < 3; ++j) {
        if (frame.scale[j] == 0) {
            cell[j] = 0;
            continue;
        }
        double along = 0;
        double slack = 0; // how far a rounded float corner can sit from the true one, along this axis
        for (int i = 0; i < 3; ++i) {
            // A world axis this layout axis does not lean on adds nothing, even when it holds a NaN.
            if (frame.axes[j][i] != 0) {
                along += frame.axes[j][i] * offset[i];
                slack += std::fabs(frame.axes[j][i]) * steps[i];
            }
        }
        const double v = along / frame.scale[j];
        cell[j] = CellOf(v, slack / std::fabs(frame.scale[j]) + 1e-12 * (1 + std::fabs(v)));
    }
    return {cell[0], cell[1], cell[2]};
}

Vector3 GridLayout::CellToWorld(const Vector3Int& cell) const {
    const double cells[3] = {static_cast<double>(cell.x), static_cast<double>(cell.y),
                             static_cast<double>(cell.z)};
    return ToWorld(FrameOf(transform(), cellSize), cells);
}

Vector3 GridLayout::GetCellCenterWorld(const Vector3Int& cell) const {
    const double cells[3] = {cell.x + 0.5, cell.y + 0.5, cell.z + 0.5};
    return ToWorld(FrameOf(transform(), cellSize), cells);
}

// --- Cells and the layout's own space ---

Vector3Int GridLayout::LocalToCell(const Vector3& local) const {
    int cell[3];
    for (int j = 0; j < 3; ++j) {
        const double size = cellSize[j];
        if (size == 0) {
            cell[j] = 0;
            continue;
        }
        const double v = local[j] / size;
        cell[j] = CellOf(v, FloatStep(local[j]) / std::fabs(size) + 1e-12 * (1 + std::fabs(v)));
    }
    return {cell[0], cell[1], cell[2]};
}

Vector3 GridLayout::CellToLocal(const Vector3Int& cell) const {
    return {static_cast<float>(static_cast<double>(cell.x) * cellSize.x),
            static_cast<float>(static_cast<double>(cell.y) * cellSize.y),
            static_cast<float>(static_cast<double>(cell.z) * cellSize.z)};
}

} // namespace engine

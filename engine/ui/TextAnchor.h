#pragma once

namespace engine {

/// Where content sits inside a rectangle: the alignment of a text and of a layout group's children.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Horizontal share of the anchor: 0 left, 0.5 centre, 1 right.
constexpr float AnchorFactorX(TextAnchor anchor) {
    return static_cast<float>(static_cast<int>(anchor) % 3) * 0.5f;
}

/// Vertical share of the anchor measured from the top: 0 upper, 0.5 middle, 1 lower.
constexpr float AnchorFactorFromTop(TextAnchor anchor) {
    return static_cast<float>(static_cast<int>(anchor) / 3) * 0.5f;
}

} // namespace engine

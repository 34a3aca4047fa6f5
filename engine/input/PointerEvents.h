#pragma once

#include "engine/math/Vector2.h"

namespace engine {

class SceneObject;

/// What a pointer handler is told. The object pointers are valid during the call only.
struct PointerEventData {
    int fingerId = 0;
    /// Where the pointer is now, in screen pixels.
    Vector2 position;
    /// Where it went down.
    Vector2 pressPosition;
    /// The topmost interface element under the pointer now, or null.
    SceneObject* pointerCurrentRaycast = nullptr;
    /// The object that took the press (the one whose handlers hear the release), or null.
    SceneObject* pointerPress = nullptr;
};

/// Implemented by components that take a press. The press goes to the first object, from the topmost
/// interface element under the pointer up through its parents, with an active and enabled handler;
/// every such handler on that object hears it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

/// Hears the release of a press its object took, wherever the pointer is then; also when the touch
/// is cancelled.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

/// Hears a click: the release over the same object that took the press (never after a cancel).
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

} // namespace engine

#pragma once

#include "engine/math/Vector2.h"

#include <cstdint>
#include <vector>

namespace engine {

/// Keyboard keys the game and its tools use.
// clang-format off
enum class Key : uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Escape, Return, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count, ///< number of keys, not a key
};
// clang-format on

/// A touch's phase in the current frame.
enum class TouchPhase : uint8_t {
    Began,      ///< went down this frame
    Moved,      ///< down, and moved since the previous frame
    Stationary, ///< down, and did not move since the previous frame
    Ended,      ///< lifted this frame; gone next frame
    Canceled,   ///< taken away by the system (focus loss) this frame; gone next frame
};

/// One finger on the screen in the current frame (the left mouse button counts as a finger).
struct Touch {
    int fingerId = 0;
    /// Screen pixels, origin lower-left, y up.
    Vector2 position;
    /// Movement since the previous frame.
    Vector2 deltaPosition;
    /// Where it went down.
    Vector2 startPosition;
    TouchPhase phase = TouchPhase::Canceled;
    /// False for a touch that does not exist (a finger that is not down, an index out of range).
    bool valid = false;
    /// It went down on an interface element (which then took the press, or blocked it).
    bool pressedOnUI = false;

    /// Down this frame or still held: not ended, not cancelled.
    bool isActive() const { return valid && phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

/// The current engine context's input, read by game code, with the component engine's names. It
/// changes only at the start of a frame: events arriving from a backend or an injector are applied
/// then, in order, so every component sees the same input during the whole frame.
namespace Input {

/// The finger id the left mouse button uses.
inline constexpr int MOUSE_FINGER_ID = -1;

// --- Touches ---
/// Fingers down or lifted in this frame.
int touchCount();
/// The touch at `index` (0 ..< touchCount(), in the order the fingers went down); an invalid touch
/// outside that range.
Touch GetTouch(int index);
/// The touch of `fingerId` this frame; invalid when that finger is not down.
Touch FindTouch(int fingerId);
/// Every touch of this frame, valid until the next frame starts.
const std::vector<Touch>& touches();
/// True while an interface element is under the finger (for the mouse also while no button is held).
/// For a finger the interface is asked at the first call in a frame, and that answer holds for the rest
/// of the frame; the mouse without a button is asked at each call. A touch pressed on the interface
/// should not drive the game; listen to the pointer events of a full-screen element behind the
/// interface to tell play-area touches apart.
bool IsPointerOverUI(int fingerId);

// --- Keyboard and mouse ---
/// Held down.
bool GetKey(Key key);
/// Went down this frame.
bool GetKeyDown(Key key);
/// Was released this frame.
bool GetKeyUp(Key key);
/// The mouse pointer's last known screen position.
Vector2 mousePosition();

// --- Injection (tests, the autoplay bot, and backends) ---
/// Queues a finger event: Began puts the finger down, Moved moves it, Ended lifts it, Canceled takes
/// it away without a click (Stationary is a move to the same place). An end right after a begin, or
/// a new begin right after an end, of one finger waits a frame so each phase is seen.
void InjectTouch(int fingerId, TouchPhase phase, const Vector2& position);
/// Queues a key press (down) or release; a release right after a press waits a frame, likewise a
/// press after a release.
void InjectKey(Key key, bool down);
/// Queues a left mouse button change at a position; the button acts as finger MOUSE_FINGER_ID.
void InjectMouseButton(bool down, const Vector2& position);
/// Queues a mouse move (a finger move while the button is held).
void InjectMouseMove(const Vector2& position);
/// Queues an application focus change; losing focus cancels every touch and releases every key.
void InjectFocus(bool hasFocus);
/// Queues an application pause change.
void InjectPause(bool paused);

} // namespace Input

} // namespace engine

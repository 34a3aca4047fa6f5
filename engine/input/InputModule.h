#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"

#include <array>
#include <utility>
#include <vector>

namespace engine {

/// One input event as a backend or an injector delivers it.
struct InputEvent {
    enum class Kind : uint8_t { Touch, Key, MouseMove, Focus, Pause };

    Kind kind = Kind::Touch;
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    Key key = Key::A;
    /// Key down, focus gained, paused.
    bool value = false;
};

/// The input state of one engine context. At the start of each frame (PreFrame) it ages the touches
/// of the previous frame, applies the queued events in order, and routes each finger's press and
/// release to the interface: the topmost element under the finger takes the press for the first
/// object up its parents with a pointer-down handler (or a click handler), that object hears the
/// release, and a release over the same object is a click. The interface is searched only for a
/// press, a release and an IsPointerOverUI question, never for a finger merely held.
class InputModule : public EngineModule {
public:
    /// The module of the current context, created on first use.
    static InputModule& Current();

    /// Queues an event for the next PreFrame (the one of the current frame when called before it).
    void Enqueue(const InputEvent& event) { queue_.push_back(event); }
    /// Ages last frame's touches and key edges, applies the queue, routes presses and releases.
    void PreFrame() override;

    // --- State of this frame ---
    const std::vector<Touch>& touches() const { return touches_; }
    /// The touch of `fingerId` this frame, or null.
    const Touch* FindTouch(int fingerId) const;
    bool GetKey(Key key) const { return held_[Index(key)]; }
    bool GetKeyDown(Key key) const { return down_[Index(key)]; }
    bool GetKeyUp(Key key) const { return up_[Index(key)]; }
    Vector2 mousePosition() const { return mousePosition_; }
    /// See Input::IsPointerOverUI.
    bool IsPointerOverUI(int fingerId) const;

private:
    struct Press {
        int fingerId = 0;
        Ref<SceneObject> target;
        Vector2 position;
    };
    /// Per-frame bookkeeping of which fingers and keys already changed, so that a second change waits.
    struct FrameChanges {
        std::vector<int> changedFingers;
        std::vector<int> blockedFingers;
        std::array<bool, static_cast<size_t>(Key::Count)> changedKeys{};
        std::array<bool, static_cast<size_t>(Key::Count)> blockedKeys{};
    };

    static size_t Index(Key key) { return static_cast<size_t>(key); }
    Touch* FindActive(int fingerId);
    /// False when the event has to wait for the next frame.
    bool ApplyTouch(const InputEvent& event, FrameChanges& changes);
    bool ApplyKey(const InputEvent& event, FrameChanges& changes);
    void LoseFocus();
    void PressDown(Touch& touch);
    void Release(Touch& touch, bool click);

    std::vector<InputEvent> queue_;
    std::vector<Touch> touches_;
    std::vector<Press> presses_;
    /// The fingers asked about in IsPointerOverUI this frame, with the answers.
    mutable std::vector<std::pair<int, bool>> overUI_;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{};
    std::array<bool, static_cast<size_t>(Key::Count)> down_{};
    std::array<bool, static_cast<size_t>(Key::Count)> up_{};
    Vector2 mousePosition_;
};

} // namespace engine

#include "engine/input/InputModule.h"

#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiModule.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace {

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

/// The first object from `start` up through its parents with an active and enabled handler H.
template <class H> SceneObject* FindHandlerObject(SceneObject* start) {
    for (SceneObject* at = start; at != nullptr;
         at = at->transform().parent() != nullptr ? &at->transform().parent()->sceneObject() : nullptr) {
        for (const auto& component : at->components()) {
            if (component->isActiveAndEnabled() && dynamic_cast<H*>(component.get()) != nullptr) {
                return at;
            }
        }
    }
    return nullptr;
}

/// Calls `call` on every active and enabled handler H of `target`. A failing handler costs its own
/// call: the error is logged and the others still run.
template <class H, class Call> void Execute(SceneObject* target, Call&& call) {
    if (target == nullptr || !target->activeInHierarchy()) {
        return;
    }
    // Careful: a handler may add components to the object, which changes the list being walked, so
    // the handlers are collected first and each is checked again just before its call.
    std::vector<Ref<Component>> handlers;
    for (const auto& component : target->components()) {
        if (dynamic_cast<H*>(component.get()) != nullptr) {
            handlers.emplace_back(component.get());
        }
    }
    for (const Ref<Component>& handler : handlers) {
        Component* component = handler.Get();
        if (component == nullptr || !component->isActiveAndEnabled()) {
            continue;
        }
        try {
            call(*dynamic_cast<H*>(component));
        } catch (const std::exception& e) {
            Log::Error("{} pointer handler failed: {}", TypeNameOf(*component), e.what());
        } catch (...) {
            Log::Error("{} pointer handler failed with an unknown exception", TypeNameOf(*component));
        }
    }
}

/// The object of the topmost interface element under the point, or null.
SceneObject* HitObject(const Vector2& point) {
    UiModule* ui = UiModule::TryCurrent();
    if (ui == nullptr) {
        return nullptr;
    }
    Graphic* hit = ui->Raycast(point);
    return hit != nullptr ? &hit->sceneObject() : nullptr;
}

} // namespace

InputModule& InputModule::Current() {
    return Engine::Current().GetOrAddModule<InputModule>();
}

void InputModule::PreFrame() {
    // Last frame's ended touches go; the rest are stationary until a move says otherwise.
    std::erase_if(touches_, [](const Touch& touch) { return !touch.isActive(); });
    for (Touch& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {};
    }
    down_.fill(false);
    up_.fill(false);
    overUI_.clear();

    // Careful: handlers called while applying may inject again, which appends to queue_; the events of
    // this frame are moved out first, and those that must wait go back in front of the new ones.
    std::vector<InputEvent> pending = std::move(queue_);
    queue_.clear();
    std::vector<InputEvent> waiting;
    FrameChanges changes;
    for (const InputEvent& event : pending) {
        bool applied = true;
        switch (event.kind) {
        case InputEvent::Kind::Touch:
            applied = ApplyTouch(event, changes);
            break;
        case InputEvent::Kind::Key:
            applied = ApplyKey(event, changes);
            break;
        case InputEvent::Kind::MouseMove:
            mousePosition_ = event.position;
            if (FindActive(Input::MOUSE_FINGER_ID) != nullptr) {
                applied = ApplyTouch(InputEvent{InputEvent::Kind::Touch, Input::MOUSE_FINGER_ID,
                                                TouchPhase::Moved, event.position, Key::A, false},
                                     changes);
            }
            break;
        case InputEvent::Kind::Focus:
            Engine::Current().SetApplicationFocus(event.value);
            if (!event.value) {
                LoseFocus();
            }
            break;
        case InputEvent::Kind::Pause:
            Engine::Current().SetApplicationPause(event.value);
            break;
        }
        if (!applied) {
            waiting.push_back(event);
        }
    }
    waiting.insert(waiting.end(), queue_.begin(), queue_.end());
    queue_ = std::move(waiting);
}

const Touch* InputModule::FindTouch(int fingerId) const {
    for (const Touch& touch : touches_) {
        if (touch.fingerId == fingerId) {
            return &touch;
        }
    }
    return nullptr;
}

bool InputModule::IsPointerOverUI(int fingerId) const {
    if (const Touch* touch = FindTouch(fingerId)) {
        // Asked on demand: a held finger would otherwise cost a walk over the whole interface every frame
        // for an answer hardly anyone reads. Kept for the frame, so every reader of the frame agrees.
        for (const auto& [id, over] : overUI_) {
            if (id == fingerId) {
                return over;
            }
        }
        const bool over = HitObject(touch->position) != nullptr;
        overUI_.emplace_back(fingerId, over);
        return over;
    }
    // The mouse points somewhere even with no button held.
    return fingerId == Input::MOUSE_FINGER_ID && HitObject(mousePosition_) != nullptr;
}

Touch* InputModule::FindActive(int fingerId) {
    for (Touch& touch : touches_) {
        if (touch.fingerId == fingerId && touch.isActive()) {
            return &touch;
        }
    }
    return nullptr;
}

bool InputModule::ApplyTouch(const InputEvent& event, FrameChanges& changes) {
    const int id = event.fingerId;
    if (Contains(changes.blockedFingers, id)) {
        return false; // keeps the order of this finger's events
    }
    Touch* touch = FindActive(id);
    const bool changedThisFrame = Contains(changes.changedFingers, id);
    const bool isMove = event.phase == TouchPhase::Moved || event.phase == TouchPhase::Stationary;
    if (changedThisFrame && !(isMove && touch != nullptr)) {
        // A finger ends or begins at most once per frame, so the phase between is seen by every reader.
        changes.blockedFingers.push_back(id);
        return false;
    }
    if (id == Input::MOUSE_FINGER_ID) {
        mousePosition_ = event.position;
    }

    if (event.phase == TouchPhase::Began && touch == nullptr) {
        touches_.push_back(Touch{id, event.position, {}, event.position, TouchPhase::Began, true, false});
        changes.changedFingers.push_back(id);
        // Handlers only queue input, so the new touch stays where it is while they run.
        PressDown(touches_.back());
        return true;
    }
    if (touch == nullptr) {
        Log::Warning("Input: finger {} {} while not down; ignored", id,
                     event.phase == TouchPhase::Ended || event.phase == TouchPhase::Canceled ? "lifted"
                                                                                             : "moved");
        return true;
    }
    if (event.phase == TouchPhase::Began) {
        Log::Warning("Input: finger {} went down while already down; taken as a move", id);
    }
    touch->deltaPosition += event.position - touch->position;
    touch->position = event.position;
    if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Canceled) {
        touch->phase = event.phase;
        changes.changedFingers.push_back(id);
        Release(*touch, event.phase == TouchPhase::Ended);
    } else if (touch->phase != TouchPhase::Began) {
        touch->phase = touch->deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    return true;
}

bool InputModule::ApplyKey(const InputEvent& event, FrameChanges& changes) {
    if (event.key >= Key::Count) {
        Log::Warning("Input: unknown key code {}; ignored", static_cast<int>(event.key));
        return true;
    }
    const size_t i = Index(event.key);
    if (changes.blockedKeys[i]) {
        return false;
    }
    if (held_[i] == event.value) {
        return true; // a repeat of a held key, or the release of one not held
    }
    if (changes.changedKeys[i]) {
        changes.blockedKeys[i] = true;
        return false;
    }
    held_[i] = event.value;
    (event.value ? down_ : up_)[i] = true;
    changes.changedKeys[i] = true;
    return true;
}

void InputModule::LoseFocus() {
    // The system takes the fingers away while the game is in the background; nothing is clicked.
    for (Touch& touch : touches_) {
        if (touch.isActive()) {
            touch.phase = TouchPhase::Canceled;
            Release(touch, false);
        }
    }
    for (size_t i = 0; i < held_.size(); ++i) {
        if (held_[i]) {
            held_[i] = false;
            up_[i] = true;
        }
    }
}

void InputModule::PressDown(Touch& touch) {
    SceneObject* hit = HitObject(touch.position);
    touch.pressedOnUI = hit != nullptr;
    PointerEventData data{touch.fingerId, touch.position, touch.position, hit, nullptr};
    SceneObject* target = FindHandlerObject<IPointerDownHandler>(hit);
    if (target != nullptr) {
        data.pointerPress = target;
        Execute<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    } else {
        target = FindHandlerObject<IPointerClickHandler>(hit);
    }
    presses_.push_back(Press{touch.fingerId, Ref<SceneObject>(target), data.pressPosition});
}

void InputModule::Release(Touch& touch, bool click) {
    auto press = std::find_if(presses_.begin(), presses_.end(),
                              [&](const Press& p) { return p.fingerId == touch.fingerId; });
    if (press == presses_.end()) {
        return;
    }
    SceneObject* target = press->target.Get();
    const Vector2 pressPosition = press->position;
    presses_.erase(press);
    if (target == nullptr) {
        return;
    }
    // The element under the release is found before the release handlers run, so that a handler
    // hiding the button cannot turn its own click into a miss.
    SceneObject* hit = HitObject(touch.position);
    const PointerEventData data{touch.fingerId, touch.position, pressPosition, hit, target};
    Execute<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (click && FindHandlerObject<IPointerClickHandler>(hit) == target) {
        Execute<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
}

} // namespace engine

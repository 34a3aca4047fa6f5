#pragma once

#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "game/popups/IPopupEventSignaller.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PopupUtilities.h"
#include "game/toolkit/CanvasVisibilityController.h"
#include "game/toolkit/SingletonComponent.h"

namespace game {

/// Base of every popup: a scene-wide singleton on the popup's own object, with the fading panel of that
/// object (`visibility`), brought in front of its sibling popups when shown, and the shown and hidden
/// signals its content listens to. Concrete popups extend Awake, Start, Show and Hide and call these.
template <class T> class BasePopup : public SingletonComponent<T>, public IPopupEventSignaller {
public:
    engine::Event<> PopupShownEvent;
    engine::Event<> PopupHiddenEvent;

    /// True between Show and Hide.
    bool isShown = false;
    /// The panel's fade, found on the popup's object when it wakes.
    engine::Ref<CanvasVisibilityController> visibility;

    engine::SubscriptionId AddPopupShownHandler(const engine::Object* owner, Handler handler) override {
        return PopupShownEvent.Subscribe(owner, std::move(handler));
    }
    void RemovePopupShownHandler(engine::SubscriptionId id) override { PopupShownEvent.Unsubscribe(id); }
    engine::SubscriptionId AddPopupHiddenHandler(const engine::Object* owner, Handler handler) override {
        return PopupHiddenEvent.Subscribe(owner, std::move(handler));
    }
    void RemovePopupHiddenHandler(engine::SubscriptionId id) override { PopupHiddenEvent.Unsubscribe(id); }

    /// Opens the popup; a shown popup runs every step again.
    virtual void Show() {
        if (CanvasVisibilityController* fade = visibility.Get()) {
            fade->Show();
        }
        PopupUtilities::BringToFront(this->transform());
        isShown = true;
        PopupShownEvent.Invoke();
    }

    /// Closes the popup; a hidden popup runs every step again (its hidden signal included).
    virtual void Hide() {
        isShown = false;
        if (CanvasVisibilityController* fade = visibility.Get()) {
            fade->Hide();
        }
        PopupHiddenEvent.Invoke();
    }

protected:
    void Awake() override {
        SingletonComponent<T>::Awake();
        if (this->IsStray()) {
            return;
        }
        visibility = this->template GetComponent<CanvasVisibilityController>();
    }

    void Start() override {
        if (PopupManager* manager = PopupManager::instance.Get()) {
            manager->AllPopupsHiddenEvent.Subscribe(this, [this] { Hide(); });
        }
    }
};

} // namespace game

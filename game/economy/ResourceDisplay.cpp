#include "game/economy/ResourceDisplay.h"

#include "game/economy/ResourceManager.h"

#include <string>

namespace game {

void ResourceDisplay::OnEnable() {
    if (!TrySubscribe()) {
        return;
    }
    // Changes made while disabled were heard too, but a re-enabled label must not trust that.
    Show(source_.Get());
}

void ResourceDisplay::Start() {
    // A display woken before the registry (built earlier in the scene) gets its second chance here, when
    // every Awake of the scene has run.
    if (!source_ && TrySubscribe()) {
        Show(source_.Get());
    }
}

bool ResourceDisplay::TrySubscribe() {
    if (source_) {
        return true;
    }
    ResourceManager* manager = ResourceManager::instance.Get();
    if (manager == nullptr) {
        return false;
    }
    ResourceController* controller = manager->GetResource(resourceType_);
    if (controller == nullptr) {
        return false;
    }
    source_ = controller;
    // Owner-bound: the subscription goes with this display; the event goes with the scene.
    controller->ResourceChangedEvent.Subscribe(this, &ResourceDisplay::Show);
    return true;
}

void ResourceDisplay::Show(ResourceController* controller) {
    if (engine::Text* text = coinText.Get(); text != nullptr && controller != nullptr) {
        text->SetText(std::to_string(controller->GetResource()));
    }
}

} // namespace game

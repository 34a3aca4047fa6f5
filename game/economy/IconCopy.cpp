#include "game/economy/IconCopy.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

namespace {

void CopyGraphic(const engine::Graphic& from, engine::Graphic& to) {
    to.SetColor(from.color());
    to.SetStateTint(from.stateTint());
    // A flying copy passes over buttons; it must never swallow the taps meant for them.
    to.raycastTarget = false;
}

engine::RectTransform& CopyElementInto(const engine::RectTransform& source, engine::Transform* parent,
                                       engine::Scene* scene, const std::string& name) {
    const engine::SceneObject& from = source.sceneObject();
    // Created in the source's own scene, so the copy goes when that scene is unloaded.
    engine::SceneObject* object =
        scene != nullptr ? scene->Create(name, parent) : engine::SceneObject::Create(name, parent);
    object->SetLayer(from.layer());
    engine::RectTransform& rect = engine::RectTransform::Of(*object);
    rect.SetAnchors(source.anchorMin(), source.anchorMax());
    rect.SetPivot(source.pivot());
    rect.SetAnchoredPosition(source.anchoredPosition());
    rect.SetSizeDelta(source.sizeDelta());
    object->transform().SetLocalScale(source.transform().localScale());
    object->transform().SetLocalRotation(source.transform().localRotation());

    if (const auto* image = from.GetComponent<engine::Image>()) {
        auto* copy = object->AddComponent<engine::Image>();
        CopyGraphic(*image, *copy);
        copy->sprite = image->sprite;
        copy->type = image->type;
        copy->fillMethod = image->fillMethod;
        copy->fillOrigin = image->fillOrigin;
        copy->fillClockwise = image->fillClockwise;
        copy->SetFillAmount(image->fillAmount());
    }
    if (const auto* text = from.GetComponent<engine::Text>()) {
        auto* copy = object->AddComponent<engine::Text>();
        CopyGraphic(*text, *copy);
        copy->fontSize = text->fontSize;
        copy->alignment = text->alignment;
        copy->SetRichText(text->richText());
        copy->SetText(text->text());
    }
    for (const engine::Transform* child : source.transform().children()) {
        if (const auto* childRect = child->sceneObject().GetComponent<engine::RectTransform>()) {
            CopyElementInto(*childRect, &object->transform(), scene, childRect->sceneObject().name());
        }
    }
    object->SetActive(from.activeSelf());
    return rect;
}

} // namespace

engine::RectTransform* CopyInterfaceElement(const engine::RectTransform& source) {
    if (source.sceneObject().IsDestroyRequested()) {
        return nullptr;
    }
    return &CopyElementInto(source, source.transform().parent(), source.sceneObject().scene(),
                            source.sceneObject().name() + "(Clone)");
}

engine::Vector2 AnchoredPositionAt(const engine::RectTransform& rect, const engine::Vector2& screenPoint) {
    // The pivot's own screen point does not depend on the element's scale, so the offset between it and
    // the wanted point, taken into the parent's units, is what the anchored position must move by. The
    // parent's mapping carries every canvas and parent scale above.
    const engine::Vector2 pivotOnScreen = rect.LocalToScreen({0, 0});
    engine::Vector2 offset = screenPoint - pivotOnScreen;
    if (const engine::RectTransform* parent = rect.parentRect()) {
        offset = parent->ScreenToLocal(screenPoint) - parent->ScreenToLocal(pivotOnScreen);
    }
    return rect.anchoredPosition() + offset;
}

engine::Vector2 ScreenPointOf(const engine::Transform& target, const engine::Camera* camera) {
    if (const auto* rect = target.sceneObject().GetComponent<engine::RectTransform>()) {
        return rect->LocalToScreen({0, 0});
    }
    const engine::Vector3 world = target.position();
    if (camera == nullptr) {
        return {world.x, world.y};
    }
    const engine::Vector3 screen = camera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

} // namespace game

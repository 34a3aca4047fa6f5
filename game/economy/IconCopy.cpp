#include "game/economy/IconCopy.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace game {

namespace {

constexpr std::string_view CLONE_SUFFIX = "(Clone)";

void CopyGraphic(const engine::Graphic& from, engine::Graphic& to) {
    to.SetColor(from.color());
    to.SetStateTint(from.stateTint());
    // A flying copy passes over buttons; it must never swallow the taps meant for them.
    to.raycastTarget = false;
}

void CopyImage(const engine::Image& from, engine::Image& to) {
    CopyGraphic(from, to);
    to.sprite = from.sprite;
    to.type = from.type;
    to.fillMethod = from.fillMethod;
    to.fillOrigin = from.fillOrigin;
    to.fillClockwise = from.fillClockwise;
    to.SetFillAmount(from.fillAmount());
}

void CopyText(const engine::Text& from, engine::Text& to) {
    CopyGraphic(from, to);
    to.fontSize = from.fontSize;
    to.alignment = from.alignment;
    to.SetRichText(from.richText());
    to.SetText(from.text());
}

void CopyPlacement(const engine::RectTransform& source, engine::RectTransform& rect) {
    rect.SetAnchors(source.anchorMin(), source.anchorMax());
    rect.SetPivot(source.pivot());
    rect.SetAnchoredPosition(source.anchoredPosition());
    rect.SetSizeDelta(source.sizeDelta());
    rect.transform().SetLocalScale(source.transform().localScale());
    rect.transform().SetLocalRotation(source.transform().localRotation());
}

engine::RectTransform& CopyElementInto(const engine::RectTransform& source, engine::Transform* parent,
                                       engine::Scene* scene, const std::string& name) {
    const engine::SceneObject& from = source.sceneObject();
    // Created in the source's own scene, so the copy goes when that scene is unloaded.
    engine::SceneObject* object =
        scene != nullptr ? scene->Create(name, parent) : engine::SceneObject::Create(name, parent);
    object->SetLayer(from.layer());
    engine::RectTransform& rect = engine::RectTransform::Of(*object);
    CopyPlacement(source, rect);

    if (const auto* image = from.GetComponent<engine::Image>()) {
        CopyImage(*image, *object->AddComponent<engine::Image>());
    }
    if (const auto* text = from.GetComponent<engine::Text>()) {
        CopyText(*text, *object->AddComponent<engine::Text>());
    }
    for (const engine::Transform* child : source.transform().children()) {
        if (const auto* childRect = child->sceneObject().GetComponent<engine::RectTransform>()) {
            CopyElementInto(*childRect, &object->transform(), scene, childRect->sceneObject().name());
        }
    }
    object->SetActive(from.activeSelf());
    return rect;
}

/// The first image and the first text among an object's components, as GetComponent<Image>() and
/// GetComponent<Text>() find them: only graphics can be either, and an exact type is told without a cast.
struct Graphics {
    engine::Image* image = nullptr;
    engine::Text* text = nullptr;
};

Graphics GraphicsOf(const engine::SceneObject& object) {
    Graphics found;
    for (const auto& component : object.components()) {
        if ((component->kinds() & engine::Graphic::COMPONENT_KIND) == 0) {
            continue;
        }
        engine::Component* graphic = component.get();
        const std::type_info& type = typeid(*graphic);
        engine::Image* image = type == typeid(engine::Image)  ? static_cast<engine::Image*>(graphic)
                               : type == typeid(engine::Text) ? nullptr
                                                              : dynamic_cast<engine::Image*>(graphic);
        engine::Text* text = type == typeid(engine::Text)    ? static_cast<engine::Text*>(graphic)
                             : type == typeid(engine::Image) ? nullptr
                                                             : dynamic_cast<engine::Text*>(graphic);
        if (found.image == nullptr) {
            found.image = image;
        }
        if (found.text == nullptr) {
            found.text = text;
        }
    }
    return found;
}

engine::RectTransform* ElementOf(const engine::Transform& transform) {
    return transform.sceneObject().GetComponent<engine::RectTransform>();
}

/// Whether `copy` (named `copyName`) still has the shape of `source`: the same graphics on each element
/// and the same elements below, so that setting their state makes it what a new copy would be. The copy
/// has nothing else below it, since only CopyElementInto built it.
bool SameShape(const engine::RectTransform& source, const engine::RectTransform& copy,
               std::string_view copyName) {
    const Graphics from = GraphicsOf(source.sceneObject());
    const Graphics to = GraphicsOf(copy.sceneObject());
    if ((from.image == nullptr) != (to.image == nullptr) || (from.text == nullptr) != (to.text == nullptr) ||
        copy.sceneObject().name() != copyName) {
        return false;
    }
    const std::vector<engine::Transform*>& copyChildren = copy.transform().children();
    size_t matched = 0;
    for (const engine::Transform* child : source.transform().children()) {
        const engine::RectTransform* childRect = ElementOf(*child);
        if (childRect == nullptr) {
            continue;
        }
        const engine::RectTransform* copyRect =
            matched < copyChildren.size() ? ElementOf(*copyChildren[matched]) : nullptr;
        if (copyRect == nullptr || !SameShape(*childRect, *copyRect, childRect->sceneObject().name())) {
            return false;
        }
        ++matched;
    }
    return matched == copyChildren.size();
}

/// Sets every element of a copy of the same shape to the source's state, in the order a new copy is made.
void RefreshElement(const engine::RectTransform& source, engine::RectTransform& copy) {
    const engine::SceneObject& from = source.sceneObject();
    engine::SceneObject& object = copy.sceneObject();
    object.SetLayer(from.layer());
    CopyPlacement(source, copy);
    const Graphics sourceGraphics = GraphicsOf(from);
    const Graphics copyGraphics = GraphicsOf(object);
    if (sourceGraphics.image != nullptr) {
        CopyImage(*sourceGraphics.image, *copyGraphics.image);
    }
    if (sourceGraphics.text != nullptr) {
        CopyText(*sourceGraphics.text, *copyGraphics.text);
    }
    const std::vector<engine::Transform*>& copyChildren = copy.transform().children();
    size_t matched = 0;
    for (const engine::Transform* child : source.transform().children()) {
        if (const engine::RectTransform* childRect = ElementOf(*child)) {
            RefreshElement(*childRect, *ElementOf(*copyChildren[matched++]));
        }
    }
    object.SetActive(from.activeSelf());
}

} // namespace

engine::RectTransform* CopyInterfaceElement(const engine::RectTransform& source) {
    if (source.sceneObject().IsDestroyRequested()) {
        return nullptr;
    }
    return &CopyElementInto(source, source.transform().parent(), source.sceneObject().scene(),
                            source.sceneObject().name() + std::string(CLONE_SUFFIX));
}

bool RefreshInterfaceCopy(const engine::RectTransform& source, engine::RectTransform& copy) {
    if (source.sceneObject().IsDestroyRequested() || copy.sceneObject().IsDestroyRequested() ||
        !SameShape(source, copy, copy.sceneObject().name())) {
        return false;
    }
    // The copy's own name is the source's with the suffix CopyInterfaceElement gives it.
    const std::string& name = copy.sceneObject().name();
    const std::string& sourceName = source.sceneObject().name();
    if (name.size() != sourceName.size() + CLONE_SUFFIX.size() || !name.starts_with(sourceName) ||
        !name.ends_with(CLONE_SUFFIX)) {
        return false;
    }
    RefreshElement(source, copy);
    return true;
}

engine::Vector2 AnchoredPositionAt(const engine::RectTransform& rect, const engine::Vector2& screenPoint) {
    return ScreenPlacement(rect).AnchoredPositionAt(screenPoint);
}

ScreenPlacement::ScreenPlacement(const engine::RectTransform& rect)
    : anchoredPosition_(rect.anchoredPosition()), pivotOnScreen_(rect.LocalToScreen({0, 0})),
      parent_(rect.parentRect()) {
    if (parent_ != nullptr) {
        pivotInParent_ = parent_->ScreenToLocal(pivotOnScreen_);
    }
}

engine::Vector2 ScreenPlacement::AnchoredPositionAt(const engine::Vector2& screenPoint) const {
    // The pivot's own screen point does not depend on the element's scale, so the offset between it and
    // the wanted point, taken into the parent's units, is what the anchored position must move by. The
    // parent's mapping carries every canvas and parent scale above.
    engine::Vector2 offset = screenPoint - pivotOnScreen_;
    if (parent_ != nullptr) {
        offset = parent_->ScreenToLocal(screenPoint) - pivotInParent_;
    }
    return anchoredPosition_ + offset;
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

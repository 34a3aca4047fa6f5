#include "engine/ui/UiModule.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <tuple>

namespace engine {

namespace {

int DepthOf(const Transform& transform) {
    int depth = 0;
    for (const Transform* at = transform.parent(); at != nullptr; at = at->parent()) {
        ++depth;
    }
    return depth;
}

template <KindedComponent T> T* EnabledComponent(const SceneObject& object) {
    for (const auto& component : object.components()) {
        if ((component->kinds() & T::COMPONENT_KIND) != 0 && component->enabled()) {
            return static_cast<T*>(component.get());
        }
    }
    return nullptr;
}

/// A canvas is hidden with any disabled canvas above it, since nested canvases draw through their parents.
bool ParentCanvasesEnabled(const Canvas& canvas) {
    for (const Transform* at = canvas.transform().parent(); at != nullptr; at = at->parent()) {
        for (const auto& component : at->sceneObject().components()) {
            if ((component->kinds() & Canvas::COMPONENT_KIND) != 0 && !component->enabled()) {
                return false;
            }
        }
    }
    return true;
}

/// What the objects above leave for the ones below on the walk.
struct WalkState {
    CanvasGroup::Inherited groups;
    bool clipped = false;
    Rect clipRect;
};

void ApplyMask(const SceneObject& object, WalkState& state) {
    if (EnabledComponent<Mask>(object) == nullptr) {
        return;
    }
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        const Rect area = rect->ScreenRect();
        state.clipRect = state.clipped ? IntersectRects(state.clipRect, area) : area;
        state.clipped = true;
    }
}

/// The state the ancestors of `object` leave for it (its own groups and mask not yet applied).
WalkState StateAbove(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    for (const Transform* at = object.transform().parent(); at != nullptr; at = at->parent()) {
        chain.push_back(&at->sceneObject());
    }
    WalkState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        state.groups = CanvasGroup::Apply(**it, state.groups);
        ApplyMask(**it, state);
    }
    return state;
}

/// Keeps every enabled graphic met, for drawing.
struct DrawSink {
    std::vector<UiElement>& out;

    void Take(SceneObject& object, RectTransform& rect, const Canvas& sortingCanvas, const WalkState& state,
              const Mask* mask) {
        bool any = false;
        Rect screen;
        for (const auto& component : object.components()) {
            if ((component->kinds() & Graphic::COMPONENT_KIND) == 0 || !component->enabled()) {
                continue;
            }
            if (!any) {
                screen = rect.ScreenRect();
                any = true;
            }
            auto* graphic = static_cast<Graphic*>(component.get());
            out.push_back(UiElement{graphic, &rect, &sortingCanvas, screen, state.groups.alpha,
                                    state.groups.interactable, state.groups.blocksRaycasts, state.clipped,
                                    state.clipRect, mask == nullptr || mask->showMaskGraphic});
        }
    }
};

/// Keeps only the graphics that catch a pointer at one point, bottom first. An element that catches nothing
/// (a graphic that is no raycast target, such as a flying icon) costs no rectangle.
struct HitSink {
    Vector2 point;
    std::vector<Graphic*>& out;

    void Take(SceneObject& object, RectTransform& rect, const Canvas& /*sortingCanvas*/,
              const WalkState& state, const Mask* /*mask*/) {
        if (!state.groups.blocksRaycasts || (state.clipped && !state.clipRect.Contains(point))) {
            return;
        }
        int inside = -1; // not yet known
        for (const auto& component : object.components()) {
            if ((component->kinds() & Graphic::COMPONENT_KIND) == 0 || !component->enabled()) {
                continue;
            }
            auto* graphic = static_cast<Graphic*>(component.get());
            if (!graphic->raycastTarget) {
                continue;
            }
            if (inside < 0) {
                inside = rect.ScreenRect().Contains(point) ? 1 : 0;
            }
            if (inside == 0) {
                return;
            }
            out.push_back(graphic);
        }
    }
};

template <class Sink>
void Visit(SceneObject& object, const Canvas& sortingCanvas, WalkState state, bool isStart, Sink& sink) {
    if (!object.activeInHierarchy()) {
        return;
    }
    // One pass over the components finds what the walk needs of the object: its first canvas, its
    // rectangle, its first enabled mask, and whether it has any group or graphic to look at again.
    const Canvas* nested = nullptr;
    RectTransform* rect = nullptr;
    const Mask* mask = nullptr;
    bool hasGroup = false;
    bool hasGraphic = false;
    for (const auto& component : object.components()) {
        const uint32_t kinds = component->kinds();
        if ((kinds & Canvas::COMPONENT_KIND) != 0 && nested == nullptr) {
            nested = static_cast<const Canvas*>(component.get());
        }
        if ((kinds & RectTransform::COMPONENT_KIND) != 0 && rect == nullptr) {
            rect = static_cast<RectTransform*>(component.get());
        }
        if ((kinds & Mask::COMPONENT_KIND) != 0 && mask == nullptr && component->enabled()) {
            mask = static_cast<const Mask*>(component.get());
        }
        hasGroup = hasGroup || (kinds & CanvasGroup::COMPONENT_KIND) != 0;
        hasGraphic = hasGraphic || (kinds & Graphic::COMPONENT_KIND) != 0;
    }
    if (!isStart && nested != nullptr && (!nested->enabled() || nested->overrideSorting)) {
        return; // hidden, or drawn in its own turn
    }
    if (hasGroup) {
        state.groups = CanvasGroup::Apply(object, state.groups);
    }
    if (rect != nullptr) {
        if (hasGraphic) {
            sink.Take(object, *rect, sortingCanvas, state, mask);
        }
        if (mask != nullptr) {
            const Rect screen = rect->ScreenRect();
            state.clipRect = state.clipped ? IntersectRects(state.clipRect, screen) : screen;
            state.clipped = true;
        }
    }
    // Careful: the children are walked by index because nothing here may change the hierarchy; handlers
    // run only after the walk has finished.
    const std::vector<Transform*>& children = object.transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        Visit(children[i]->sceneObject(), sortingCanvas, state, false, sink);
    }
}

} // namespace

UiModule& UiModule::Current() {
    return Engine::Current().GetOrAddModule<UiModule>();
}

UiModule* UiModule::TryCurrent() {
    Engine* engine = Engine::TryCurrent();
    return engine != nullptr ? engine->GetModule<UiModule>() : nullptr;
}

// --- Registry ---

void UiModule::Register(Canvas& canvas) {
    Unregister(canvas);
    canvases_.emplace_back(&canvas);
}

void UiModule::Unregister(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& entry) { return entry.Get() == &canvas || !entry; });
}

void UiModule::Register(LayoutGroup& group) {
    Unregister(group);
    layoutGroups_.emplace_back(&group);
}

void UiModule::Unregister(LayoutGroup& group) {
    std::erase_if(layoutGroups_,
                  [&](const Ref<LayoutGroup>& entry) { return entry.Get() == &group || !entry; });
}

std::vector<Canvas*> UiModule::canvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& entry : canvases_) {
        if (Canvas* canvas = entry.Get(); canvas != nullptr && canvas->isActiveAndEnabled()) {
            out.push_back(canvas);
        }
    }
    return out;
}

std::vector<Canvas*> UiModule::SortedCanvases() const {
    struct Keyed {
        Canvas* canvas;
        std::tuple<int, uint64_t, int, uint64_t> key;
    };
    std::vector<Keyed> keyed;
    for (Canvas* canvas : canvases()) {
        if (!canvas->isSortingCanvas() || !ParentCanvasesEnabled(*canvas)) {
            continue;
        }
        // Among equal orders a whole root interface stays together, and a nested canvas lies above
        // the canvases it sits in.
        keyed.push_back({canvas,
                         {canvas->sortingOrder, canvas->rootCanvas()->registrationSerial(),
                          DepthOf(canvas->transform()), canvas->registrationSerial()}});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<Canvas*> out;
    out.reserve(keyed.size());
    for (const Keyed& entry : keyed) {
        out.push_back(entry.canvas);
    }
    return out;
}

// --- Layout ---

void UiModule::UpdateLayouts() {
    std::vector<std::pair<int, LayoutGroup*>> groups;
    for (const Ref<LayoutGroup>& entry : layoutGroups_) {
        if (LayoutGroup* group = entry.Get(); group != nullptr && group->isActiveAndEnabled()) {
            groups.emplace_back(DepthOf(group->transform()), group);
        }
    }
    // A parent group sizes its children first, so a child group lays out in the space it was given.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, group] : groups) {
        group->RebuildIfNeeded();
    }
}

// --- Walking and hit tests ---

std::vector<UiElement> UiModule::CollectElements() {
    UpdateLayouts();
    std::vector<UiElement> out;
    DrawSink sink{out};
    for (Canvas* canvas : SortedCanvases()) {
        Visit(canvas->sceneObject(), *canvas, StateAbove(canvas->sceneObject()), true, sink);
    }
    return out;
}

std::vector<Graphic*> UiModule::HitsBottomFirst(const Vector2& screenPoint) {
    UpdateLayouts();
    std::vector<Graphic*> out;
    HitSink sink{screenPoint, out};
    for (Canvas* canvas : SortedCanvases()) {
        Visit(canvas->sceneObject(), *canvas, StateAbove(canvas->sceneObject()), true, sink);
    }
    return out;
}

Graphic* UiModule::Raycast(const Vector2& screenPoint) {
    const std::vector<Graphic*> hits = HitsBottomFirst(screenPoint);
    return hits.empty() ? nullptr : hits.back();
}

std::vector<Graphic*> UiModule::RaycastAll(const Vector2& screenPoint) {
    std::vector<Graphic*> out = HitsBottomFirst(screenPoint);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace engine

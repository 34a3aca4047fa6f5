#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Settings shared by an interface subtree: opacity, whether it takes pointer hits, whether its
/// controls react. Each multiplies (alpha) or combines (the switches) with the enabled groups above it,
/// up to and including the nearest one that sets `ignoreParentGroups`.
class CanvasGroup : public Component {
public:
    using KindRoot = CanvasGroup;
    static constexpr uint32_t COMPONENT_KIND = ComponentKind::CANVAS_GROUP;

    CanvasGroup();
    ~CanvasGroup() override;

    /// Set when the group stops inheriting from the groups above it.
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    float alpha() const { return alpha_; }
    /// Sets the opacity, clamped to [0, 1].
    void SetAlpha(float value);
    /// False: nothing in the subtree catches pointer hits, so they reach what lies below.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
    /// False: controls in the subtree (buttons) ignore the pointer, though they still catch it.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);

    /// What the enabled groups on an object and above it leave for that object.
    struct Inherited {
        float alpha = 1;
        bool blocksRaycasts = true;
        bool interactable = true;
    };
    /// The inherited settings at `object` (its own groups included).
    static Inherited At(const SceneObject& object);
    /// `above` combined with the enabled groups on `object` itself.
    static Inherited Apply(const SceneObject& object, Inherited above);
    /// A number that changes whenever what the groups say about interactability may have changed (a
    /// group made, destroyed, enabled, disabled, or its interactable or ignoreParentGroups set), so that a
    /// control keeping At(...).interactable can tell it is stale; never 0.
    static uint64_t interactionVersion();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ignoreParentGroups_ = false;
    float alpha_ = 1;
    bool blocksRaycasts_ = true;
    bool interactable_ = true;
};

} // namespace engine

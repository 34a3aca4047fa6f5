#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

/// Marks the hammer arm inside one level look of a car part; the arm's first child is the spinning head.
class HammerIdentifier : public engine::Component {
public:
    /// The spinning head: the scene object of the arm's first child, set when the arm wakes (none when
    /// the arm has no child).
    engine::Ref<engine::SceneObject> hammer;

protected:
    void Awake() override;
};

} // namespace game

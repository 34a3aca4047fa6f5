#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace game {

/// Scales a popup's content in when the popup above it is shown and out when it is hidden, alongside
/// the panel's fade.
class PopupAnimator : public engine::Component {
public:
    engine::Ref<engine::RectTransform> rectTransform;

protected:
    void Awake() override;

private:
    void OnPopupShown();
    void OnPopupHidden();
};

} // namespace game

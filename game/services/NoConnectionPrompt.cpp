/*
 * Assembles a hidden canvas holding a full-screen dim backdrop and a centred panel with a title
 * and a status label. It hands back the root and the label, so the caller can show the prompt and
 * write the latest error into it. All the elements hang under the one root, so hiding or keeping
 * the root covers the whole tree.
 */
#include "game/services/NoConnectionPrompt.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace game {

using namespace engine;

namespace {
// Above the stage's interface and its popups: while it shows, the game is paused behind it.
constexpr int PROMPT_SORTING_ORDER = 1000;
const Color BACKDROP{0.03f, 0.04f, 0.1f, 0.8f};
const Color PANEL{0.12f, 0.15f, 0.29f, 0.97f};
const Color STATUS{0.68f, 0.76f, 0.95f, 1};
} // namespace

NoConnectionPrompt BuildNoConnectionPrompt(Scene& scene) {
    SceneObject* root = scene.Create("NoConnectionCanvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = PROMPT_SORTING_ORDER;
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0.5f;
    Transform& top = RectTransform::Of(*root).transform();

    AddImage(CreateElement(scene, "Backdrop", top, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), BACKDROP);
    RectTransform& panel =
        CreateElement(scene, "Panel", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {460, 300});
    AddImage(panel, PANEL);
    RectTransform& title =
        CreateElement(scene, "Title", panel.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-40, 70});
    AddText(title, "No connection", 44, TextAnchor::MiddleCenter);
    // In the 460 by 300 panel the label is 420 by 160, its centre 40 below the panel's. It reaches
    // from 30 to 190 above the bottom edge and so stays clear of the title, which starts at 200.
    RectTransform& status = CreateElement(scene, "Status", panel.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f},
                                          {0, -40}, {-40, -140});
    Text& statusText = AddText(status, "", 24, TextAnchor::MiddleCenter, STATUS);

    root->SetActive(false);
    DontDestroyOnLoad(root);
    return NoConnectionPrompt{.canvas = root, .statusText = &statusText};
}

} // namespace game

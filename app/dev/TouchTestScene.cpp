/*
 * Shows what the touch input and the interface raycast report for each finger. Each frame the
 * probe takes the current touches, looks up the interface element under each and merges the result
 * into a list with one entry per finger id. Entries of lifted fingers remain until another touch
 * begins. The scene itself is a canvas with a few coloured areas to touch, plus an object that
 * carries the probe.
 */
#include "app/dev/TouchTestScene.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiModule.h"

#include <algorithm>

namespace app::dev {

using namespace engine;

std::string_view TouchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
        return "moved";
    case TouchPhase::Stationary:
        return "stationary";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Canceled:
        return "canceled";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new phase is not handled.
    return "?";
}

void TouchTestProbe::Awake() {
    SingletonComponent::Awake();
}

void TouchTestProbe::Update() {
    // A stray instance neither reads fingers nor counts touches.
    if (IsStray()) {
        return;
    }
    const std::vector<Touch>& touches = Input::touches();
    const bool anyBegan = std::any_of(touches.begin(), touches.end(),
                                      [](const Touch& t) { return t.phase == TouchPhase::Began; });
    // Runs before this frame's readings are stored, so a finger that lifts in the same frame as
    // another goes down still gets listed.
    if (anyBegan) {
        // A new touch starts a new reading: the fingers lifted before it are dropped.
        std::erase_if(fingers_, [](const FingerReadout& f) {
            return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
        });
    }
    for (const Touch& touch : touches) {
        if (!touch.valid) {
            continue;
        }
        // Counted per touch, not per frame: two fingers landing together add 2.
        if (touch.phase == TouchPhase::Began) {
            ++touchesBegun_;
        }
        // Starts out as over nothing; the element is replaced only if the raycast below finds a
        // graphic.
        FingerReadout reading{.fingerId = touch.fingerId,
                              .position = touch.position,
                              .phase = touch.phase,
                              .element = TouchTestNames::NOTHING,
                              .frame = Time::frameCount()};
        if (const Graphic* graphic = UiModule::Current().Raycast(touch.position)) {
            reading.element = graphic->sceneObject().name();
        }
        // A finger already listed is overwritten, so an id used again for a new touch does not
        // appear twice. A finger with no touch this frame keeps its old reading, and its `frame`
        // tells how old that is.
        auto same = std::find_if(fingers_.begin(), fingers_.end(),
                                 [&](const FingerReadout& f) { return f.fingerId == touch.fingerId; });
        if (same != fingers_.end()) {
            *same = std::move(reading);
        } else {
            fingers_.push_back(std::move(reading));
        }
    }
    // New fingers are appended in the order they are met, so sorting by id keeps the list in a
    // steady order.
    std::sort(fingers_.begin(), fingers_.end(),
              [](const FingerReadout& a, const FingerReadout& b) { return a.fingerId < b.fingerId; });
}

namespace {

// Builds the camera, the canvas with its touch targets, and the probe. The elements are named from
// TouchTestNames, because the probe reports an element by its object's name.
void BuildTouchTest() {
    SceneObject* cameraObject = SceneObject::Create("Touch Test Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetTagMain(true);
    camera->SetBackgroundColor(Color{0.16f, 0.18f, 0.22f, 1});

    SceneObject* root = SceneObject::Create("Touch Test Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0.5f;
    Transform& top = root->transform();

    // Anchored to both upper corners, so it spans the canvas width at any aspect ratio.
    RectTransform& bar =
        CreateElement(TouchTestNames::TOP_BAR, top, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120});
    AddImage(bar, Color{0.25f, 0.3f, 0.45f, 1});
    RectTransform& left =
        CreateElement(TouchTestNames::LEFT_BUTTON, top, {0, 0}, {0, 0}, {0, 0}, {30, 40}, {200, 120});
    AddImage(left, Color{0.3f, 0.6f, 0.35f, 1});
    left.sceneObject().AddComponent<Button>();
    // Mirrors the left button: anchored to the lower right corner, its offset of -30 leads back
    // into the canvas.
    RectTransform& right =
        CreateElement(TouchTestNames::RIGHT_BUTTON, top, {1, 0}, {1, 0}, {1, 0}, {-30, 40}, {200, 120});
    AddImage(right, Color{0.65f, 0.35f, 0.3f, 1});
    right.sceneObject().AddComponent<Button>();
    // Has an image but no Button, so the probe can also be tried on a plain graphic.
    RectTransform& panel = CreateElement(TouchTestNames::CENTRE_PANEL, top, {0.5f, 0.5f}, {0.5f, 0.5f},
                                         {0.5f, 0.5f}, {0, -60}, {300, 200});
    AddImage(panel, Color{0.45f, 0.42f, 0.6f, 1});
    // A child of the panel, anchored to its opposite corners with no extra size, so it covers the
    // whole panel.
    RectTransform& label = CreateElement(TouchTestNames::PANEL_LABEL, panel.transform(), {0, 0}, {1, 1},
                                         {0.5f, 0.5f}, {0, 0}, {0, 0});
    AddText(label, "touch here", 30, TextAnchor::MiddleCenter);

    // The probe needs no place on the canvas: it gets its data from Input and UiModule.
    SceneObject::Create("Touch Test Probe")->AddComponent<TouchTestProbe>();
}

} // namespace

SceneBuilder TouchTestSceneBuilder() {
    return {TouchTestNames::SCENE, [](Scene&) { BuildTouchTest(); }};
}

} // namespace app::dev

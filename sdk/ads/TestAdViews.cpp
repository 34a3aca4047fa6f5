/*
 * Builds the test ads' views in code and drives them while they are up. Present puts a canvas, its
 * labels and a hidden close button under one root object, then adds the overlay component, whose
 * Update recomputes the countdown from the unscaled clock. A press on the button runs Close, which
 * reports to the SDK and destroys the root. TestAdsPresenter passes each of its updates on to the
 * SDK, and the banner is built once, inactive, then switched on and off by SetVisible. The overlay
 * and the presenter hold the SDK by reference, so it must outlive them.
 */
#include "sdk/ads/TestAdViews.h"

#include "engine/ui/Screen.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "sdk/ads/MediationSdk.h"

#include <fmt/format.h>

#include <cmath>

namespace sdk::ads {

namespace {

using engine::Color;
using engine::RectTransform;

// The game's own palette: the HUD's dark blue panels, its warm gold for what can be pressed.
const Color SCREEN_COLOR{0.07f, 0.09f, 0.18f, 0.97f};
const Color CARD_COLOR{0.16f, 0.2f, 0.36f, 1};
const Color ACCENT_COLOR{1.0f, 0.78f, 0.22f, 1};
const Color MUTED_TEXT{0.78f, 0.82f, 0.92f, 1};

engine::SceneObject* CreateCanvas(const char* name, int sortingOrder) {
    engine::SceneObject* object = engine::Engine::Current().CreateObject(name, nullptr);
    auto* canvas = object->AddComponent<engine::Canvas>();
    canvas->sortingOrder = sortingOrder;
    canvas->referenceResolution = {TEST_ADS_REFERENCE_WIDTH, TEST_ADS_REFERENCE_HEIGHT};
    // Zero ties the scale to the width alone: on a screen 1080 pixels wide one reference unit is 2
    // pixels, whatever the height.
    canvas->matchWidthOrHeight = 0;
    RectTransform::Of(*object);
    engine::DontDestroyOnLoad(object);
    return object;
}

} // namespace

// --- The full-screen ad ---

TestAdOverlay* TestAdOverlay::Present(MediationSdk& sdk, uint64_t adId, bool rewarded,
                                      const std::string& network, double shownAt, float length,
                                      float closableAfter) {
    engine::SceneObject* root = CreateCanvas("TestAdOverlay", TEST_AD_SORTING_ORDER);
    engine::Transform& parent = root->transform();
    // The backdrop takes every touch: nothing of the game under the ad can be pressed.
    RectTransform& screen =
        engine::CreateElement("Backdrop", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::AddImage(screen, SCREEN_COLOR);

    RectTransform& card = engine::CreateElement("Card", screen.transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                                {0.5f, 0.5f}, {0, 40}, {440, 420});
    engine::AddImage(card, CARD_COLOR, {}, false);
    // The rows hang from the card's top edge by their own top edges, so the title covers 40 to 130
    // units down, the kind 140 to 190 and the network 200 to 250. The countdown is measured from
    // the bottom instead and covers 290 to 370 of the card's 420.
    RectTransform& title =
        engine::CreateElement("Title", card.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 90});
    engine::AddText(title, "Test ad", 72, engine::TextAnchor::MiddleCenter, ACCENT_COLOR);
    RectTransform& kind =
        engine::CreateElement("Kind", card.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -140}, {0, 50});
    engine::AddText(kind, rewarded ? "Rewarded video" : "Interstitial", 36, engine::TextAnchor::MiddleCenter,
                    MUTED_TEXT);
    RectTransform& networkLabel =
        engine::CreateElement("Network", card.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -200}, {0, 50});
    engine::AddText(networkLabel, network, 40, engine::TextAnchor::MiddleCenter, Color::White());
    RectTransform& countdown =
        engine::CreateElement("Countdown", card.transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 80});
    engine::Text& countdownText =
        engine::AddText(countdown, "", 44, engine::TextAnchor::MiddleCenter, Color::White());

    // A child of the backdrop, not of the card, so that it sits in the screen's top right corner,
    // 24 units in from both edges.
    RectTransform& close = engine::CreateElement("CloseButton", screen.transform(), {1, 1}, {1, 1}, {1, 1},
                                                 {-24, -24}, {96, 96});
    engine::AddImage(close, ACCENT_COLOR);
    RectTransform& cross =
        engine::CreateElement("Cross", close.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::AddText(cross, "X", 56, engine::TextAnchor::MiddleCenter, SCREEN_COLOR);
    auto* button = close.sceneObject().AddComponent<engine::Button>();
    // Hidden until Update finds that closableAfter has passed; this is what holds back an early
    // press.
    close.sceneObject().SetActive(false);

    auto* overlay = root->AddComponent<TestAdOverlay>(sdk, adId, rewarded, shownAt, length, closableAfter);
    overlay->closeButton_ = button;
    overlay->countdown_ = &countdownText;
    button->onClick.Subscribe(overlay, &TestAdOverlay::Close);
    // Run once by hand, because the countdown was built with empty text. It also shows the close
    // button at once when closableAfter is already over, as with 0.
    overlay->Update();
    return overlay;
}

TestAdOverlay::TestAdOverlay(MediationSdk& sdk, uint64_t adId, bool rewarded, double shownAt, float length,
                             float closableAfter)
    : sdk_(sdk), adId_(adId), rewarded_(rewarded), shownAt_(shownAt), length_(length),
      closableAfter_(closableAfter) {}

// For the same clock reading this turns true exactly when the countdown reaches 0. A length of 0
// counts as finished from the start.
bool TestAdOverlay::Finished() const {
    return engine::Time::unscaledTimeAsDouble() - shownAt_ >= length_;
}

const std::string& TestAdOverlay::countdownText() const {
    // A static string, so that the returned reference stays valid when the label is gone.
    static const std::string none;
    const engine::Text* text = countdown_.Get();
    return text != nullptr ? text->text() : none;
}

// Does not check closableAfter_ itself: only the hidden button enforces the wait, so a direct call
// closes the ad at any time.
void TestAdOverlay::Close() {
    if (closed_) {
        return;
    }
    // Set before the SDK is called, so a second press, or a call that comes back here from
    // CloseAd, cannot report the same ad twice.
    closed_ = true;
    sdk_.CloseAd(adId_);
    engine::Destroy(&sceneObject());
}

void TestAdOverlay::Update() {
    const double elapsed = engine::Time::unscaledTimeAsDouble() - shownAt_;
    // Rounded up, so the last part of a second still reads 1: with a length of 5, an elapsed 1.2
    // leaves 3.8 and shows 4, while 5.3 is clamped to 0 and shows the final text.
    const int left = static_cast<int>(std::ceil(std::max(0.0, length_ - elapsed)));
    if (engine::Text* text = countdown_.Get()) {
        if (left > 0) {
            text->SetText(rewarded_ ? fmt::format("Reward in {}", left) : fmt::format("Ad ends in {}", left));
        } else {
            text->SetText(rewarded_ ? "Reward earned" : "Ad finished");
        }
    }
    // Only ever switches the button on; repeating it in later frames changes nothing.
    if (engine::Button* button = closeButton_.Get(); button != nullptr && elapsed >= closableAfter_) {
        button->sceneObject().SetActive(true);
    }
}

// --- The presenter ---

TestAdsPresenter* TestAdsPresenter::Create(MediationSdk& sdk) {
    engine::SceneObject* object = engine::Engine::Current().CreateObject("TestAdsPresenter", nullptr);
    engine::DontDestroyOnLoad(object);
    return object->AddComponent<TestAdsPresenter>(sdk);
}

void TestAdsPresenter::Update() {
    sdk_.ApplyViewWork();
}

// --- The banner ---

TestBannerView* TestBannerView::Create() {
    engine::SceneObject* root = CreateCanvas("TestBanner", TEST_BANNER_SORTING_ORDER);
    // Anchored and pivoted at the bottom centre, so the strip's y position is its distance from
    // the screen's bottom edge, which PlaceInSafeArea relies on.
    RectTransform& strip = engine::CreateElement("Strip", root->transform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0},
                                                 {0, 0}, {BANNER_WIDTH, BANNER_HEIGHT});
    engine::AddImage(strip, SCREEN_COLOR);
    RectTransform& label =
        engine::CreateElement("Label", strip.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    engine::Text& text =
        engine::AddText(label, "Test banner", 26, engine::TextAnchor::MiddleCenter, ACCENT_COLOR);
    auto* view = root->AddComponent<TestBannerView>();
    view->label_ = &text;
    view->strip_ = &strip;
    root->SetActive(false);
    return view;
}

void TestBannerView::SetNetwork(const std::string& network) {
    // Kept apart from the label, so network() answers even when the text is gone.
    network_ = network;
    if (engine::Text* text = label_.Get()) {
        text->SetText(fmt::format("Test banner | {}", network));
    }
}

void TestBannerView::SetVisible(bool visible) {
    visible_ = visible;
    if (visible) {
        // Placed before it is activated, so it does not appear at its old position first. The
        // inset is read only here: a change while the banner is up takes effect at the next
        // SetVisible(true).
        PlaceInSafeArea();
    }
    sceneObject().SetActive(visible);
}

void TestBannerView::PlaceInSafeArea() {
    RectTransform* strip = strip_.Get();
    const auto* canvas = GetComponent<engine::Canvas>();
    if (strip == nullptr || canvas == nullptr) {
        return;
    }
    const float scale = engine::Canvas::ScaleFactorOf(*canvas);
    // The safe area is in screen pixels and the position in canvas units, hence the division: an
    // inset of 68 pixels at scale 2 lifts the strip by 34. A scale of 0 would divide by zero, so 1
    // is used instead.
    strip->SetAnchoredPosition({0, engine::Screen::safeArea().y / (scale > 0 ? scale : 1.0f)});
}

} // namespace sdk::ads

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>

namespace engine {
class Button;
class RectTransform;
class Text;
} // namespace engine

namespace sdk::ads {

class MediationSdk;

/// The design resolution the test ads are laid out in (matched to the screen's width), as the game's HUD.
inline constexpr float TEST_ADS_REFERENCE_WIDTH = 540;
inline constexpr float TEST_ADS_REFERENCE_HEIGHT = 960;
/// The banner strip at the bottom centre, in reference pixels; the HUD keeps its buttons above it.
inline constexpr float BANNER_WIDTH = 360;
inline constexpr float BANNER_HEIGHT = 56;
/// Drawn above every canvas of the game.
inline constexpr int TEST_AD_SORTING_ORDER = 1000;
inline constexpr int TEST_BANNER_SORTING_ORDER = 900;

/// A full-screen test ad: "Test ad", its network, a countdown, and a close button that appears once the ad
/// may be closed. It catches every touch while it is up. Closing tells the SDK and removes the overlay.
class TestAdOverlay : public engine::Component {
public:
    /// Builds the overlay on a root object kept across scene loads; `shownAt` on the unscaled clock.
    static TestAdOverlay* Present(MediationSdk& sdk, uint64_t adId, bool rewarded, const std::string& network,
                                  double shownAt, float length, float closableAfter);

    TestAdOverlay(MediationSdk& sdk, uint64_t adId, bool rewarded, double shownAt, float length,
                  float closableAfter);

    uint64_t adId() const { return adId_; }
    bool rewarded() const { return rewarded_; }
    /// The ad has played to its end.
    bool Finished() const;
    /// The close button, shown once the ad may be closed.
    engine::Button* closeButton() const { return closeButton_.Get(); }
    /// What the countdown says.
    const std::string& countdownText() const;
    /// Closes the ad as the close button does.
    void Close();

    engine::Ref<engine::Button> closeButton_;
    engine::Ref<engine::Text> countdown_;

protected:
    void Update() override;

private:
    MediationSdk& sdk_;
    uint64_t adId_;
    bool rewarded_;
    double shownAt_;
    float length_;
    float closableAfter_;
    bool closed_ = false;
};

/// Applies the SDK's view work in the frame's updates, on an object kept across scene loads.
class TestAdsPresenter : public engine::Component {
public:
    static TestAdsPresenter* Create(MediationSdk& sdk);
    explicit TestAdsPresenter(MediationSdk& sdk) : sdk_(sdk) {}

protected:
    void Update() override;

private:
    MediationSdk& sdk_;
};

/// The banner: a strip at the bottom centre of the screen naming its network.
class TestBannerView : public engine::Component {
public:
    /// Builds the (hidden) banner on a root object kept across scene loads.
    static TestBannerView* Create();

    void SetNetwork(const std::string& network);
    void SetVisible(bool visible);
    bool visible() const { return visible_; }
    const std::string& network() const { return network_; }

    engine::Ref<engine::Text> label_;
    engine::Ref<engine::RectTransform> strip_;

private:
    /// Keeps the strip above the screen's bottom inset (a home bar), as a phone's banner does.
    void PlaceInSafeArea();

    std::string network_;
    bool visible_ = false;
};

} // namespace sdk::ads

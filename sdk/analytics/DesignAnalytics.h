#pragma once

#include "sdk/delivery/QueuedSdk.h"

#include <string>
#include <string_view>

namespace sdk {

/// The design-analytics SDK's stand-in ("design_analytics"): design events with colon-separated names,
/// progression events and ad events. Records: {"name": eventId, "category": "design"}, {"name":
/// progression, "category": "progression", "status": ...}, {"name": "ad", "category": "ad", "action",
/// "adType", "adSdkName", "adPlacement"} and, once impressions are attached, {"name": "impression",
/// "category": "impression", "adSdkName", "adNetwork", "adUnit", "revenue"}. Every call is recorded; delivery
/// starts with Initialize.
class DesignAnalytics : public QueuedSdk {
public:
    enum class ProgressionStatus { Start, Complete, Fail };
    enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
    enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

    DesignAnalytics() : QueuedSdk("design_analytics") {}

    /// The module of the current engine context.
    static DesignAnalytics& Get();

    /// Starts the SDK; from then on IsInitialized is true and its records are delivered.
    void Initialize();
    bool IsInitialized() const { return initialized_; }

    void NewDesignEvent(std::string_view eventId);
    void NewProgressionEvent(ProgressionStatus status, std::string_view progression);
    void NewAdEvent(AdAction action, AdType adType, std::string_view adSdkName, std::string_view adPlacement);

    /// Connects the SDK to an ad-mediation SDK's impression-revenue data (adSdkName names it): from then on
    /// ImpressionRevenue records each impression.
    void SubscribeImpressions(std::string_view adSdkName);
    /// One paid impression, as the ad-mediation SDK reports it; ignored until SubscribeImpressions.
    void ImpressionRevenue(std::string_view adNetwork, std::string_view adUnit, double revenue);

private:
    bool initialized_ = false;
    std::string impressionSdk_;
};

std::string_view ProgressionStatusName(DesignAnalytics::ProgressionStatus status);
std::string_view AdActionName(DesignAnalytics::AdAction action);
std::string_view AdTypeName(DesignAnalytics::AdType adType);

} // namespace sdk

/*
 * Turns design, progression, ad and impression calls into JSON records and hands them to the
 * Record method of the QueuedSdk base. The enum values are written as text through the three name
 * functions. Records may be made before Initialize, which only opens delivery, whereas impressions
 * need SubscribeImpressions first.
 */
#include "sdk/analytics/DesignAnalytics.h"

namespace sdk {

using nlohmann::ordered_json;

// The text goes into the records as it stands, so changing it changes the data sent. There is no
// default case, which lets a compiler warn about an unhandled enumerator; the last return serves
// values cast from outside the enum.
std::string_view ProgressionStatusName(DesignAnalytics::ProgressionStatus status) {
    switch (status) {
    case DesignAnalytics::ProgressionStatus::Start:
        return "Start";
    case DesignAnalytics::ProgressionStatus::Complete:
        return "Complete";
    case DesignAnalytics::ProgressionStatus::Fail:
        return "Fail";
    }
    return "Undefined";
}

std::string_view AdActionName(DesignAnalytics::AdAction action) {
    switch (action) {
    case DesignAnalytics::AdAction::Clicked:
        return "Clicked";
    case DesignAnalytics::AdAction::Show:
        return "Show";
    case DesignAnalytics::AdAction::FailedShow:
        return "FailedShow";
    case DesignAnalytics::AdAction::RewardReceived:
        return "RewardReceived";
    }
    return "Undefined";
}

std::string_view AdTypeName(DesignAnalytics::AdType adType) {
    switch (adType) {
    case DesignAnalytics::AdType::Video:
        return "Video";
    case DesignAnalytics::AdType::RewardedVideo:
        return "RewardedVideo";
    case DesignAnalytics::AdType::Playable:
        return "Playable";
    case DesignAnalytics::AdType::Interstitial:
        return "Interstitial";
    case DesignAnalytics::AdType::OfferWall:
        return "OfferWall";
    case DesignAnalytics::AdType::Banner:
        return "Banner";
    }
    return "Undefined";
}

DesignAnalytics& DesignAnalytics::Get() {
    return engine::Engine::Current().GetOrAddModule<DesignAnalytics>();
}

void DesignAnalytics::Initialize() {
    initialized_ = true;
    EnableDelivery();
}

// The id is recorded unchecked; its colon-separated form is up to the caller.
void DesignAnalytics::NewDesignEvent(std::string_view eventId) {
    Record(ordered_json{{"name", eventId}, {"category", "design"}});
}

void DesignAnalytics::NewProgressionEvent(ProgressionStatus status, std::string_view progression) {
    Record(ordered_json{
        {"name", progression}, {"category", "progression"}, {"status", ProgressionStatusName(status)}});
}

void DesignAnalytics::NewAdEvent(AdAction action, AdType adType, std::string_view adSdkName,
                                 std::string_view adPlacement) {
    // The name is the same for all ad events; action and adType tell them apart, for example
    // "FailedShow" with "RewardedVideo".
    Record(ordered_json{{"name", "ad"},
                        {"category", "ad"},
                        {"action", AdActionName(action)},
                        {"adType", AdTypeName(adType)},
                        {"adSdkName", adSdkName},
                        {"adPlacement", adPlacement}});
}

void DesignAnalytics::SubscribeImpressions(std::string_view adSdkName) {
    // Copied into a string, so the caller's text need not live on. A later call replaces the name,
    // and an empty one stops the impressions again.
    impressionSdk_ = adSdkName;
}

void DesignAnalytics::ImpressionRevenue(std::string_view adNetwork, std::string_view adUnit, double revenue) {
    // The name doubles as the subscribed flag. Impressions that come before it is set are lost,
    // not held back for later.
    if (impressionSdk_.empty()) {
        return;
    }
    Record(ordered_json{{"name", "impression"},
                        {"category", "impression"},
                        {"adSdkName", impressionSdk_},
                        {"adNetwork", adNetwork},
                        {"adUnit", adUnit},
                        {"revenue", revenue}});
}

} // namespace sdk

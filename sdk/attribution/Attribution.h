#pragma once

#include "sdk/delivery/QueuedSdk.h"

#include <string>
#include <string_view>

namespace sdk {

/// How the attribution SDK is started.
struct AttributionConfig {
    enum class Environment { Sandbox, Production };
    enum class LogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

    std::string appToken;
    Environment environment = Environment::Production;
    bool costDataInAttribution = false;
    bool adServicesInfoReading = false;
    bool idfaReading = false;
    bool skanAttribution = false;
    LogLevel logLevel = LogLevel::Info;
};

/// One paid ad impression, as the attribution SDK takes it.
struct AttributionAdRevenue {
    /// Where the record comes from ("applovin_max_sdk").
    std::string source;
    double revenue = 0;
    std::string currency;
    std::string adRevenueNetwork;
    std::string adRevenueUnit;
    std::string adRevenuePlacement;
};

/// The attribution SDK's stand-in ("attribution"): milestone events by 6-character token and ad revenue.
/// Records {"name": "session", "environment", ...} when started, {"name": token, "category": "event"} per
/// event and {"name": "ad_revenue", "source", "revenue", "currency", "adNetwork", "adUnit", "placement"}.
/// Events tracked before the start wait in the queue; delivery starts with Start.
class Attribution : public QueuedSdk {
public:
    Attribution() : QueuedSdk("attribution") {}

    static Attribution& Get();

    /// Starts the SDK with config: enabled from then on. A config without an app token is refused with an
    /// error line and the SDK stays disabled, as the real one does.
    void Start(const AttributionConfig& config);
    bool IsEnabled() const { return enabled_; }
    const AttributionConfig& config() const { return config_; }

    void TrackEvent(std::string_view eventToken);
    void TrackAdRevenue(const AttributionAdRevenue& adRevenue);

private:
    bool enabled_ = false;
    AttributionConfig config_;
};

} // namespace sdk

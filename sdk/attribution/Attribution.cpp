/*
 * Queues a session record, tracked events and ad revenue, and opens their delivery once Start gets
 * a config with an app token.
 */
#include "sdk/attribution/Attribution.h"

#include "engine/log/Log.h"

namespace sdk {

using nlohmann::ordered_json;

Attribution& Attribution::Get() {
    return engine::Engine::Current().GetOrAddModule<Attribution>();
}

void Attribution::Start(const AttributionConfig& config) {
    // Returns before anything changes: the old config stays, no session is recorded and delivery
    // is not enabled here.
    if (config.appToken.empty()) {
        engine::Log::Error("Attribution | no app token: the SDK is not started");
        return;
    }
    config_ = config;
    enabled_ = true;
    // Recorded before delivery is enabled, though events tracked before Start were recorded
    // earlier still. Each successful Start adds another session. The app token and log level are
    // not part of the record.
    Record(ordered_json{{"name", "session"},
                        {"environment", config.environment == AttributionConfig::Environment::Sandbox
                                            ? "sandbox"
                                            : "production"},
                        {"costData", config.costDataInAttribution},
                        {"adServicesInfo", config.adServicesInfoReading},
                        {"idfa", config.idfaReading},
                        {"skan", config.skanAttribution}});
    EnableDelivery();
}

void Attribution::TrackEvent(std::string_view eventToken) {
    // The token serves as the record's name and its length is not checked.
    Record(ordered_json{{"name", eventToken}, {"category", "event"}});
}

void Attribution::TrackAdRevenue(const AttributionAdRevenue& adRevenue) {
    Record(ordered_json{{"name", "ad_revenue"},
                        {"source", adRevenue.source},
                        {"revenue", adRevenue.revenue},
                        {"currency", adRevenue.currency},
                        {"adNetwork", adRevenue.adRevenueNetwork},
                        {"adUnit", adRevenue.adRevenueUnit},
                        {"placement", adRevenue.adRevenuePlacement}});
}

} // namespace sdk

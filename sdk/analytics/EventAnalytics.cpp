/*
 * Records named events for delivery, which the constructor enables at once, so no start call is
 * needed.
 */
#include "sdk/analytics/EventAnalytics.h"

namespace sdk {

using nlohmann::ordered_json;

EventAnalytics::EventAnalytics() : QueuedSdk("event_analytics") {
    EnableDelivery();
}

EventAnalytics& EventAnalytics::Get() {
    return engine::Engine::Current().GetOrAddModule<EventAnalytics>();
}

void EventAnalytics::LogEvent(std::string_view eventName) {
    Record(ordered_json{{"name", eventName}});
}

void EventAnalytics::LogEvent(std::string_view eventName, const std::vector<AnalyticsParameter>& parameters) {
    if (parameters.empty()) {
        LogEvent(eventName);
        return;
    }
    ordered_json values = ordered_json::object();
    for (const AnalyticsParameter& parameter : parameters) {
        // The visit stores the value in its own JSON type. A repeated name keeps its first place
        // but takes the last value: a=1, b=2, a=3 gives a=3, b=2.
        std::visit([&](const auto& value) { values[parameter.name] = value; }, parameter.value);
    }
    Record(ordered_json{{"name", eventName}, {"parameters", std::move(values)}});
}

} // namespace sdk

#pragma once

#include "sdk/delivery/QueuedSdk.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk {

/// One named parameter of an event-analytics event: a string, a 64-bit integer or a double.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;

    AnalyticsParameter(std::string parameterName, std::string text)
        : name(std::move(parameterName)), value(std::move(text)) {}
    AnalyticsParameter(std::string parameterName, const char* text)
        : name(std::move(parameterName)), value(std::string(text)) {}
    AnalyticsParameter(std::string parameterName, std::int64_t number)
        : name(std::move(parameterName)), value(number) {}
    AnalyticsParameter(std::string parameterName, int number)
        : name(std::move(parameterName)), value(std::int64_t{number}) {}
    AnalyticsParameter(std::string parameterName, double number)
        : name(std::move(parameterName)), value(number) {}
};

/// The services platform's event analytics ("event_analytics"): named events, with parameters or bare.
/// Records {"name": eventName, "parameters": {name: value, ...}} (no "parameters" when there are none), in
/// the order given. It belongs to the services platform and delivers from the start.
class EventAnalytics : public QueuedSdk {
public:
    EventAnalytics();

    static EventAnalytics& Get();

    void LogEvent(std::string_view eventName);
    void LogEvent(std::string_view eventName, const std::vector<AnalyticsParameter>& parameters);
};

} // namespace sdk

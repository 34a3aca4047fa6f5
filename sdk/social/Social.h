#pragma once

#include "sdk/delivery/QueuedSdk.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

/// The social SDK's stand-in ("social"): app events, the app-activation signal, advertiser tracking and
/// data-processing options. Records {"name": eventName, "category": "app_event"} and {"name":
/// "activate_app", "category": "activation"}, each with the data-processing options set at the time.
/// Init completes asynchronously, in the next frame's pre-frame hook; delivery starts with it.
class Social : public QueuedSdk {
public:
    Social() : QueuedSdk("social") {}

    static Social& Get();

    bool IsInitialized() const { return initialized_; }
    /// Starts initialising; onInitComplete runs once, from a later frame, when it has finished.
    void Init(std::function<void()> onInitComplete);
    void ActivateApp();
    void SetAdvertiserTrackingEnabled(bool enabled) { advertiserTracking_ = enabled; }
    bool advertiserTracking() const { return advertiserTracking_; }
    void SetDataProcessingOptions(std::vector<std::string> options, int country, int state);
    void LogAppEvent(std::string_view eventName);

    void PreFrame() override;

private:
    void RecordWithOptions(nlohmann::ordered_json record);

    bool initialized_ = false;
    bool initPending_ = false;
    bool advertiserTracking_ = false;
    std::function<void()> onInitComplete_;
    nlohmann::ordered_json dataProcessing_;
};

} // namespace sdk

/*
 * Queues the social SDK's records through QueuedSdk, each with the data-processing options in
 * force when it is made. Init only notes that completion is due; the next PreFrame turns delivery
 * on, runs the callback and then lets the base class do its own frame work.
 */
#include "sdk/social/Social.h"

namespace sdk {

using nlohmann::ordered_json;

Social& Social::Get() {
    return engine::Engine::Current().GetOrAddModule<Social>();
}

void Social::Init(std::function<void()> onInitComplete) {
    onInitComplete_ = std::move(onInitComplete);
    initPending_ = true;
}

void Social::PreFrame() {
    if (initPending_) {
        initPending_ = false;
        initialized_ = true;
        EnableDelivery();
        // The member is emptied before the call, so a callback that calls Init again keeps its new
        // callback.
        if (auto done = std::exchange(onInitComplete_, nullptr)) {
            done();
        }
    }
    QueuedSdk::PreFrame();
}

void Social::ActivateApp() {
    RecordWithOptions(ordered_json{{"name", "activate_app"}, {"category", "activation"}});
}

void Social::SetDataProcessingOptions(std::vector<std::string> options, int country, int state) {
    dataProcessing_ = ordered_json{{"options", std::move(options)}, {"country", country}, {"state", state}};
}

void Social::LogAppEvent(std::string_view eventName) {
    RecordWithOptions(ordered_json{{"name", eventName}, {"category", "app_event"}});
}

void Social::RecordWithOptions(ordered_json record) {
    if (!dataProcessing_.is_null()) {
        record["dataProcessing"] = dataProcessing_;
    }
    Record(std::move(record));
}

} // namespace sdk

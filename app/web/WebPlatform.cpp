// The platform of a web build: HTTP through fetch, and the services at a URL (the page's own origin,
// which demolition-services --web serves), since a page cannot open a server of its own.

#include "app/Platform.h"

#include "engine/platform/web/FetchHttpClient.h"
#include "sdk/services/ServicesConfig.h"

namespace app::platform {

namespace {

class WebServices : public ServicesHandle {
public:
    ~WebServices() override { sdk::ServicesConfig::Reset(); }
};

} // namespace

std::unique_ptr<engine::HttpClient> MakeHttpClient() {
    return std::make_unique<engine::FetchHttpClient>();
}

std::unique_ptr<ServicesHandle> OpenServices(std::string_view selection, const std::string& /*dataFolder*/,
                                             const std::string& /*remoteConfigFile*/, std::string& error) {
    const auto parsed = sdk::ParseServicesSelection(selection);
    if (!parsed) {
        error = "--services takes off or an http(s) URL";
        return nullptr;
    }
    switch (parsed->kind) {
    case sdk::ServicesSelection::Kind::Off:
        sdk::ServicesConfig::TurnOff();
        break;
    case sdk::ServicesSelection::Kind::Url:
        sdk::ServicesConfig::UseUrl(parsed->url);
        break;
    case sdk::ServicesSelection::Kind::Embedded:
        error = "a web build cannot start the services itself: give their URL (the page's origin when "
                "demolition-services --web serves the page)";
        return nullptr;
    }
    return std::make_unique<WebServices>();
}

} // namespace app::platform

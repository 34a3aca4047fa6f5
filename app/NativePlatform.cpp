/*
 * Supplies the native build's network pieces: an HTTP client on libcurl, and a handle that owns
 * the opened services session, so the session lives exactly as long as the handle.
 */
#include "app/Platform.h"

#include "engine/net/curl/CurlHttpClient.h"
#include "sdk/services/ServicesSession.h"

namespace app::platform {

namespace {

class NativeServices : public ServicesHandle {
public:
    explicit NativeServices(std::unique_ptr<sdk::ServicesSession> session) : session_(std::move(session)) {}

private:
    std::unique_ptr<sdk::ServicesSession> session_;
};

} // namespace

std::unique_ptr<engine::HttpClient> MakeHttpClient() {
    return std::make_unique<engine::CurlHttpClient>();
}

std::unique_ptr<ServicesHandle> OpenServices(std::string_view selection, const std::string& dataFolder,
                                             const std::string& remoteConfigFile, std::string& error) {
    auto session = sdk::ServicesSession::Open(selection, dataFolder, remoteConfigFile, error);
    // No handle is made around a missing session: callers test the returned pointer, then read
    // error.
    if (!session) {
        return nullptr;
    }
    return std::make_unique<NativeServices>(std::move(session));
}

} // namespace app::platform

#pragma once

#include "engine/net/HttpClient.h"

#include <memory>
#include <string>
#include <string_view>

namespace app {

/// The online services a run talks to, held open for as long as the run lives.
class ServicesHandle {
public:
    virtual ~ServicesHandle() = default;
};

/// What a run needs from the platform it is built for: the desktop's libcurl and embedded services
/// emulator (app/NativePlatform.cpp), or the browser's fetch and the page's own origin (app/web).
namespace platform {

/// The client every request of the game goes through.
std::unique_ptr<engine::HttpClient> MakeHttpClient();

/// Sets up the services `selection` (the --services value) names; null with the reason in error when it
/// is not understood or cannot be set up on this platform. remoteConfigFile is what embedded services
/// serve.
std::unique_ptr<ServicesHandle> OpenServices(std::string_view selection, const std::string& dataFolder,
                                             const std::string& remoteConfigFile, std::string& error);

} // namespace platform

} // namespace app

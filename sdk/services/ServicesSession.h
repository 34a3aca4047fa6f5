#pragma once

#include "sdk/services/ServicesConfig.h"
#include "sdk/services/ServicesEmulator.h"

#include <memory>
#include <string>

namespace sdk {

/// The services a run of the game talks to, set up from its --services value: "embedded" starts a
/// ServicesEmulator on a free loopback port (its files in `dataFolder`/services), a URL uses that one,
/// "off" reaches nothing. ServicesConfig is set accordingly for as long as the session lives.
class ServicesSession {
public:
    /// Sets up the services; nothing, with the reason in error, when the value is not understood or the
    /// emulator cannot start. remoteConfigFile is what the embedded emulator serves.
    static std::unique_ptr<ServicesSession> Open(std::string_view selection, const std::string& dataFolder,
                                                 const std::string& remoteConfigFile, std::string& error);
    ServicesSession(const ServicesSession&) = delete;
    ServicesSession& operator=(const ServicesSession&) = delete;
    /// Stops the embedded emulator and sets ServicesConfig back to Public.
    ~ServicesSession();

    /// The embedded emulator; null for a URL or off.
    ServicesEmulator* emulator() const { return emulator_.get(); }

private:
    ServicesSession() = default;
    std::unique_ptr<ServicesEmulator> emulator_;
};

} // namespace sdk

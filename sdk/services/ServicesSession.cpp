/*
 * Points ServicesConfig at the services a selection names and undoes that when the session ends.
 * For the embedded kind the session also starts and owns an emulator.
 */
#include "sdk/services/ServicesSession.h"

#include "engine/log/Log.h"

namespace sdk {

std::unique_ptr<ServicesSession> ServicesSession::Open(std::string_view selection,
                                                       const std::string& dataFolder,
                                                       const std::string& remoteConfigFile,
                                                       std::string& error) {
    const auto parsed = ParseServicesSelection(selection);
    if (!parsed) {
        error = "--services takes embedded, off or an http(s) URL";
        return nullptr;
    }
    std::unique_ptr<ServicesSession> session(new ServicesSession());
    switch (parsed->kind) {
    case ServicesSelection::Kind::Off:
        ServicesConfig::TurnOff();
        break;
    case ServicesSelection::Kind::Url:
        ServicesConfig::UseUrl(parsed->url);
        break;
    case ServicesSelection::Kind::Embedded: {
        auto emulator = std::make_unique<ServicesEmulator>(ServicesEmulatorConfig{
            .port = 0, .configFile = remoteConfigFile, .dataFolder = dataFolder + "/services"});
        if (!emulator->Start(&error)) {
            // Leaving here destroys session, whose destructor resets ServicesConfig; emulator_ is
            // still empty and error holds the reason from Start.
            return nullptr;
        }
        engine::Log::Info("Services emulator at {}", emulator->url());
        // The URL exists only after Start, because port 0 lets the system choose.
        ServicesConfig::UseUrl(emulator->url());
        session->emulator_ = std::move(emulator);
        break;
    }
    }
    return session;
}

ServicesSession::~ServicesSession() {
    // Reset comes first, so ServicesConfig no longer names the emulator's address when the server
    // goes down.
    ServicesConfig::Reset();
    if (emulator_) {
        emulator_->Stop();
    }
}

} // namespace sdk

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sdk {

/// Whether what the services platform needs on this device is there.
enum class DependencyStatus : std::uint8_t {
    Available,
    /// The engine context has no HTTP client to reach the services with.
    UnavailableMissing,
};

/// "Available" or "UnavailableMissing".
std::string_view DependencyStatusName(DependencyStatus status);

/// The result of a dependency check, polled from the main thread.
struct DependencyCheck {
    bool done = false;
    DependencyStatus status = DependencyStatus::UnavailableMissing;
};

/// The platform's handle of the application its services belong to.
struct ServicesApp {
    std::string name;
};

/// The services platform: checks what it needs before any of its services starts.
class ServicesPlatform {
public:
    /// Checks the platform's dependencies in the current engine context; done by the caller's next poll.
    static std::shared_ptr<DependencyCheck> CheckAndFixDependenciesAsync();
    /// The default application, named "[DEFAULT]".
    static ServicesApp DefaultInstance();
};

} // namespace sdk

#include "sdk/services/ServicesPlatform.h"

#include "engine/net/HttpModule.h"

namespace sdk {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    }
    return "UnavailableMissing";
}

std::shared_ptr<DependencyCheck> ServicesPlatform::CheckAndFixDependenciesAsync() {
    auto check = std::make_shared<DependencyCheck>();
    // Everything the platform's services do goes over HTTP; without a client nothing of it can work.
    check->status =
        engine::Http::Available() ? DependencyStatus::Available : DependencyStatus::UnavailableMissing;
    check->done = true;
    return check;
}

ServicesApp ServicesPlatform::DefaultInstance() {
    return ServicesApp{.name = "[DEFAULT]"};
}

} // namespace sdk

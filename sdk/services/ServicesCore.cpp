/*
 * Names task states and checks whether the services can be used. Initialize contacts nothing: it
 * tests the environment name and the configured base URL, and returns a task that is already
 * settled.
 */
#include "sdk/services/ServicesCore.h"

#include "sdk/services/ServicesConfig.h"

namespace sdk {

std::string_view TaskStatusName(TaskStatus status) {
    switch (status) {
    case TaskStatus::Running:
        return "Running";
    case TaskStatus::RanToCompletion:
        return "RanToCompletion";
    case TaskStatus::Faulted:
        return "Faulted";
    case TaskStatus::Canceled:
        return "Canceled";
    }
    return "Running";
}

std::shared_ptr<ServicesTask> ServicesCore::Initialize(const InitializationOptions& options) {
    auto task = std::make_shared<ServicesTask>();
    // The environment is tested first, so with both the name and the URL missing the error speaks
    // of the environment.
    if (options.environmentName.empty()) {
        task->status = TaskStatus::Faulted;
        task->error = "No environment given";
    } else if (!ServicesConfig::BaseUrl()) {
        task->status = TaskStatus::Faulted;
        task->error = ServicesConfig::IsOff() ? "The services are off" : "No services URL is configured";
    } else {
        task->status = TaskStatus::RanToCompletion;
    }
    return task;
}

} // namespace sdk

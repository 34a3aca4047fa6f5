#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sdk {

/// The final or current state of an asynchronous service operation.
enum class TaskStatus : std::uint8_t { Running, RanToCompletion, Faulted, Canceled };

/// "Running", "RanToCompletion", "Faulted" or "Canceled".
std::string_view TaskStatusName(TaskStatus status);

/// An operation of a service client, polled from the main thread.
struct ServicesTask {
    TaskStatus status = TaskStatus::Running;
    /// Why it faulted; empty otherwise.
    std::string error;

    bool IsCompleted() const { return status != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return status == TaskStatus::RanToCompletion; }
};

/// The online-services core every other service client rests on. It runs in one named environment
/// ("production", "sandbox") and needs a services base URL (ServicesConfig); without one it faults.
class ServicesCore {
public:
    struct InitializationOptions {
        std::string environmentName;
    };

    /// Starts the core; the task has completed by the time the caller polls it in a later frame.
    static std::shared_ptr<ServicesTask> Initialize(const InitializationOptions& options);
};

} // namespace sdk

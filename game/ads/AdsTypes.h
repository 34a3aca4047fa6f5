#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::AdsIntegration {

enum class AdType : int32_t { Interstitial = 0, Rewarded = 1 };
enum class AdResult : int32_t { Success = 0, Fail = 1 };

/// "Interstitial", "Rewarded" (the digits of any other value).
std::string AdTypeName(AdType type);
/// "Success", "Fail" (the digits of any other value).
std::string AdResultName(AdResult result);

/// One request for an ad: its type and the place in the game that asks.
struct AdRequest {
    AdType adType = AdType::Interstitial;
    std::string placement{};
};

/// A caller's callback: the one result of its request.
using AdResultDelegate = std::function<void(AdResult result)>;
/// A provider's report that an ad of a type has finished.
using IntegrationAdResultDelegate = std::function<void(AdType adType, AdResult adResult)>;
/// The manager's broadcast after a result has been delivered.
using AdResultConfirmedDelegate = std::function<void(const AdRequest& request, AdResult result)>;

/// An event that may be raised from any thread (an SDK's callbacks). Handlers run on the raiser's
/// thread, in subscription order, one raise at a time; Unsubscribe returns only once no raise is running
/// the handler, so a component that unsubscribes when destroyed is never called afterwards. Handlers
/// must not subscribe or unsubscribe from inside a raise.
template <class... Args> class SharedEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Subscribe(Handler handler) {
        const std::lock_guard lock(mutex_);
        handlers_.emplace_back(nextId_, std::move(handler));
        return nextId_++;
    }
    void Unsubscribe(Id id) {
        const std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }
    void Invoke(Args... args) {
        const std::lock_guard lock(mutex_);
        for (const auto& entry : handlers_) {
            entry.second(args...);
        }
    }
    size_t Count() const {
        const std::lock_guard lock(mutex_);
        return handlers_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Id, Handler>> handlers_;
    Id nextId_ = 1;
};

using AdFinishedEvent = SharedEvent<AdType, AdResult>;

/// What the ads manager forwards to: a provider component on its own scene object.
class IAdsIntegrationProvider {
public:
    virtual ~IAdsIntegrationProvider() = default;
    /// Adds a handler to the provider's `AdFinishedEvent_ThreadUnsafe`, which it raises once after each
    /// ShowAd (inside the call or later, possibly on another thread).
    virtual AdFinishedEvent::Id AddAdFinishedHandler(IntegrationAdResultDelegate handler) = 0;
    /// Removes a handler added above; returns once it cannot run any more.
    virtual void RemoveAdFinishedHandler(AdFinishedEvent::Id id) = 0;
    virtual void ShowAd(const AdRequest& request) = 0;
    virtual void SetBanner(bool active) = 0;
};

/// Writes every line of the advertising code with its "AdsIntegration | " prefix.
struct AdsLogger {
    static void Log(std::string_view message);
};

} // namespace game::AdsIntegration

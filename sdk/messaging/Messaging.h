#pragma once

#include "engine/events/Event.h"
#include "sdk/delivery/QueuedSdk.h"
#include "sdk/services/ServicesCore.h"

#include <memory>
#include <optional>
#include <string>

namespace sdk {

/// A registration token handed to the game. The value is a credential of this installation: it is never
/// logged or stored.
struct TokenReceivedEventArgs {
    std::string token;
};

/// A pushed message and who sent it.
struct MessageReceivedEventArgs {
    std::string from;
    std::string text;
};

/// The asynchronous token request; `token` is set once it ran to completion.
struct TokenTask : ServicesTask {
    std::string token;
};

/// The push-messaging service's stand-in ("messaging"). The token comes from the services
/// (`POST /messaging/token` with this installation's id, kept in `<data folder>/sdk/installation_id`); once
/// there is one, the services are asked for pushed messages every ServicesConfig::PollSeconds() of real
/// time (the steady clock: headless, a poll each simulated frame or two would be most of the services'
/// traffic) while the network is reachable, and each raises MessageReceived. Records {"name":
/// "token_registered"} and
/// {"name": "notification_receive", "sender": from}, never the token.
class Messaging : public QueuedSdk {
public:
    /// Raised when a registration token first arrives.
    engine::Event<const TokenReceivedEventArgs&> TokenReceived;
    /// Raised for each pushed message, oldest first.
    engine::Event<const MessageReceivedEventArgs&> MessageReceived;

    Messaging();

    static Messaging& Get();

    /// Asks the services for this installation's token; completes in a later frame (faulted, with the
    /// reason, when the services cannot be reached or answer nonsense).
    std::shared_ptr<TokenTask> GetTokenAsync();
    /// Whether a token has arrived (its value stays inside).
    bool HasToken() const { return !token_.empty(); }
    /// The installation's id: not a secret, it only names this installation to the services.
    const std::string& installationId() const { return installationId_; }

    void PreFrame() override;

private:
    void OnToken(const std::string& token);
    void Poll(double steadyNow);

    std::string installationId_;
    std::string token_;
    bool polling_ = false;
    /// On the steady clock; nothing before the first poll.
    std::optional<double> nextPoll_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sdk

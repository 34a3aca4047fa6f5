/*
 * Obtains a registration token over HTTP, then polls with it for messages and turns each one into
 * a queued record and an event. A token request must succeed before PreFrame polls, because
 * polling is held back while token_ is empty. The HTTP callbacks capture `this` together with a
 * weak_ptr to alive_, and use the module's members only while that pointer has not expired.
 */
#include "sdk/messaging/Messaging.h"

#include "engine/files/DataFolder.h"
#include "engine/files/FileSystem.h"
#include "engine/log/Log.h"
#include "engine/net/HttpModule.h"
#include "engine/serialize/JsonText.h"
#include "sdk/services/ServicesConfig.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace sdk {

using nlohmann::ordered_json;

namespace {

constexpr std::size_t ID_LENGTH = 32;

// Accepts exactly 32 lowercase hex digits; an empty, shortened or uppercase id fails and is
// replaced by the caller.
bool IsId(const std::string& text) {
    return text.size() == ID_LENGTH && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

/// This installation's id from the data folder, made and kept there the first time.
std::string LoadInstallationId() {
    const std::string& folder = engine::Engine::Current().dataFolder();
    if (folder.empty()) {
        return NewRecordId();
    }
    const std::string path = engine::JoinPath(folder, "sdk/installation_id");
    // Stays empty when the file is missing, which fails IsId just as damaged content does, so both
    // cases go on to make a new id.
    std::string id;
    if (std::ifstream in(path); in) {
        std::getline(in, id);
    }
    if (IsId(id)) {
        return id;
    }
    id = NewRecordId();
    // The error_code overload reports a failure instead of throwing; if the write below throws as
    // well, the new id is still returned and used.
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
    try {
        engine::Engine::Current().files().WriteAllText(path, id + "\n");
    } catch (const std::exception& e) {
        engine::Log::Warning("Messaging | the installation id is kept for this run only: {}", e.what());
    }
    return id;
}

} // namespace

Messaging::Messaging() : QueuedSdk("messaging"), installationId_(LoadInstallationId()) {
    EnableDelivery();
}

Messaging& Messaging::Get() {
    return engine::Engine::Current().GetOrAddModule<Messaging>();
}

std::shared_ptr<TokenTask> Messaging::GetTokenAsync() {
    auto task = std::make_shared<TokenTask>();
    const auto base = ServicesConfig::BaseUrl();
    if (!base) {
        // Here the task is returned already Faulted and no request is sent, so a caller must check
        // the status at once and not only wait for a change.
        task->status = TaskStatus::Faulted;
        task->error = "The messaging service cannot be reached";
        return task;
    }
    engine::HttpRequest request{.method = engine::HttpMethod::Post,
                                .url = JoinUrl(*base, "messaging/token"),
                                .headers = {{"Content-Type", "application/json"}},
                                .body =
                                    engine::DumpJsonText(ordered_json{{"installationId", installationId_}}),
                                .timeoutSeconds = 10};
    // The callback owns a share of task and can finish it even after this module is gone; alive
    // guards only the call into the module.
    std::weak_ptr<bool> alive = alive_;
    engine::Http::Send(std::move(request), [this, alive, task](const engine::HttpResponse& response) {
        if (!response.success) {
            task->error = response.error;
            task->status = TaskStatus::Faulted;
            return;
        }
        try {
            const ordered_json answer = engine::ParseJsonText(response.body);
            // An answer that is not an object is mapped to end(), so it ends in the same error as
            // a missing token. An empty string is refused too, because an empty token_ means that
            // none has arrived.
            const auto token = answer.is_object() ? answer.find("token") : answer.end();
            if (token == answer.end() || !token->is_string() || token->get<std::string>().empty()) {
                throw std::runtime_error("the answer holds no token");
            }
            task->token = token->get<std::string>();
        } catch (const std::exception& e) {
            task->error = e.what();
            task->status = TaskStatus::Faulted;
            return;
        }
        // Set after the token, so a completed task has its value, and before OnToken, so
        // TokenReceived handlers already see the task finished.
        task->status = TaskStatus::RanToCompletion;
        if (!alive.expired()) {
            OnToken(task->token);
        }
    });
    return task;
}

// A later token replaces the stored one without a record or an event; both happen only if token_
// was empty before. The assignment comes first, so a handler already finds HasToken() true.
void Messaging::OnToken(const std::string& token) {
    const bool first = token_.empty();
    token_ = token;
    if (first) {
        Record(ordered_json{{"name", "token_registered"}});
        TokenReceived.Invoke(TokenReceivedEventArgs{token});
    }
}

void Messaging::PreFrame() {
    // Flushing comes before the early return, so queued records are still delivered while there is
    // no token or a poll is under way.
    QueuedSdk::PreFrame();
    if (token_.empty() || polling_ || !NetworkStatus::IsReachable()) {
        return;
    }
    // A pushed message comes from outside the game, at a moment of real time, so asking on the steady
    // clock changes nothing the game could rely on.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!nextPoll_ || now >= *nextPoll_) {
        Poll(now);
    }
}

void Messaging::Poll(double steadyNow) {
    // Without a services base, polling_ and nextPoll_ stay unchanged, so the next frame tries
    // again.
    const auto base = ServicesConfig::BaseUrl();
    if (!base) {
        return;
    }
    // Blocks a second request until the callback clears it. The interval counts from the send, not
    // the answer: sent at 100 with a PollSeconds() of 5, the next poll is due at 105, but an
    // answer arriving at 108 holds it back until the frame after that.
    polling_ = true;
    nextPoll_ = steadyNow + ServicesConfig::PollSeconds();
    engine::HttpRequest request{.method = engine::HttpMethod::Get,
                                .url = JoinUrl(*base, "messaging/messages?token=" + token_),
                                .headers = {},
                                .body = {},
                                .timeoutSeconds = 10};
    std::weak_ptr<bool> alive = alive_;
    engine::Http::Send(std::move(request), [this, alive](const engine::HttpResponse& response) {
        if (alive.expired()) {
            return;
        }
        // Cleared before the answer is examined; otherwise a failed or unreadable answer would
        // stop polling for good.
        polling_ = false;
        if (!response.success) {
            return; // the next poll asks again
        }
        // Messages are collected first and raised after the try block, so an exception from an
        // event handler is not logged as an unreadable answer.
        std::vector<MessageReceivedEventArgs> messages;
        try {
            const ordered_json answer = engine::ParseJsonText(response.body);
            const auto list = answer.is_object() ? answer.find("messages") : answer.end();
            if (list == answer.end() || !list->is_array()) {
                throw std::runtime_error("no message list");
            }
            for (const ordered_json& message : *list) {
                // find() on a JSON value that is not an object gives end(), so the lookups can
                // come before the is_object() check. An entry with a missing or non-string field
                // is skipped and the rest are kept.
                const auto from = message.find("sender");
                const auto text = message.find("text");
                if (message.is_object() && from != message.end() && from->is_string() &&
                    text != message.end() && text->is_string()) {
                    messages.push_back({from->get<std::string>(), text->get<std::string>()});
                }
            }
        } catch (const std::exception& e) {
            engine::Log::Warning("Messaging | an unreadable answer from the messaging service: {}", e.what());
            return;
        }
        for (const MessageReceivedEventArgs& message : messages) {
            Record(ordered_json{{"name", "notification_receive"}, {"sender", message.from}});
            MessageReceived.Invoke(message);
        }
    });
}

} // namespace sdk

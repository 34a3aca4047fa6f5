/*
 * Holds one process-wide record of the services mode, base URL and two timings, and offers helpers
 * that parse and join URLs. Each setter and getter locks the record's mutex for its whole body,
 * and getters return copies, so they can be called from different threads. A base URL is handed
 * out only in Url mode.
 */
#include "sdk/services/ServicesConfig.h"

#include <algorithm>
#include <mutex>

namespace sdk {

namespace {

struct State {
    std::mutex mutex;
    ServicesConfig::Mode mode = ServicesConfig::Mode::Public;
    std::string baseUrl;
    double sendGap = ServicesConfig::DEFAULT_SEND_GAP;
    double pollSeconds = ServicesConfig::DEFAULT_POLL_SECONDS;
};

State& Shared() {
    // A local static is built on first use, and C++ makes that thread-safe, so callers need no
    // set-up step.
    static State state;
    return state;
}

std::string WithoutTrailingSlashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

void ServicesConfig::UseUrl(std::string baseUrl) {
    State& state = Shared();
    // Mode and URL change under one lock, so BaseUrl cannot see the new mode with the old URL.
    const std::lock_guard lock(state.mutex);
    state.mode = Mode::Url;
    state.baseUrl = WithoutTrailingSlashes(baseUrl);
}

void ServicesConfig::TurnOff() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    state.mode = Mode::Off;
    state.baseUrl.clear();
}

void ServicesConfig::Reset() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    state.mode = Mode::Public;
    state.baseUrl.clear();
    state.sendGap = DEFAULT_SEND_GAP;
    state.pollSeconds = DEFAULT_POLL_SECONDS;
}

void ServicesConfig::SetSendGap(double seconds) {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    // Negative seconds become 0, and so does NaN, because std::max keeps its first argument when
    // the comparison is false.
    state.sendGap = std::max(0.0, seconds);
}

double ServicesConfig::SendGap() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    return state.sendGap;
}

void ServicesConfig::SetPollSeconds(double seconds) {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    state.pollSeconds = std::max(0.0, seconds);
}

double ServicesConfig::PollSeconds() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    return state.pollSeconds;
}

ServicesConfig::Mode ServicesConfig::mode() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    return state.mode;
}

std::optional<std::string> ServicesConfig::BaseUrl() {
    State& state = Shared();
    const std::lock_guard lock(state.mutex);
    if (state.mode != Mode::Url) {
        return std::nullopt;
    }
    return state.baseUrl;
}

std::optional<ServicesSelection> ParseServicesSelection(std::string_view text) {
    if (text == "embedded") {
        return ServicesSelection{.kind = ServicesSelection::Kind::Embedded, .url = {}};
    }
    if (text == "off") {
        return ServicesSelection{.kind = ServicesSelection::Kind::Off, .url = {}};
    }
    for (std::string_view scheme : {"http://", "https://"}) {
        if (text.substr(0, scheme.size()) == scheme && text.size() > scheme.size()) {
            std::string url = WithoutTrailingSlashes(text);
            if (url.size() > scheme.size()) {
                return ServicesSelection{.kind = ServicesSelection::Kind::Url, .url = std::move(url)};
            }
        }
    }
    return std::nullopt;
}

std::string JoinUrl(std::string_view base, std::string_view path) {
    std::string out = WithoutTrailingSlashes(base);
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    out += '/';
    out += path;
    return out;
}

} // namespace sdk

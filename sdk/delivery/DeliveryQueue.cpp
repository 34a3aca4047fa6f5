#include "sdk/delivery/DeliveryQueue.h"

#include "engine/log/Log.h"
#include "engine/net/HttpModule.h"
#include "engine/serialize/JsonText.h"
#include "sdk/services/ServicesConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>

namespace sdk {

using nlohmann::ordered_json;

namespace {

/// Past this many bytes of acknowledged lines the file is rewritten with what is still pending.
constexpr std::size_t COMPACT_BYTES = std::size_t{256} << 10;
/// Sequence numbers run from 1 and never come near this in a queue's life; a line with a number outside
/// is damage (counting on from one near the top of the range would overflow).
constexpr std::int64_t MAX_SEQ = std::int64_t{1} << 53;

/// The integer of a seq or ack member when it lies in [1, MAX_SEQ].
std::optional<std::int64_t> SeqOf(const ordered_json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number >= 1 && number <= static_cast<std::uint64_t>(MAX_SEQ)
                   ? std::optional<std::int64_t>(static_cast<std::int64_t>(number))
                   : std::nullopt;
    }
    const auto number = value.get<std::int64_t>();
    return number >= 1 && number <= MAX_SEQ ? std::optional<std::int64_t>(number) : std::nullopt;
}

bool WriteAll(int fd, std::string_view text, std::string& error) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::strerror(errno);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool AppendToFile(const std::string& path, std::string_view text, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool ok = WriteAll(fd, text, error);
    ::close(fd);
    return ok;
}

/// Replaces the file with text: a temporary beside it, then a rename, so a crash leaves one or the other.
bool ReplaceFile(const std::string& path, std::string_view text, std::string& error) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, text, error);
    if (ok && ::fsync(fd) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    ::close(fd);
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Entry {
    std::int64_t seq = 0;
    ordered_json record;
};

std::string RecordLine(const Entry& entry) {
    return engine::DumpJsonText(ordered_json{{"seq", entry.seq}, {"record", entry.record}}) + '\n';
}

} // namespace

std::string NewRecordId() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return fmt::format("{:016x}{:016x}", generator(), generator());
}

struct DeliveryQueue::State {
    DeliveryQueueSettings settings;
    mutable std::mutex mutex;
    std::deque<Entry> pending; // the first `inFlight` are the batch under way
    std::size_t inFlight = 0;
    std::int64_t nextSeq = 1;
    std::size_t fileBytes = 0;
    double nextAttempt = 0;
    /// On the gap's clock; nothing before the first send, so the first batch goes at once.
    std::optional<double> lastSend;
    bool warned = false;
    bool persistent = false;

    void Load();
    /// Rewrites the file with the pending records only; caller holds the lock.
    void Compact();
    /// Appends text to the file; a failure is a warning, once, and the record stays in memory.
    void Append(const std::string& text);
    void Acknowledge(std::size_t count);
};

void DeliveryQueue::State::Load() {
    const std::string& path = settings.file;
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
    if (code) {
        engine::Log::Warning("{} | its queue stays in memory: the folder of {} is unavailable: {}",
                             settings.sdkName, path, code.message());
        return;
    }
    persistent = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return; // nothing queued yet
    }
    std::string text(settings.maxFileBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const bool oversized = in.gcount() == static_cast<std::streamsize>(settings.maxFileBytes) &&
                           in.peek() != std::char_traits<char>::eof();

    std::vector<Entry> records;
    std::int64_t acknowledged = 0;
    std::size_t damaged = 0;
    bool torn = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            torn = true; // the last line never got its end: cut off mid-write
            break;
        }
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        try {
            const ordered_json value = engine::ParseJsonText(line);
            const auto seq = value.is_object() ? value.find("seq") : value.end();
            const auto record = value.is_object() ? value.find("record") : value.end();
            const auto ack = value.is_object() ? value.find("ack") : value.end();
            std::optional<std::int64_t> number;
            if (seq != value.end() && (number = SeqOf(*seq)) && record != value.end() &&
                record->is_object()) {
                records.push_back({*number, *record});
            } else if (ack != value.end() && (number = SeqOf(*ack))) {
                acknowledged = std::max(acknowledged, *number);
            } else {
                ++damaged;
            }
        } catch (const std::exception&) {
            ++damaged;
        }
    }
    std::int64_t highest = acknowledged;
    for (Entry& entry : records) {
        highest = std::max(highest, entry.seq);
        if (entry.seq > acknowledged) {
            pending.push_back(std::move(entry));
        }
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
    nextSeq = highest + 1;
    fileBytes = text.size();
    // A file from a run with a larger bound (or a hand-made one) holds no more than Push would keep.
    std::size_t dropped = 0;
    if (pending.size() > settings.maxPending) {
        dropped = pending.size() - settings.maxPending;
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(dropped));
        engine::Log::Warning("{} | its queue file {} holds more than {} records to send; the oldest {} are "
                             "dropped",
                             settings.sdkName, path, settings.maxPending, dropped);
    }
    if (damaged > 0 || torn || oversized) {
        engine::Log::Error(
            "{} | its queue file {} is damaged: dropped {} unreadable line(s){}{}; {} record(s) "
            "kept to send",
            settings.sdkName, path, damaged, torn ? " and a torn last line" : "",
            oversized ? fmt::format(" and everything past {} bytes", settings.maxFileBytes) : std::string(),
            pending.size());
    }
    if (damaged > 0 || torn || oversized || dropped > 0 || records.size() != pending.size()) {
        Compact();
    }
}

void DeliveryQueue::State::Compact() {
    if (!persistent) {
        return;
    }
    std::string text;
    for (const Entry& entry : pending) {
        text += RecordLine(entry);
    }
    std::string error;
    if (!ReplaceFile(settings.file, text, error)) {
        engine::Log::Warning("{} | could not rewrite its queue file {}: {}", settings.sdkName, settings.file,
                             error);
        return;
    }
    fileBytes = text.size();
}

void DeliveryQueue::State::Append(const std::string& text) {
    if (!persistent) {
        return;
    }
    std::string error;
    if (!AppendToFile(settings.file, text, error)) {
        if (!std::exchange(warned, true)) {
            engine::Log::Warning("{} | could not write its queue file {}: {}", settings.sdkName,
                                 settings.file, error);
        }
        return;
    }
    fileBytes += text.size();
}

void DeliveryQueue::State::Acknowledge(std::size_t count) {
    if (count == 0) {
        return;
    }
    const std::int64_t upTo = pending[count - 1].seq;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
    Append(engine::DumpJsonText(ordered_json{{"ack", upTo}}) + '\n');
    if (fileBytes > COMPACT_BYTES) {
        Compact();
    }
}

DeliveryQueue::DeliveryQueue(DeliveryQueueSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
    if (!state_->settings.sendGap) {
        state_->settings.sendGap = ServicesConfig::SendGap();
    }
    if (!state_->settings.clock) {
        state_->settings.clock = SteadySeconds;
    }
    if (!state_->settings.file.empty()) {
        state_->Load();
    }
}

DeliveryQueue::~DeliveryQueue() = default;

const DeliveryQueueSettings& DeliveryQueue::settings() const {
    return state_->settings;
}

void DeliveryQueue::Push(ordered_json record) {
    if (!record.contains("id")) {
        record["id"] = NewRecordId();
    }
    record["time"] = WallSeconds();
    State& state = *state_;
    const std::lock_guard lock(state.mutex);
    Entry entry{state.nextSeq++, std::move(record)};
    state.Append(RecordLine(entry));
    state.pending.push_back(std::move(entry));
    // The oldest waiting record goes, never one of the batch under way (its answer removes it).
    if (state.pending.size() > state.settings.maxPending && state.inFlight == 0) {
        if (!std::exchange(state.warned, true)) {
            engine::Log::Warning("{} | more than {} records wait to be sent; the oldest are dropped",
                                 state.settings.sdkName, state.settings.maxPending);
        }
        state.Acknowledge(1);
    }
}

std::vector<ordered_json> DeliveryQueue::Pending() const {
    const std::lock_guard lock(state_->mutex);
    std::vector<ordered_json> out;
    for (const Entry& entry : state_->pending) {
        out.push_back(entry.record);
    }
    return out;
}

std::size_t DeliveryQueue::PendingCount() const {
    const std::lock_guard lock(state_->mutex);
    return state_->pending.size();
}

void DeliveryQueue::Flush(double realNow, bool networkReachable) {
    State& state = *state_;
    if (!networkReachable) {
        return;
    }
    const auto base = ServicesConfig::BaseUrl();
    ordered_json records = ordered_json::array();
    std::size_t count = 0;
    {
        const std::lock_guard lock(state.mutex);
        if (!base || state.inFlight > 0 || state.pending.empty() || realNow < state.nextAttempt) {
            return;
        }
        // Records gather until a batch is full or the gap since the last send is over: one request for
        // what a second brings, rather than one for nearly every record.
        const double now = state.settings.clock();
        if (state.pending.size() < state.settings.batchSize && state.lastSend &&
            now < *state.lastSend + *state.settings.sendGap) {
            return;
        }
        state.lastSend = now;
        count = std::min(state.pending.size(), state.settings.batchSize);
        state.inFlight = count;
        for (std::size_t i = 0; i < count; ++i) {
            records.push_back(state.pending[i].record);
        }
    }
    ordered_json body = ordered_json::object();
    if (state.settings.tagWithSdk) {
        body["sdk"] = state.settings.sdkName;
    }
    body[state.settings.listName] = std::move(records);
    engine::HttpRequest request{.method = engine::HttpMethod::Post,
                                .url = JoinUrl(*base, state.settings.endpoint),
                                .headers = {{"Content-Type", "application/json"}},
                                .body = engine::DumpJsonText(body),
                                .timeoutSeconds = 10};
    std::weak_ptr<State> weak = state_;
    engine::Http::Send(std::move(request), [weak, realNow, count](const engine::HttpResponse& response) {
        const auto alive = weak.lock();
        if (!alive) {
            return;
        }
        // Only an answer that says how many it stored acknowledges anything; a refusal, a broken or a
        // half-read answer leaves the whole batch to be sent again (the services skip what they hold).
        std::size_t accepted = 0;
        std::string why = response.error;
        if (response.success) {
            try {
                const ordered_json answer = engine::ParseJsonText(response.body);
                const auto found = answer.is_object() ? answer.find("accepted") : answer.end();
                if (found != answer.end() && found->is_number_unsigned()) {
                    accepted = std::min<std::size_t>(found->get<std::size_t>(), count);
                } else {
                    why = "the answer does not say what was accepted";
                }
            } catch (const std::exception& e) {
                why = std::string("unreadable answer: ") + e.what();
            }
        }
        bool warn = false;
        std::size_t kept = 0;
        {
            const std::lock_guard lock(alive->mutex);
            alive->inFlight = 0;
            alive->Acknowledge(accepted);
            if (accepted == 0) {
                alive->nextAttempt = realNow + alive->settings.retrySeconds;
                warn = !std::exchange(alive->warned, true);
            } else {
                alive->warned = false;
            }
            kept = alive->pending.size();
        }
        if (warn) {
            // A warning, once per failing streak: an error line would itself become a crash report.
            engine::Log::Warning("{} | {} record(s) are kept until the services take them: {}",
                                 alive->settings.sdkName, kept, why);
        }
    });
}

} // namespace sdk

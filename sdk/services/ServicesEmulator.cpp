/*
 * Runs a loopback HTTP server that stores event and crash batches as JSON lines, serves a
 * configuration file and holds message queues in memory. Start prepares the two files, loads the
 * ids already stored and registers the routes before it binds the port and starts the listening
 * thread. A posted batch goes through StoreBatch, which checks all of it, leaves out records with
 * known ids and appends the rest; the GET handlers read the file again and filter it. storeMutex
 * covers the remembered ids together with the append, and messagingMutex covers both messaging
 * maps. Tokens and queued messages end with the emulator, while stored lines outlast it.
 */
#include "sdk/services/ServicesEmulator.h"

#include "engine/log/Log.h"
#include "engine/serialize/JsonText.h"

#include <httplib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <unordered_set>

namespace sdk {

using nlohmann::ordered_json;

namespace {

constexpr const char* JSON_TYPE = "application/json";
// Past this the oldest message of the queue is dropped, so a client that stops polling cannot grow
// it without end.
constexpr std::size_t MAX_MESSAGES_PER_TOKEN = 100;
constexpr std::size_t MAX_ID_LENGTH = 128;
// Requests one connection serves before the emulator closes it.
constexpr std::size_t KEEP_ALIVE_REQUESTS = 1000;
// Bounds both messaging maps, since each new installation adds one token and one queue. At the
// limit a known installation still gets its token.
constexpr std::size_t MAX_TOKENS = 10000;

void Answer(httplib::Response& response, int status, const ordered_json& body) {
    response.status = status;
    response.set_content(engine::DumpJsonText(body), JSON_TYPE);
}

void Fail(httplib::Response& response, int status, std::string_view why) {
    Answer(response, status, ordered_json{{"error", why}});
}

/// The request body as a JSON object, or an answered 400 and nothing.
std::optional<ordered_json> ReadObject(const httplib::Request& request, httplib::Response& response) {
    // Parse errors arrive as exceptions, and their text becomes the "error" of the 400. Callers
    // just return on nullopt, because the response is already filled in.
    try {
        ordered_json body = engine::ParseJsonText(request.body);
        if (!body.is_object()) {
            Fail(response, 400, "The body must be a JSON object");
            return std::nullopt;
        }
        return body;
    } catch (const std::exception& e) {
        Fail(response, 400, e.what());
        return std::nullopt;
    }
}

/// A non-empty string member of at most maxLength bytes, or nothing.
std::optional<std::string> StringMember(const ordered_json& object, const char* name,
                                        std::size_t maxLength = MAX_ID_LENGTH) {
    const auto found = object.find(name);
    // The type is checked before get, which would throw on a number or an object. Callers see a
    // wrong type as a missing member.
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    std::string value = found->get<std::string>();
    // size() counts bytes, so a text in UTF-8 may reach the limit with fewer characters.
    if (value.empty() || value.size() > maxLength) {
        return std::nullopt;
    }
    return value;
}

/// The ?limit= parameter: absent is "all"; anything but a whole number from 0 up is refused.
bool ReadLimit(const httplib::Request& request, std::optional<std::size_t>& limit) {
    // limit keeps its nullopt here, which Select takes as no limit.
    if (!request.has_param("limit")) {
        return true;
    }
    const std::string text = request.get_param_value("limit");
    std::size_t value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit, so "12abc" yields 12 with end
    // short of the text's end and is refused. "-1" fails because the target is unsigned, and a
    // number too large for size_t sets an error code.
    if (code != std::errc() || end != text.data() + text.size() || text.empty()) {
        return false;
    }
    limit = value;
    return true;
}

// Joins two 64-bit draws, each padded to 16 hex digits, so a token is 32 characters long and fits
// MAX_ID_LENGTH when it comes back in a push.
std::string NewToken() {
    static std::mutex mutex;
    static std::random_device device;
    static std::mt19937_64 generator(device());
    // The generator is one for the whole process and each draw changes its state, so concurrent
    // callers must take turns.
    const std::lock_guard lock(mutex);
    return fmt::format("{:016x}{:016x}", generator(), generator());
}

/// Keeps only the first four characters of a token, for log lines.
std::string Masked(std::string_view token) {
    return std::string(token.substr(0, 4)) + "...";
}

} // namespace

// --- JSON-lines files ---

namespace {

/// One append-only file of JSON lines. Each line goes out in one write(2) of an O_APPEND descriptor, so
/// lines from concurrent requests never interleave; a crash can at worst tear the last line, which
/// ReadLines skips.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::string path) : path_(std::move(path)) {}

    /// Ends a line torn by an earlier crash, so the next append starts a line of its own.
    void Repair() {
        // Opening at the end makes tellg the file size; a missing or empty file has no torn line
        // to end.
        std::ifstream in(path_, std::ios::binary | std::ios::ate);
        if (!in || in.tellg() <= 0) {
            return;
        }
        in.seekg(-1, std::ios::end);
        char last = 0;
        in.get(last);
        in.close();
        std::string error;
        // A tail such as {"id":"a becomes a line of its own that fails to parse and is skipped by
        // ReadLines. If just the newline was lost, the record becomes readable again.
        if (last != '\n' && !AppendText("\n", error)) {
            engine::Log::Warning("Services emulator could not repair {}: {}", path_, error);
        }
    }

    /// Appends each value as one line; false with the OS reason when the disk refuses.
    bool Append(const std::vector<ordered_json>& values, std::string& error) {
        // The whole batch is joined first, so it goes to the file as one text. An empty batch
        // still opens, and if need be creates, the file but writes nothing.
        std::string text;
        for (const auto& value : values) {
            text += engine::DumpJsonText(value);
            text += '\n';
        }
        return AppendText(text, error);
    }

    /// Every complete line that parses as a JSON object, oldest first.
    std::vector<ordered_json> ReadLines() const;

private:
    bool AppendText(const std::string& text, std::string& error) {
        // write may take just part of the text and need another round; the lock keeps an append
        // from another thread, or a read by ReadLines, from landing between the pieces.
        const std::lock_guard lock(mutex_);
        // The file is opened anew for each append, so one deleted meanwhile is created again.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        const char* data = text.data();
        std::size_t left = text.size();
        bool ok = true;
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0) {
                // A signal came before any byte was written, so data and left still hold and the
                // same call is repeated.
                if (errno == EINTR) {
                    continue;
                }
                error = std::strerror(errno);
                ok = false;
                break;
            }
            // Moves past the bytes taken: if 60 of 100 were written, the next round sends the
            // remaining 40.
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::close(fd);
        return ok;
    }

    std::string path_;
    // Mutable so that ReadLines can lock it while staying const.
    mutable std::mutex mutex_;
};

std::vector<ordered_json> JsonLinesFile::ReadLines() const {
    std::string text;
    {
        // The lock is held just while the file is copied into memory; parsing, the longer part,
        // runs on the copy and does not hold up appends.
        const std::lock_guard lock(mutex_);
        std::ifstream in(path_, std::ios::binary);
        // A file that does not exist yet reads as no lines, as before the first batch.
        if (!in) {
            return {};
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::vector<ordered_json> lines;
    std::size_t start = 0;
    // Text counts as a line once its newline is there. In {"a":1} followed by a newline and {"b",
    // the first end is 7 and start becomes 8; no further newline is found, so the tail is left
    // out.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        try {
            ordered_json line = engine::ParseJsonText(std::string_view(text).substr(start, end - start));
            if (line.is_object()) {
                lines.push_back(std::move(line));
            }
        } catch (const std::exception&) {
            // A torn or foreign line: skipped, the rest stays readable.
        }
        start = end + 1;
    }
    return lines;
}

/// The stored lines whose string members equal every given filter, the last `limit` of them.
std::string Select(const std::vector<ordered_json>& lines,
                   const std::vector<std::pair<const char*, std::string>>& filters,
                   std::optional<std::size_t> limit) {
    // Points into lines instead of copying the records, so lines must stay unchanged until the
    // output is built.
    std::vector<const ordered_json*> matches;
    for (const auto& line : lines) {
        bool keep = true;
        for (const auto& [member, wanted] : filters) {
            const auto found = line.find(member);
            // A member that is absent or not a string fails its filter. Without filters keep stays
            // true and every line matches.
            keep = keep && found != line.end() && found->is_string() && found->get<std::string>() == wanted;
        }
        if (keep) {
            matches.push_back(&line);
        }
    }
    // With 10 matches and a limit of 3 the output starts at index 7 and holds the newest three,
    // still oldest first. A limit of 0 starts at 10 and gives empty output; a limit of 10 or more
    // gives all ten.
    const std::size_t first = limit && *limit < matches.size() ? matches.size() - *limit : 0;
    std::string out;
    for (std::size_t i = first; i < matches.size(); ++i) {
        out += engine::DumpJsonText(*matches[i]);
        out += '\n';
    }
    return out;
}

} // namespace

// --- Server ---

namespace {

/// The ids of the records stored so far, the most recent `limit` of them.
class RememberedIds {
public:
    /// `limit` is the emulator config's, which is filled in after the store is made.
    explicit RememberedIds(const std::size_t& limit) : limit_(limit) {}
    bool Contains(const std::string& key) const { return ids_.count(key) > 0; }
    void Insert(std::string key) {
        // insert takes a copy, so key is still whole for order_ below. A key already known keeps
        // its place in the order and is not made younger.
        if (!ids_.insert(key).second) {
            return;
        }
        order_.push_back(std::move(key));
        // With a limit of 2, inserting a, b and c forgets a. With a limit of 0 the new key itself
        // is removed at once, so nothing is remembered.
        while (order_.size() > limit_) {
            ids_.erase(order_.front());
            order_.pop_front();
        }
    }

private:
    // A reference, so the config member it refers to must outlive this object and stay at the same
    // address.
    const std::size_t& limit_;
    // Both containers hold the same keys: the set answers Contains, the deque keeps the age order
    // for forgetting. Change them together.
    std::unordered_set<std::string> ids_;
    std::deque<std::string> order_;
};

} // namespace

// The state shared by the caller's thread and the server's request threads. Handlers hold a
// pointer to it, so it must outlive the listening thread.
struct ServicesEmulator::Impl {
    ServicesEmulatorConfig config;
    httplib::Server server;
    std::thread thread;
    // Atomic, as is probeDown, because one thread may set them while another reads them without a
    // lock.
    std::atomic<int> port{0};
    std::atomic<bool> probeDown{false};
    // Set by the first Start and not cleared by Stop or by a failure.
    bool started = false;
    // Both files are created in Start before the server listens; the handlers dereference them
    // without a null check.
    std::unique_ptr<JsonLinesFile> events;
    std::unique_ptr<JsonLinesFile> crashes;
    // The ids of the records stored so far, per file: a batch sent again (its answer lost to a crash of
    // the game) is acknowledged without being stored twice.
    std::mutex storeMutex;
    // These bind to the field inside config, so the value the constructor assigns later is the one
    // they use.
    RememberedIds storedEventIds{config.rememberedIds};
    RememberedIds storedCrashIds{config.rememberedIds};

    std::mutex messagingMutex;
    std::map<std::string, std::string> tokenByInstallation;
    // Each token handed out has an entry here, even with an empty queue, so a token without an
    // entry is unknown.
    std::map<std::string, std::deque<ordered_json>> messagesByToken;

    void Route();
    void StoreBatch(const httplib::Request& request, httplib::Response& response, JsonLinesFile& file,
                    RememberedIds& storedIds, const char* listName, bool withSdk);
};

namespace {

/// The key a stored record is known by: its SDK and "id"; empty for a record without an id.
std::string StoredKey(const ordered_json& line) {
    // Sdk "a" with id "7" gives "a/7", so the same id under another SDK is another record. Crash
    // lines are stored without an "sdk", which gives "/7". The slash keeps a record that has an id
    // from yielding the empty key that stands for no id.
    const auto id = line.find("id");
    if (id == line.end() || !id->is_string()) {
        return {};
    }
    const auto sdkName = line.find("sdk");
    return (sdkName != line.end() && sdkName->is_string() ? sdkName->get<std::string>() : std::string()) +
           '/' + id->get<std::string>();
}

/// The last line of every SDK and event name, with how many there are, as plain text for a designer
/// watching a session: "sdk  name  xcount  last: {...}".
std::string Summary(const std::vector<ordered_json>& lines) {
    struct Seen {
        std::size_t count = 0;
        const ordered_json* last = nullptr;
    };
    // The map's order sorts the summary by SDK, then by event name.
    std::map<std::pair<std::string, std::string>, Seen> seen;
    for (const auto& line : lines) {
        const auto sdkName = line.find("sdk");
        const auto name = line.find("name");
        if (sdkName == line.end() || !sdkName->is_string() || name == line.end() || !name->is_string()) {
            // Such a line gets no row but still counts in the total of the heading, so the row
            // counts can add up to less.
            continue;
        }
        Seen& entry = seen[{sdkName->get<std::string>(), name->get<std::string>()}];
        ++entry.count;
        entry.last = &line;
    }
    std::string out = fmt::format("{} events stored\n", lines.size());
    for (const auto& [key, entry] : seen) {
        // A copy, so that dropping the id from the display leaves the caller's line as it was.
        ordered_json shown = *entry.last;
        shown.erase("id");
        // The widths pad short names into columns; longer names are printed whole and push the
        // rest to the right.
        out += fmt::format("{:<17} {:<28} x{:<5} last: {}\n", key.first, key.second, entry.count,
                           engine::DumpJsonText(shown));
    }
    return out;
}

} // namespace

// Builds and checks all lines before it touches the file, so one bad item refuses the whole batch
// and nothing of it is stored.
void ServicesEmulator::Impl::StoreBatch(const httplib::Request& request, httplib::Response& response,
                                        JsonLinesFile& file, RememberedIds& storedIds, const char* listName,
                                        bool withSdk) {
    const auto body = ReadObject(request, response);
    if (!body) {
        return;
    }
    std::optional<std::string> sdkName;
    if (withSdk) {
        sdkName = StringMember(*body, "sdk");
        if (!sdkName) {
            Fail(response, 400, "\"sdk\" must be a non-empty string");
            return;
        }
    }
    const auto list = body->find(listName);
    if (list == body->end() || !list->is_array()) {
        Fail(response, 400, fmt::format("\"{}\" must be an array", listName));
        return;
    }
    std::vector<ordered_json> lines;
    for (const auto& item : *list) {
        if (!item.is_object() || (withSdk && !StringMember(item, "name"))) {
            Fail(response, 400,
                 withSdk ? "every event must be an object with a non-empty \"name\""
                         : "every report must be an object");
            return;
        }
        // ordered_json keeps insertion order, so "sdk" comes first in every event line.
        ordered_json line = ordered_json::object();
        if (sdkName) {
            line["sdk"] = *sdkName;
        }
        for (const auto& [key, value] : item.items()) {
            // An item cannot override the batch's "sdk". In a crash batch, which has none, an
            // item's own "sdk" is dropped as well.
            if (key != "sdk") {
                line[key] = value;
            }
        }
        lines.push_back(std::move(line));
    }
    // Counted before duplicates are left out, so a batch sent again is acknowledged with the same
    // number as the first time.
    const std::size_t accepted = lines.size();
    // Held from the lookup through the append to the insert. Otherwise two copies of a batch
    // arriving together could both find their ids unknown and both be stored.
    const std::lock_guard lock(storeMutex);
    std::vector<std::string> keys;
    std::vector<ordered_json> fresh;
    for (auto& line : lines) {
        std::string key = StoredKey(line);
        // The search in keys catches an id repeated inside this batch, which storedIds does not
        // know yet. Records without an id have nothing to compare and are stored each time.
        if (!key.empty() &&
            (storedIds.Contains(key) || std::find(keys.begin(), keys.end(), key) != keys.end())) {
            continue;
        }
        keys.push_back(std::move(key));
        fresh.push_back(std::move(line));
    }
    std::string error;
    // The ids are remembered after the append succeeds. Remembering them earlier would make a
    // retry after this 500 look like a duplicate, and its records would be lost.
    if (!file.Append(fresh, error)) {
        engine::Log::Warning("Services emulator could not store a batch: {}", error);
        Fail(response, 500, "Could not store the batch: " + error);
        return;
    }
    for (auto& key : keys) {
        if (!key.empty()) {
            storedIds.Insert(std::move(key));
        }
    }
    ordered_json answer{{"accepted", accepted}};
    // For ids a, a and b with b already stored, accepted is 3, one line is fresh and duplicates is
    // 2.
    if (fresh.size() < accepted) {
        answer["duplicates"] = accepted - fresh.size();
    }
    Answer(response, 200, answer);
}

// Registers the handlers, which must be done before the server listens. They run on the server's
// request threads, so whatever they share needs a lock or an atomic.
void ServicesEmulator::Impl::Route() {
    server.set_payload_max_length(config.maxBodyBytes);
    // A connection serves further requests (a game played headless sends hundreds a second, and a new
    // connection each costs both sides a connect, an accept and a shutdown), a bounded number of them, and
    // is closed after a second without one: that second is also the longest Stop waits for an idle one.
    server.set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    // In seconds.
    server.set_keep_alive_timeout(1);
    // An answer is written in pieces (headers, then body): on a kept connection Nagle's algorithm would
    // hold the body back until the client's delayed acknowledgement of the headers, some 40 ms a request.
    server.set_tcp_nodelay(true);

    server.Get("/probe", [this](const httplib::Request&, httplib::Response& response) {
        response.status = probeDown ? 503 : 200;
    });

    server.Get("/remote-config", [this](const httplib::Request&, httplib::Response& response) {
        std::ifstream in(config.configFile, std::ios::binary);
        if (!in) {
            Fail(response, 500, "The remote configuration file cannot be read");
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        try {
            // The file is parsed and written out again instead of being sent as it is, so a broken
            // edit gives a 500 with the reason, not a 200 with unusable text.
            const ordered_json values = engine::ParseJsonText(text.str());
            if (!values.is_object()) {
                Fail(response, 500, "The remote configuration must be a JSON object");
                return;
            }
            Answer(response, 200, values);
        } catch (const std::exception& e) {
            engine::Log::Warning("Services emulator: remote configuration is broken: {}", e.what());
            Fail(response, 500, std::string("The remote configuration is broken: ") + e.what());
        }
    });

    server.Post("/events", [this](const httplib::Request& request, httplib::Response& response) {
        StoreBatch(request, response, *events, storedEventIds, "events", true);
    });
    server.Get("/events", [this](const httplib::Request& request, httplib::Response& response) {
        std::optional<std::size_t> limit;
        if (!ReadLimit(request, limit)) {
            Fail(response, 400, "\"limit\" must be a whole number");
            return;
        }
        std::vector<std::pair<const char*, std::string>> filters;
        // Both filters must match when both are given. A parameter that is present but empty is
        // still a filter: "?sdk=" asks for an empty name, which StoreBatch does not store.
        for (const char* member : {"sdk", "name"}) {
            if (request.has_param(member)) {
                filters.emplace_back(member, request.get_param_value(member));
            }
        }
        response.set_content(Select(events->ReadLines(), filters, limit), "application/x-ndjson");
    });
    server.Get("/events/summary", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(Summary(events->ReadLines()), "text/plain; charset=utf-8");
    });

    server.Post("/crash", [this](const httplib::Request& request, httplib::Response& response) {
        // Reports need neither an "sdk" nor a "name", and their ids are compared across all
        // reports.
        StoreBatch(request, response, *crashes, storedCrashIds, "reports", false);
    });
    server.Get("/crash", [this](const httplib::Request& request, httplib::Response& response) {
        std::optional<std::size_t> limit;
        if (!ReadLimit(request, limit)) {
            Fail(response, 400, "\"limit\" must be a whole number");
            return;
        }
        std::vector<std::pair<const char*, std::string>> filters;
        if (request.has_param("kind")) {
            filters.emplace_back("kind", request.get_param_value("kind"));
        }
        response.set_content(Select(crashes->ReadLines(), filters, limit), "application/x-ndjson");
    });

    server.Post("/messaging/token", [this](const httplib::Request& request, httplib::Response& response) {
        const auto body = ReadObject(request, response);
        if (!body) {
            return;
        }
        const auto installation = StringMember(*body, "installationId");
        if (!installation) {
            Fail(response, 400, "\"installationId\" must be a non-empty string of at most 128 bytes");
            return;
        }
        // Covers lookup and creation together, so two first requests from one installation get the
        // same token.
        const std::lock_guard lock(messagingMutex);
        auto found = tokenByInstallation.find(*installation);
        if (found == tokenByInstallation.end()) {
            if (tokenByInstallation.size() >= MAX_TOKENS) {
                Fail(response, 503, "Too many installations");
                return;
            }
            found = tokenByInstallation.emplace(*installation, NewToken()).first;
            // operator[] creates the empty queue that makes the token known to push, broadcast and
            // messages.
            messagesByToken[found->second];
            engine::Log::Info("Services emulator issued messaging token {}", Masked(found->second));
        }
        Answer(response, 200, ordered_json{{"token", found->second}});
    });

    server.Post("/messaging/push", [this](const httplib::Request& request, httplib::Response& response) {
        const auto body = ReadObject(request, response);
        if (!body) {
            return;
        }
        const auto token = StringMember(*body, "token");
        const auto sender = StringMember(*body, "sender");
        // Texts may have 4096 bytes instead of the 128 allowed for ids; a longer one is refused,
        // not cut.
        const auto text = StringMember(*body, "text", 4096);
        if (!token || !sender || !text) {
            Fail(response, 400, "\"token\", \"sender\" and \"text\" must be non-empty strings");
            return;
        }
        const std::lock_guard lock(messagingMutex);
        const auto queue = messagesByToken.find(*token);
        if (queue == messagesByToken.end()) {
            Fail(response, 404, "Unknown token");
            return;
        }
        queue->second.push_back(ordered_json{{"sender", *sender}, {"text", *text}});
        // One message was added, so removing one is enough: the 101st pushes out the oldest and
        // "queued" stays at 100.
        if (queue->second.size() > MAX_MESSAGES_PER_TOKEN) {
            queue->second.pop_front();
        }
        Answer(response, 200, ordered_json{{"queued", queue->second.size()}});
    });

    server.Post("/messaging/broadcast", [this](const httplib::Request& request, httplib::Response& response) {
        const auto body = ReadObject(request, response);
        if (!body) {
            return;
        }
        const auto sender = StringMember(*body, "sender");
        const auto text = StringMember(*body, "text", 4096);
        if (!sender || !text) {
            Fail(response, 400, "\"sender\" and \"text\" must be non-empty strings");
            return;
        }
        const std::lock_guard lock(messagingMutex);
        for (auto& [token, queue] : messagesByToken) {
            queue.push_back(ordered_json{{"sender", *sender}, {"text", *text}});
            if (queue.size() > MAX_MESSAGES_PER_TOKEN) {
                queue.pop_front();
            }
        }
        // Here "queued" is the number of tokens reached, not the length of a queue. Without any
        // token the answer is still 200, with 0.
        Answer(response, 200, ordered_json{{"queued", messagesByToken.size()}});
    });

    server.Get("/messaging/messages", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string token = request.get_param_value("token");
        const std::lock_guard lock(messagingMutex);
        const auto queue = messagesByToken.find(token);
        if (token.empty() || queue == messagesByToken.end()) {
            Fail(response, 404, "Unknown token");
            return;
        }
        ordered_json messages = ordered_json::array();
        // The messages are moved out and the queue cleared under one lock, so two polls cannot
        // both get the same message. The emptied queue stays in the map, which keeps the token
        // valid.
        for (auto& message : queue->second) {
            messages.push_back(std::move(message));
        }
        queue->second.clear();
        Answer(response, 200, ordered_json{{"messages", std::move(messages)}});
    });

    // An exception that escapes a handler gets the usual {"error"} answer, without its own text.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                    std::exception_ptr) { Fail(response, 500, "Internal error"); });
}

// --- Lifetime ---

ServicesEmulator::ServicesEmulator(ServicesEmulatorConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
}

ServicesEmulator::~ServicesEmulator() {
    // The thread must be joined before impl_ goes: handlers still use it, and destroying a
    // joinable std::thread ends the process.
    Stop();
}

bool ServicesEmulator::Start(std::string* error) {
    auto fail = [error](std::string why) {
        // A caller that passes no error string still gets false, without the reason.
        if (error != nullptr) {
            *error = std::move(why);
        }
        return false;
    };
    if (impl_->started) {
        return fail("A services emulator starts once");
    }
    // Set before the first step that can fail, so a failed Start cannot be repeated on the same
    // object; a new emulator is needed.
    impl_->started = true;
    std::error_code code;
    std::filesystem::create_directories(impl_->config.dataFolder, code);
    // An existing folder is no error. An empty name is tested on its own, as it would put the
    // files at the root of the file system.
    if (code || impl_->config.dataFolder.empty()) {
        return fail(fmt::format("The data folder '{}' is unavailable: {}", impl_->config.dataFolder,
                                code ? code.message() : "no folder given"));
    }
    impl_->events = std::make_unique<JsonLinesFile>(impl_->config.dataFolder + "/events.jsonl");
    impl_->crashes = std::make_unique<JsonLinesFile>(impl_->config.dataFolder + "/crash.jsonl");
    // Must come before any append, or the first new record would be joined to a torn tail and lost
    // with it.
    impl_->events->Repair();
    impl_->crashes->Repair();
    // Lines come oldest first, so Insert ends up with the newest ids: of 25000 different ones and
    // a limit of 20000, the last 20000 remain. This lets a batch be recognised across a restart.
    for (const auto& line : impl_->events->ReadLines()) {
        if (std::string key = StoredKey(line); !key.empty()) {
            impl_->storedEventIds.Insert(std::move(key));
        }
    }
    for (const auto& line : impl_->crashes->ReadLines()) {
        if (std::string key = StoredKey(line); !key.empty()) {
            impl_->storedCrashIds.Insert(std::move(key));
        }
    }
    impl_->Route();
    if (!impl_->config.webRoot.empty()) {
        // Browsers compile WebAssembly while it downloads only when it is served with this type.
        impl_->server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        impl_->server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
        // A rebuilt page is fetched again rather than mixed with a cached older one.
        if (!impl_->server.set_mount_point("/", impl_->config.webRoot, {{"Cache-Control", "no-cache"}})) {
            return fail(fmt::format("The web folder '{}' is unavailable", impl_->config.webRoot));
        }
    }

    // Loopback only: the emulator is never reachable from another machine.
    int bound = 0;
    if (impl_->config.port == 0) {
        bound = impl_->server.bind_to_any_port("127.0.0.1");
    } else if (impl_->server.bind_to_port("127.0.0.1", impl_->config.port)) {
        bound = impl_->config.port;
    }
    // bound is still 0 when the fixed port was refused, and negative when no free port could be
    // bound.
    if (bound <= 0) {
        return fail(fmt::format("Could not bind 127.0.0.1:{}", impl_->config.port));
    }
    // Stored before the thread starts, so port() and url() are right once Start returns, also when
    // the system chose the port.
    impl_->port = bound;
    impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    // stop() only reaches a server that is already listening; wait for that, a bounded while.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ServicesEmulator::Stop() {
    // Covers an emulator that was not started, failed to start or is already stopped. The join
    // below makes the thread no longer joinable, so a second call ends here.
    if (!impl_->thread.joinable()) {
        return;
    }
    // stop makes listen_after_bind return; without it the join would wait forever.
    impl_->server.stop();
    impl_->thread.join();
}

bool ServicesEmulator::running() const {
    return impl_->thread.joinable() && impl_->server.is_running();
}

int ServicesEmulator::port() const {
    // Keeps its value after Stop, so a port alone does not show that the server runs.
    return impl_->port;
}

std::string ServicesEmulator::url() const {
    return fmt::format("http://127.0.0.1:{}", impl_->port.load());
}

void ServicesEmulator::SetProbeDown(bool down) {
    impl_->probeDown = down;
}

} // namespace sdk

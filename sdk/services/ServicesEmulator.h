#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace sdk {

struct ServicesEmulatorConfig {
    /// Port on 127.0.0.1; 0 takes any free one.
    int port = 0;
    /// The remote configuration served by GET /remote-config, read again on every request.
    std::string configFile;
    /// Where events.jsonl and crash.jsonl are appended; created on Start.
    std::string dataFolder;
    /// Larger request bodies are refused with 413.
    std::size_t maxBodyBytes = std::size_t{1} << 20;
    /// When set, the files of this folder are served read-only under / (GET and HEAD; "/" is its
    /// index.html): the web build's page, so the game in the browser talks to the services on the page's
    /// own origin. Nothing outside the folder is reachable; the endpoints below are not shadowed unless
    /// the folder holds a file of the same name.
    std::string webRoot{};
    /// Record ids remembered per file to recognise a batch sent again (which comes right after its first
    /// sending); past it the oldest are forgotten, so a long session's memory stays bounded.
    std::size_t rememberedIds = 20000;
};

/// The local stand-in for the game's online services, spoken to over real HTTP on the loopback interface
/// only. Requests are served on the emulator's own threads; paths never reach the file system (the
/// config file and the data folder are fixed at construction).
///
/// - HEAD|GET /probe: 200, or 503 while the probe is switched down.
/// - GET /remote-config: the config file's JSON object; 500 with {"error"} when it is missing or broken.
/// - POST /events {"sdk": name, "events": [{"name": ..., ...}]}: one line per event in events.jsonl,
///   {"sdk": name, ...event}; answers {"accepted": N}. GET /events[?sdk=&name=&limit=]: the stored lines
///   (the last `limit` that match), as JSON lines. A record whose "id" (per SDK) is among the latest
///   rememberedIds stored is acknowledged but not stored again ({"accepted": N, "duplicates": D}, D only
///   when above 0).
/// - GET /events/summary: plain text, one line per SDK and event name: how many, and the last one.
/// - POST /crash {"reports": [{...}]}: one line per report in crash.jsonl; {"accepted": N}.
///   GET /crash[?kind=&limit=]: the stored lines.
/// - POST /messaging/token {"installationId": id}: {"token": t}, the same token for the same id.
///   POST /messaging/push {"token", "sender", "text"}: queues a message ({"queued": n}; 404 for an
///   unknown token). POST /messaging/broadcast {"sender", "text"}: queues it for every token. GET
///   /messaging/messages?token=t: {"messages": [{"sender", "text"}]}, emptying the queue.
/// Malformed JSON or missing fields answer 400 with {"error"}; a line torn by a crash is skipped when read.
class ServicesEmulator {
public:
    explicit ServicesEmulator(ServicesEmulatorConfig config);
    ServicesEmulator(const ServicesEmulator&) = delete;
    ServicesEmulator& operator=(const ServicesEmulator&) = delete;
    /// Stops the server.
    ~ServicesEmulator();

    /// Binds 127.0.0.1 and serves on a thread of its own; false with the reason in error when the port
    /// or the data folder is unavailable. An emulator starts once.
    bool Start(std::string* error = nullptr);
    /// Stops serving and joins the server's threads; safe to call twice.
    void Stop();
    bool running() const;
    /// The bound port; 0 before Start.
    int port() const;
    /// "http://127.0.0.1:<port>".
    std::string url() const;

    /// While down, /probe answers 503 (the other endpoints keep working), as a lost connection would.
    void SetProbeDown(bool down);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sdk

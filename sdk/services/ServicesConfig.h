#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sdk {

/// Where the game's online services live, for the whole process. The app sets it once from its command
/// line before the game starts; the clients read it when they act.
///
/// - Public (at start): no services base; the network probe goes to the public addresses, everything that
///   needs the services fails.
/// - Url: the services answer at a base URL (the embedded emulator's, or one given).
/// - Off: nothing is reachable; probes and requests fail without leaving the process.
class ServicesConfig {
public:
    enum class Mode { Public, Url, Off };

    /// Services at baseUrl ("http://127.0.0.1:8123", no trailing '/').
    static void UseUrl(std::string baseUrl);
    static void TurnOff();
    /// Back to Public.
    static void Reset();

    static Mode mode();
    /// The base URL in Url mode; nothing otherwise.
    static std::optional<std::string> BaseUrl();
    static bool IsOff() { return mode() == Mode::Off; }

    /// Real seconds an SDK queue built from now on gathers records after a send before it sends a batch
    /// that is not full (DEFAULT_SEND_GAP until set; Reset restores it). Tests that wait for records on
    /// the services set 0.
    static void SetSendGap(double seconds);
    static double SendGap();
    /// A second: far below anything a player could notice of analytics, and headless, where a real
    /// second is several simulated minutes, it folds hundreds of records into one request.
    static constexpr double DEFAULT_SEND_GAP = 1.0;

    /// Real seconds between two asks for pushed messages (DEFAULT_POLL_SECONDS until set; Reset restores
    /// it). Tests that wait for a pushed message set 0.
    static void SetPollSeconds(double seconds);
    static double PollSeconds();
    static constexpr double DEFAULT_POLL_SECONDS = 2.0;
};

/// What a --services value asks for.
struct ServicesSelection {
    enum class Kind { Embedded, Url, Off };
    Kind kind = Kind::Embedded;
    /// For Url: the base URL, without a trailing '/'.
    std::string url;
};

/// Parses "embedded", "off" or an http(s) URL; nothing for anything else.
std::optional<ServicesSelection> ParseServicesSelection(std::string_view text);

/// base + path, with exactly one '/' between them.
std::string JoinUrl(std::string_view base, std::string_view path);

} // namespace sdk

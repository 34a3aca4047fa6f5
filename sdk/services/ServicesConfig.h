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

#pragma once

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
class Text;
} // namespace engine

namespace game {

/// Watches whether the internet can be reached, for the whole run: HTTP HEAD probes to a rotating list of
/// addresses, every SUCCESS_DELAY real seconds while online and every FAIL_DELAY real seconds (plus the
/// probe's own time) otherwise. Until the first success the entry scene waits; during play the fourth
/// failed probe in a row pauses the game (time scale 0) behind the no-connection prompt (`canvas`) until a
/// probe succeeds, which restores the time scale. Lives in the entry scene, kept across scene loads.
///
/// The addresses are the public probe servers it is made with (the content folder's), unless the
/// services are at a URL (the emulator's /probe is probed then) or a list has been set with
/// SetServerListOverride. With the services off every probe fails without leaving the process.
class InternetReachabilityManager : public SingletonComponent<InternetReachabilityManager> {
public:
    static constexpr float SUCCESS_DELAY = 15.0f;
    static constexpr float FAIL_DELAY = 1.0f;

    /// The result of the latest probe (false until the first one succeeds).
    static bool reachable;

    /// The addresses probed, in order; built at construction.
    std::vector<std::string> serverList;
    /// Index of the next address to probe.
    std::int32_t serverCursor = 0;
    /// Designer-set: the prompt shown while the network cannot be reached, hidden at start.
    engine::Ref<engine::SceneObject> canvas;
    /// Designer-set: the prompt's label for the latest error.
    engine::Ref<engine::Text> lastStatusText;
    /// Development builds log every probe's result and show the address in the status text.
    bool developmentBuild = false;

    /// `publicServers`: the addresses probed when the services have no URL of their own.
    explicit InternetReachabilityManager(std::vector<std::string> publicServers = {});

    /// The next address to probe; advances `serverCursor` round the list (in order, despite the name).
    /// Empty when the list is.
    std::string GetRandomServer();

    // --- Addresses ---

    /// Replaces the addresses of managers constructed from now on (nothing: back to the usual ones).
    static void SetServerListOverride(std::optional<std::vector<std::string>> servers);
    /// The "servers" array of a probe-server file; empty, with an error line, when the file is missing or
    /// broken.
    static std::vector<std::string> LoadProbeServers(const std::string& file);
    /// The addresses a manager constructed now with these public servers probes.
    static std::vector<std::string> CurrentServerList(std::vector<std::string> publicServers);

protected:
    /// Registers the manager and keeps it across scene loads; the first one of a run starts unreachable.
    void Awake() override;
    /// Starts the monitor.
    void Start() override;

private:
    engine::Routine Monitor();
    engine::Routine TestConnectionAndUpdateState();
    bool PromptShown() const;
    void SetPromptShown(bool shown);
    void SetStatusText(const std::string& text);

    NamedLogger logger{"IntrReachMgr"};
};

} // namespace game

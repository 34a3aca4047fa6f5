// The payload of the remote layer tables (level_gridcell_config), read by its fetcher through RemotePayload
// as the remote configuration delivers it.
#include "engine/backend/HeadlessHost.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "fuzz/FuzzTarget.h"
#include "game/grid/RemoteLevelGridDataFetcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    // One engine context for the whole run; the fetcher keeps what it read, which each input's entries
    // replace by name.
    static auto* host = new engine::HeadlessHost();
    static auto* fetcher =
        engine::SceneObject::Create("Fetcher")->AddComponent<game::RemoteLevelGridDataFetcher>();
    (void)host;
    fetcher->ProcessRemotePayload(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

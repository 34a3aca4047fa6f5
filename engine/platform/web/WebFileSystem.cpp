#include "engine/platform/web/WebFileSystem.h"

#include <emscripten.h>

namespace engine {

namespace {

// The page's FS object; a sync failure (storage full, IndexedDB refused) leaves the in-memory copy as it
// is and reaches the console, and the next write tries again.
// clang-format off
EM_JS(void, demolition_request_sync, (), {
    if (typeof IDBFS === "undefined" || ENVIRONMENT_IS_NODE) {
        return;
    }
    if (Module.demolitionSyncRunning) {
        Module.demolitionSyncDue = true;
        return;
    }
    Module.demolitionSyncRunning = true;
    Module.demolitionSyncDue = false;
    FS.syncfs(false, function(error) {
        Module.demolitionSyncRunning = false;
        Module.demolitionSyncs = (Module.demolitionSyncs || 0) + 1;
        if (error) {
            err("Saving to the browser storage failed: " + error);
        }
        if (Module.demolitionSyncDue) {
            _demolition_sync_again();
        }
    });

});
// clang-format on

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void demolition_sync_again() {
    WebFileSystem::RequestSync();
}

void WebFileSystem::RequestSync() {
    demolition_request_sync();
}

void WebFileSystem::WriteAllText(const std::string& path, std::string_view data) {
    RealFileSystem::WriteAllText(path, data);
    RequestSync();
}

void WebFileSystem::Delete(const std::string& path) {
    RealFileSystem::Delete(path);
    RequestSync();
}

} // namespace engine

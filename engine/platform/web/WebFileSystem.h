#pragma once

#include "engine/files/RealFileSystem.h"

namespace engine {

/// Files of a web build. The data folder is an IndexedDB-backed folder (IDBFS) mounted by the page before
/// the game starts; writes land in its in-memory copy with RealFileSystem's atomic replace (a temporary
/// renamed over the target), and each write or delete then starts a sync of the folder into IndexedDB, so
/// a save survives a reload and a closed tab. A sync stores the folder's changed files in one IndexedDB
/// transaction: the stored copy holds either the old or the new content of a file, never a torn one, and
/// never the temporary (it is renamed away before the sync reads the folder). Syncs never overlap: a
/// write during one asks for another once it ends.
class WebFileSystem : public RealFileSystem {
public:
    void WriteAllText(const std::string& path, std::string_view data) override;
    void Delete(const std::string& path) override;

    /// Starts a sync of every mounted IDBFS folder to IndexedDB (or marks one due after the running one).
    static void RequestSync();
};

} // namespace engine

#pragma once

#include "engine/files/FileSystem.h"

namespace engine {

/// The POSIX file system. WriteAllText writes a temporary beside the target (named by
/// TemporaryPathFor, so "*.pelko" or "LevelProgressSave_*" never list it), fsyncs it and
/// renames it over the target; on failure the temporary is removed and the target is untouched.
/// A crash mid-write can leave such a temporary behind; it is hidden from listings.
/// Holds no state of its own: calls on different paths may run on different threads.
class RealFileSystem : public FileSystem {
public:
    std::string ReadAllText(const std::string& path) override;
    void WriteAllText(const std::string& path, std::string_view data) override;
    bool Exists(const std::string& path) override;
    /// A file of another size is told apart by its size alone, without reading it.
    bool Holds(const std::string& path, std::string_view text) override;
    void Delete(const std::string& path) override;
    std::vector<std::string> List(const std::string& folder, const std::string& pattern) override;
    void CreateFolder(const std::string& path) override;
};

} // namespace engine

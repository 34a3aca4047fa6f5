#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine::test {

/// A fresh, empty folder under the system temporary folder, removed with everything in it when
/// the object goes. Each object gets its own folder, so tests never see each other's files.
class TempFolder {
public:
    /// Creates the folder; throws std::runtime_error if that is impossible.
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "demolition-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("TempFolder: could not create a folder from " + pattern);
        }
        path = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    ~TempFolder() {
        // Tests may leave read-only folders behind (permission cases); make them removable first.
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(path, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path, error);
    }

    /// Returns the folder's absolute path, without a trailing '/'.
    const std::string& Path() const { return path; }
    /// Returns the path of name inside the folder.
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

} // namespace engine::test

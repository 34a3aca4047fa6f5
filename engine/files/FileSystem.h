#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace engine {

/// A file operation that failed; what() reads "Could not <action> '<path>': <OS reason>".
class FileError : public std::runtime_error {
public:
    /// Builds the message from the action ("read", "write", ...), the path and the OS error.
    FileError(std::string_view action, std::string path, std::error_code code);

    /// The path the failed operation was given.
    const std::string& Path() const { return path; }
    /// The OS reason, comparable with std::errc (e.g. std::errc::no_space_on_device).
    std::error_code Code() const { return code; }

private:
    std::string path;
    std::error_code code;
};

/// Files as the engine sees them: whole-file text, atomic replace, flat pattern listing.
/// Every failure throws FileError; nothing else is thrown for OS errors.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// Returns the whole content of the file; throws FileError if it is missing or unreadable.
    virtual std::string ReadAllText(const std::string& path) = 0;
    /// Replaces the file with data atomically: afterwards it holds either all of data or, on
    /// failure (FileError) or crash, exactly its old content. The folder must exist.
    virtual void WriteAllText(const std::string& path, std::string_view data) = 0;
    /// Returns whether a file or folder exists at path.
    virtual bool Exists(const std::string& path) = 0;
    /// Returns whether a file exists at path holding exactly text; throws FileError when it cannot
    /// tell. By default Exists and ReadAllText; a file system may answer without reading the whole file.
    virtual bool Holds(const std::string& path, std::string_view text);
    /// Removes the file; a missing file is not an error.
    virtual void Delete(const std::string& path) = 0;
    /// Returns the full paths of the regular files directly in folder (not in subfolders) whose
    /// names match the glob pattern (see MatchesGlob), sorted by name; a missing folder lists empty.
    virtual std::vector<std::string> List(const std::string& folder, const std::string& pattern) = 0;
    /// Creates the folder and any missing parents; an existing folder is not an error.
    virtual void CreateFolder(const std::string& path) = 0;
};

/// Returns whether name matches pattern, where '*' is any run of characters and '?' any one
/// character. As in a shell, a leading '.' of name only matches a leading '.' in pattern, so
/// "*" or "*.pelko" never match hidden files such as pending temporaries.
bool MatchesGlob(std::string_view name, std::string_view pattern);

/// Returns a fresh temporary path beside path for an atomic replace:
/// "<folder>/.<name>.tmp-<pid>-<counter>". The leading dot and the suffix keep it out of every
/// listing whose pattern does not start with '.', and pid + counter keep writers apart.
std::string TemporaryPathFor(const std::string& path);

} // namespace engine

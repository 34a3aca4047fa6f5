#include "engine/files/RealFileSystem.h"

#include "engine/files/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::error_code LastOsError() {
    return {errno, std::generic_category()};
}

// Closes a descriptor on every way out of a scope. close() is never retried: on Linux the
// descriptor is gone even when it reports EINTR.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int Get() const { return fd; }
    /// Closes now and reports the error, as close() can be the first to report a failed write.
    std::error_code Close() {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 ? std::error_code() : LastOsError();
    }

private:
    int fd;
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::error_code WriteFully(int fd, std::string_view data) {
    // write() may write less than asked (signals, pipes, nearly full disks), so loop.
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastOsError();
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

std::error_code WriteTemporaryAndReplace(const std::string& temporary, const std::string& path,
                                         std::string_view data) {
    // O_EXCL: never write through a stale or hostile file that already has our temporary's name.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.Get() < 0) {
        return LastOsError();
    }
    if (std::error_code error = WriteFully(fd.Get(), data)) {
        return error;
    }
    // Without fsync before rename, a crash can leave the new name pointing at an empty file.
    if (::fsync(fd.Get()) != 0) {
        return LastOsError();
    }
    if (std::error_code error = fd.Close()) {
        return error;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return LastOsError();
    }
    return {};
}

void SyncFolder(const std::string& folder) {
    // Makes the rename itself durable. The replace has already happened and is visible, and some
    // file systems refuse fsync on folders (EINVAL), so a failure here is not reported.
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0) {
        ::fsync(fd.Get());
    }
}

/// Reads fd to its end, handing each chunk to take, which returns false to stop early; false when take
/// stopped. A failed read throws a FileError naming path.
template <typename Take> bool ReadChunks(int fd, const std::string& path, Take take) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError("read", path, LastOsError());
        }
        if (count == 0) {
            return true;
        }
        if (!take(std::string_view(buffer, static_cast<std::size_t>(count)))) {
            return false;
        }
    }
}

} // namespace

std::string RealFileSystem::ReadAllText(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        throw FileError("read", path, LastOsError());
    }
    std::string content;
    ReadChunks(fd.Get(), path, [&content](std::string_view chunk) {
        content.append(chunk);
        return true;
    });
    return content;
}

void RealFileSystem::WriteAllText(const std::string& path, std::string_view data) {
    const std::string temporary = TemporaryPathFor(path);
    if (std::error_code error = WriteTemporaryAndReplace(temporary, path, data)) {
        // Whatever step failed, the target was not touched; only our temporary needs to go.
        ::unlink(temporary.c_str());
        throw FileError("write", path, error);
    }
    SyncFolder(FolderOf(path));
}

bool RealFileSystem::Exists(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    // EACCES and the like: "no" would invite the caller to create over something unseen.
    throw FileError("check", path, LastOsError());
}

bool RealFileSystem::Holds(const std::string& path, std::string_view text) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return false;
        }
        throw FileError("read", path, LastOsError());
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        throw FileError("read", path, LastOsError());
    }
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) != text.size()) {
        return false;
    }
    std::string_view rest = text;
    const bool readToEnd = ReadChunks(fd.Get(), path, [&rest](std::string_view chunk) {
        // A file that grew while being read holds something else.
        if (chunk.size() > rest.size() || chunk != rest.substr(0, chunk.size())) {
            return false;
        }
        rest.remove_prefix(chunk.size());
        return true;
    });
    return readToEnd && rest.empty();
}

void RealFileSystem::Delete(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw FileError("delete", path, LastOsError());
    }
}

std::vector<std::string> RealFileSystem::List(const std::string& folder, const std::string& pattern) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error == std::errc::no_such_file_or_directory) {
        return {};
    }
    std::vector<std::string> names;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        // Matching the name first avoids a stat per entry for files the caller does not want.
        if (MatchesGlob(name, pattern) && it->is_regular_file(typeError)) {
            names.push_back(std::move(name));
        }
    }
    if (error) {
        throw FileError("list", folder, error);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(JoinPath(folder, name));
    }
    return paths;
}

void RealFileSystem::CreateFolder(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories reports success when a file already holds the name.
    if (!error && !fs::is_directory(path, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        throw FileError("create folder", path, error);
    }
}

} // namespace engine

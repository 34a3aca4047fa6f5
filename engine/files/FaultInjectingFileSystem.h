#pragma once

#include "engine/files/FileSystem.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

/// What an injected failure looks like to the caller. Every fault throws FileError and leaves
/// the target as it was.
enum class Fault {
    DiskFull,         ///< ENOSPC; for writes and folder creation.
    PermissionDenied, ///< EACCES; for any operation.
    TornWrite,        ///< Half the bytes reach the temporary, then EIO, as on a crash; writes only.
    IoError,          ///< EIO; for any operation.
};

/// The operations a fault can target; combine with '|'.
enum class FileOperation : std::uint8_t {
    Read = 1 << 0,
    Write = 1 << 1,
    Delete = 1 << 2,
    List = 1 << 3,
    Exists = 1 << 4,
    CreateFolder = 1 << 5,
};

/// Returns the set holding the operations of both a and b.
constexpr FileOperation operator|(FileOperation a, FileOperation b) {
    return static_cast<FileOperation>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

/// One configured failure. Rules are checked in the order they were added; the first that
/// matches an operation fails it.
struct FaultRule {
    Fault fault = Fault::IoError;
    FileOperation operations = FileOperation::Write;
    /// Glob (see MatchesGlob) on the file name, or on the whole path if it contains a '/'.
    std::string pattern = "*";
    /// How many matching operations still fail; negative = every one until Clear().
    int remaining = -1;
    /// For TornWrite: leave the half-written temporary behind, as a crash would.
    bool leaveTemporary = false;
};

/// How often each operation was called, and how many of the calls an injected fault failed.
struct FileCallCounts {
    int reads = 0;
    int writes = 0;
    int deletes = 0;
    int lists = 0;
    int existsChecks = 0;
    int createFolders = 0;
    int injectedFailures = 0;
};

/// A FileSystem for tests that forwards to another one and fails chosen operations on the way:
///   faults.FailNextWrite(Fault::DiskFull);
///   faults.FailWritesMatching("*.pelko", Fault::PermissionDenied);
///   faults.Clear();
/// The wrapped file system must outlive this one. Safe to call from several threads.
class FaultInjectingFileSystem : public FileSystem {
public:
    /// Wraps inner; without faults configured every call is forwarded unchanged.
    explicit FaultInjectingFileSystem(FileSystem& inner) : inner(inner) {}

    // --- Configuring faults ---

    /// Adds a rule; throws std::invalid_argument if the fault cannot happen to its operations
    /// (a torn read, a full disk on delete).
    void AddFault(FaultRule rule);
    /// Fails the next count writes with fault.
    void FailNextWrite(Fault fault, int count = 1);
    /// Fails every write to a path matching pattern until Clear().
    void FailWritesMatching(const std::string& pattern, Fault fault);
    /// Fails the next count reads with fault.
    void FailNextRead(Fault fault = Fault::PermissionDenied, int count = 1);
    /// Fails every read of a path matching pattern until Clear().
    void FailReadsMatching(const std::string& pattern, Fault fault);
    /// Fails the next count deletes with fault.
    void FailNextDelete(Fault fault = Fault::PermissionDenied, int count = 1);
    /// Fails every delete of a path matching pattern until Clear().
    void FailDeletesMatching(const std::string& pattern, Fault fault);
    /// Removes every rule; counts are kept.
    void Clear();

    // --- Counting calls ---

    /// Returns the calls made so far, failed ones included.
    FileCallCounts Counts() const;
    /// Sets all counts back to zero.
    void ResetCounts();

    // --- FileSystem ---

    std::string ReadAllText(const std::string& path) override;
    void WriteAllText(const std::string& path, std::string_view data) override;
    bool Exists(const std::string& path) override;
    void Delete(const std::string& path) override;
    std::vector<std::string> List(const std::string& folder, const std::string& pattern) override;
    void CreateFolder(const std::string& path) override;

private:
    /// Counts the call, then throws if a rule fails it; returns the torn-write rule, if any,
    /// for WriteAllText to act out.
    std::optional<FaultRule> Check(FileOperation operation, const std::string& path);

    FileSystem& inner;
    mutable std::mutex mutex;
    std::vector<FaultRule> rules;
    FileCallCounts counts;
};

} // namespace engine

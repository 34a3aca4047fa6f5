/*
 * Makes calls to a wrapped file system fail on request, so that error handling can be tested. Each
 * file operation first goes through Check, which counts it and looks for a matching rule; then it
 * is passed to inner or ends in a FileError. Only a torn write comes back from Check as a value,
 * because WriteAllText has to act it out. The mutex guards rules and counts but is not held while
 * inner runs.
 */
#include "engine/files/FaultInjectingFileSystem.h"

#include <algorithm>
#include <cerrno>

namespace engine {

namespace {

std::uint8_t Bits(FileOperation operation) {
    return static_cast<std::uint8_t>(operation);
}

const char* ActionName(FileOperation operation) {
    // The same words RealFileSystem uses, so messages read alike in tests and in play.
    switch (operation) {
    case FileOperation::Read:
        return "read";
    case FileOperation::Write:
        return "write";
    case FileOperation::Delete:
        return "delete";
    case FileOperation::List:
        return "list";
    case FileOperation::Exists:
        return "check";
    case FileOperation::CreateFolder:
        return "create folder";
    }
    return "access";
}

int ErrnoOf(Fault fault) {
    switch (fault) {
    case Fault::DiskFull:
        return ENOSPC;
    case Fault::PermissionDenied:
        return EACCES;
    case Fault::TornWrite:
    case Fault::IoError:
        return EIO;
    }
    return EIO;
}

bool RuleMatchesPath(const FaultRule& rule, const std::string& path) {
    if (rule.pattern.find('/') != std::string::npos) {
        return MatchesGlob(path, rule.pattern);
    }
    const size_t slash = path.rfind('/');
    return MatchesGlob(slash == std::string::npos ? path : path.substr(slash + 1), rule.pattern);
}

} // namespace

// --- Configuring faults ---

void FaultInjectingFileSystem::AddFault(FaultRule rule) {
    std::uint8_t allowed = 0xFF;
    if (rule.fault == Fault::DiskFull) {
        allowed = Bits(FileOperation::Write | FileOperation::CreateFolder);
    } else if (rule.fault == Fault::TornWrite) {
        allowed = Bits(FileOperation::Write);
    }
    // An empty set could never match, so it is refused as well. Example: DiskFull allows Write and
    // CreateFolder, 2 + 32 = 34; Read | Write is 3, and 3 & ~34 leaves 1, the Read bit, so it
    // throws.
    if (Bits(rule.operations) == 0 || (Bits(rule.operations) & ~allowed) != 0) {
        throw std::invalid_argument("FaultInjectingFileSystem: this fault cannot happen to these operations");
    }
    // Check counts down only positive values, so a stored 0 would go on failing calls until Clear.
    if (rule.remaining == 0) {
        return;
    }
    std::lock_guard lock(mutex);
    rules.push_back(std::move(rule));
}

// Calls line up: one DiskFull and then one IoError fail the first write with ENOSPC and the second
// with EIO.
void FaultInjectingFileSystem::FailNextWrite(Fault fault, int count) {
    AddFault({.fault = fault, .operations = FileOperation::Write, .remaining = count});
}

// leaveTemporary keeps its default of false here; a torn write that leaves its half file needs
// AddFault.
void FaultInjectingFileSystem::FailWritesMatching(const std::string& pattern, Fault fault) {
    AddFault({.fault = fault, .operations = FileOperation::Write, .pattern = pattern});
}

void FaultInjectingFileSystem::FailNextRead(Fault fault, int count) {
    AddFault({.fault = fault, .operations = FileOperation::Read, .remaining = count});
}

void FaultInjectingFileSystem::FailReadsMatching(const std::string& pattern, Fault fault) {
    AddFault({.fault = fault, .operations = FileOperation::Read, .pattern = pattern});
}

void FaultInjectingFileSystem::FailNextDelete(Fault fault, int count) {
    AddFault({.fault = fault, .operations = FileOperation::Delete, .remaining = count});
}

void FaultInjectingFileSystem::FailDeletesMatching(const std::string& pattern, Fault fault) {
    AddFault({.fault = fault, .operations = FileOperation::Delete, .pattern = pattern});
}

void FaultInjectingFileSystem::Clear() {
    std::lock_guard lock(mutex);
    rules.clear();
}

// --- Counting calls ---

FileCallCounts FaultInjectingFileSystem::Counts() const {
    std::lock_guard lock(mutex);
    return counts;
}

void FaultInjectingFileSystem::ResetCounts() {
    std::lock_guard lock(mutex);
    counts = {};
}

// --- FileSystem ---

std::optional<FaultRule> FaultInjectingFileSystem::Check(FileOperation operation, const std::string& path) {
    // Held over counting, matching and using up a rule, so that two racing calls cannot both spend
    // its last failure.
    std::lock_guard lock(mutex);
    switch (operation) {
    case FileOperation::Read:
        ++counts.reads;
        break;
    case FileOperation::Write:
        ++counts.writes;
        break;
    case FileOperation::Delete:
        ++counts.deletes;
        break;
    case FileOperation::List:
        ++counts.lists;
        break;
    case FileOperation::Exists:
        ++counts.existsChecks;
        break;
    case FileOperation::CreateFolder:
        ++counts.createFolders;
        break;
    }
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const FaultRule& candidate) {
        return (Bits(candidate.operations) & Bits(operation)) != 0 && RuleMatchesPath(candidate, path);
    });
    if (rule == rules.end()) {
        return std::nullopt;
    }
    // Copied first, since the erase below destroys the rule. A count of 2 drops to 1 and stays;
    // the next match makes it 0 and removes it.
    const FaultRule fired = *rule;
    if (rule->remaining > 0 && --rule->remaining == 0) {
        rules.erase(rule);
    }
    ++counts.injectedFailures;
    if (fired.fault == Fault::TornWrite) {
        return fired;
    }
    throw FileError(ActionName(operation), path, {ErrnoOf(fired.fault), std::generic_category()});
}

std::string FaultInjectingFileSystem::ReadAllText(const std::string& path) {
    // The result can be ignored: AddFault limits torn writes to Write, so here Check returns
    // nothing or throws.
    Check(FileOperation::Read, path);
    return inner.ReadAllText(path);
}

void FaultInjectingFileSystem::WriteAllText(const std::string& path, std::string_view data) {
    const std::optional<FaultRule> torn = Check(FileOperation::Write, path);
    if (!torn) {
        inner.WriteAllText(path, data);
        return;
    }
    // A crash leaves the half-written temporary under the real temporary name, so listings and
    // later writes meet exactly what they would after a power cut. Without leaveTemporary this
    // is the I/O-error case, where the writer has removed its temporary and nothing remains.
    if (torn->leaveTemporary) {
        inner.WriteAllText(TemporaryPathFor(path), data.substr(0, data.size() / 2));
    }
    throw FileError("write", path, {EIO, std::generic_category()});
}

// Holds is not overridden, so its default version comes through here and, for an existing file,
// through ReadAllText; both calls are counted and can fail.
bool FaultInjectingFileSystem::Exists(const std::string& path) {
    Check(FileOperation::Exists, path);
    return inner.Exists(path);
}

void FaultInjectingFileSystem::Delete(const std::string& path) {
    Check(FileOperation::Delete, path);
    inner.Delete(path);
}

std::vector<std::string> FaultInjectingFileSystem::List(const std::string& folder,
                                                        const std::string& pattern) {
    // Rules see the folder, not the files in it: "*.pelko" does not fail a listing of "saves".
    Check(FileOperation::List, folder);
    return inner.List(folder, pattern);
}

void FaultInjectingFileSystem::CreateFolder(const std::string& path) {
    Check(FileOperation::CreateFolder, path);
    inner.CreateFolder(path);
}

} // namespace engine

/*
 * Holds what file system implementations share: the error type, a default content check, name
 * matching for listings and the naming of temporaries. Apart from the counter behind the temporary
 * names, nothing here keeps state between calls.
 */
#include "engine/files/FileSystem.h"

#include <atomic>
#include <cstdint>
#include <unistd.h>

#include <fmt/core.h>

namespace engine {

// The base class is initialised first, so the message is formatted before path is moved from.
FileError::FileError(std::string_view action, std::string path, std::error_code code)
    : std::runtime_error(fmt::format("Could not {} '{}': {}", action, path, code.message())),
      path(std::move(path)), code(code) {}

namespace {

bool MatchesFrom(std::string_view name, std::string_view pattern) {
    // Iterative matcher with one backtrack point: on a mismatch after a '*', let that '*'
    // swallow one more character. Linear in practice, no recursion on hostile patterns.
    size_t n = 0;
    size_t p = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Example: for "a.b.c" and "*.c", starN goes from 0 to 3, when the '*' covers "a.b"
            // and ".c" fits the rest.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

// Asking Exists first makes a missing file a plain false instead of a FileError.
bool FileSystem::Holds(const std::string& path, std::string_view text) {
    return Exists(path) && ReadAllText(path) == text;
}

bool MatchesGlob(std::string_view name, std::string_view pattern) {
    if (!name.empty() && name.front() == '.' && (pattern.empty() || pattern.front() != '.')) {
        return false;
    }
    return MatchesFrom(name, pattern);
}

std::string TemporaryPathFor(const std::string& path) {
    static std::atomic<std::uint64_t> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder part keeps its slash, so the temporary stays in the target's folder, where rename
    // can replace the target.
    return fmt::format("{}.{}.tmp-{}-{}", folder, name, static_cast<long>(::getpid()), ++counter);
}

} // namespace engine

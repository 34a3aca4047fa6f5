/*
 * Checks how the default data folder is chosen from environment variables and how path parts are
 * joined. ScopedEnv sets the variables for one case and puts the old values back, so cases and
 * other tests do not affect each other.
 */
#include "engine/files/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace engine {
namespace {

// Sets or unsets an environment variable for one scope and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // The old value is copied into a string before Apply runs, since setenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv(name)) {
            previous = old;
        }
        Apply(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    // An empty optional means the variable was unset before, which differs from being set to an
    // empty string, so it is unset again.
    ~ScopedEnv() { Apply(previous ? previous->c_str() : nullptr); }

private:
    void Apply(const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name;
    std::optional<std::string> previous;
};

struct DataFolderCase {
    const char* xdgDataHome;
    const char* home;
    const char* expected; // nullptr: under the current folder
};

TEST(DataFolder, PrefersAbsoluteXdgDataHomeThenHome) {
    // A relative or empty XDG_DATA_HOME is passed over for HOME, and an empty HOME counts as
    // unset. A trailing slash does not double up in the result.
    const DataFolderCase cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/demolition"},
        {"/xdg/data/", "/home/p", "/xdg/data/demolition"},
        {"relative/data", "/home/p", "/home/p/.local/share/demolition"},
        {"", "/home/p", "/home/p/.local/share/demolition"},
        {nullptr, "/home/p/", "/home/p/.local/share/demolition"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
    };
    for (const DataFolderCase& c : cases) {
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        const ScopedEnv home("HOME", c.home);
        const std::string expected = c.expected != nullptr
                                         ? c.expected
                                         : (std::filesystem::current_path() / "demolition-data").string();
        EXPECT_EQ(DefaultDataFolder(), expected)
            << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

TEST(DataFolder, UsesTheGivenAppName) {
    const ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(DefaultDataFolder("other"), "/xdg/other");
}

TEST(DataFolder, JoinPathPutsExactlyOneSlashBetween) {
    EXPECT_EQ(JoinPath("/a", "b.pelko"), "/a/b.pelko");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    // Slashes are trimmed on both sides of the joint. When one part is empty, as in two cases
    // below, no slash is added.
    EXPECT_EQ(JoinPath("/a//", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("/", "b"), "/b");
    EXPECT_EQ(JoinPath("a", "b/c"), "a/b/c");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_EQ(JoinPath("/a", ""), "/a");
}

} // namespace
} // namespace engine

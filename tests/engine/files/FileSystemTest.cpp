/*
 * Checks the helpers that file systems share: glob matching on names, paths for temporary files,
 * and the text of FileError. The first two depend on each other, because a temporary stays out of
 * listings only while its leading dot keeps wildcards from matching.
 */
#include "engine/files/FileSystem.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct GlobCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(FileSystem, MatchesGlobFollowsStarAndQuestionMark) {
    // '*' takes any run of characters, even none, and '?' takes exactly one. Neither matches a
    // leading dot, so ".pelko" fails against "*.pelko" although the star could be empty. Case
    // matters, and the pattern must cover the whole name.
    const GlobCase cases[] = {
        {"GridData.pelko", "*.pelko", true},
        {"GridData.pelko.bak", "*.pelko", false},
        {"pelko", "*.pelko", false},
        {".pelko", "*.pelko", false},
        {"LevelProgressSave_3.pelko", "LevelProgressSave_*", true},
        {"LevelProgressSave_", "LevelProgressSave_*", true},
        {"XLevelProgressSave_3", "LevelProgressSave_*", false},
        {"Slot1.pelko", "Slot?.pelko", true},
        {"Slot12.pelko", "Slot?.pelko", false},
        {"Slot.pelko", "Slot?.pelko", false},
        {"abcabd", "*abd", true}, // needs the '*' to give back characters it first took
        {"aXbXc", "a*b*c", true},
        {"aXbXd", "a*b*c", false},
        {"exact", "exact", true},
        {"Exact", "exact", false},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {".hidden", "*", false},
        {".hidden", "?hidden", false},
        {".hidden", ".*", true},
    };
    for (const GlobCase& c : cases) {
        EXPECT_EQ(MatchesGlob(c.name, c.pattern), c.matches)
            << "'" << c.name << "' against '" << c.pattern << "'";
    }
}

TEST(FileSystem, TemporaryPathsAreUniqueHiddenSiblings) {
    const std::string first = TemporaryPathFor("/saves/GridData.pelko");
    const std::string second = TemporaryPathFor("/saves/GridData.pelko");
    EXPECT_NE(first, second);
    ASSERT_EQ(first.rfind("/saves/.GridData.pelko.tmp-", 0), 0u) << first;
    // MatchesGlob gets a bare name here, so the folder part is cut off after the last slash.
    const std::string name = first.substr(first.rfind('/') + 1);
    // The last two patterns would fit the name if a wildcard could take its leading dot, so they
    // test that rule directly.
    for (const char* pattern : {"*", "*.pelko", "GridData*", "*GridData.pelko*", "?GridData.pelko*"}) {
        EXPECT_FALSE(MatchesGlob(name, pattern)) << name << " against " << pattern;
    }
}

TEST(FileSystem, FileErrorNamesPathAndReason) {
    // The operation word goes into the message as given: "write" becomes "Could not write".
    const FileError error("write", "/x/y.pelko", std::make_error_code(std::errc::no_space_on_device));
    EXPECT_STREQ(error.what(), "Could not write '/x/y.pelko': No space left on device");
    EXPECT_EQ(error.Path(), "/x/y.pelko");
    EXPECT_EQ(error.Code(), std::errc::no_space_on_device);
}

} // namespace
} // namespace engine

/*
 * Checks a keyed store that mirrors itself to a JSON file, comparing what Get returns with the
 * exact text on disk. A test either lets a database write its own file and reads it back raw, or
 * plants a file first and opens a database over it. Loading happens in the constructor, so planted
 * text and read faults have to be in place before the database is declared. Key order in the file
 * counts, since whole strings are compared.
 */
#include "game/persistence/ValueDatabase.h"

#include "tests/game/persistence/PersistenceFixture.h"

#include <string>

namespace game {
namespace {

using engine::Fault;
using engine::LogCapture;
using engine::LogLevel;

using ValueDatabaseTest = test::PersistenceTest;

TEST_F(ValueDatabaseTest, NewDatabaseWritesItsEmptyFileAtOnceAndEachSetAfterwards) {
    ValueDatabase<int> scores("scores");

    // The name joins the given name, a type name and a suffix: int gives Int32, std::string gives
    // String, float gives Single. A change to any part would leave earlier saves under a name that
    // is no longer looked up.
    EXPECT_EQ(scores.GetSaveName(), "scores_Int32_Database");
    EXPECT_EQ(ReadRaw("scores_Int32_Database.pelko"), R"({"keys":[],"values":[]})");

    scores.Set("a", 3);
    EXPECT_EQ(ReadRaw("scores_Int32_Database.pelko"), R"({"keys":["a"],"values":[3]})");
    scores.Set("b", -1);
    scores.Set("a", 5); // keeps its place
    EXPECT_EQ(ReadRaw("scores_Int32_Database.pelko"), R"({"keys":["a","b"],"values":[5,-1]})");
}

TEST_F(ValueDatabaseTest, ReopenedDatabaseHasTheSavedValues) {
    {
        ValueDatabase<std::string> names("names");
        names.Set("car", "Rusty");
        names.Set("city", "Ost");
    }
    // The first database is gone at the closing brace, so this one has to load what the two Set
    // calls wrote.
    ValueDatabase<std::string> names("names");

    EXPECT_EQ(names.GetSaveName(), "names_String_Database");
    EXPECT_EQ(names.Get("car", ""), "Rusty");
    EXPECT_EQ(names.Get("city", ""), "Ost");
    EXPECT_EQ(names.Get("boat", "none"), "none");
    ASSERT_EQ(names.database().size(), 2u);
    EXPECT_EQ(names.database()[0].first, "car");
}

TEST_F(ValueDatabaseTest, LaterDuplicateKeyInTheFileWins) {
    // Entries are read in order: x becomes 1.5, then 3.25 from the third slot, and the size is 2
    // rather than 3. The bare 2 also has to load as a float.
    WriteRaw("dup_Single_Database.pelko", R"({"keys":["x","y","x"],"values":[1.5,2,3.25]})");

    ValueDatabase<float> values("dup");

    EXPECT_EQ(values.Get("x", 0), 3.25f);
    EXPECT_EQ(values.Get("y", 0), 2.0f);
    EXPECT_EQ(values.database().size(), 2u);
}

TEST_F(ValueDatabaseTest, WithoutAutoSaveOnlySaveToDiskAndClearWrite) {
    ValueDatabase<int> scores("quiet");
    // The constructor has already written the empty lists by now, so the first Set changes memory
    // alone and the file still shows no keys.
    scores.SetAutoSave(false);

    scores.Set("a", 1);
    EXPECT_EQ(ReadRaw("quiet_Int32_Database.pelko"), R"({"keys":[],"values":[]})");
    EXPECT_TRUE(scores.SaveToDisk());
    EXPECT_EQ(ReadRaw("quiet_Int32_Database.pelko"), R"({"keys":["a"],"values":[1]})");

    // Clear writes even though automatic saving is still off. The fallback of -7 can't be confused
    // with the stored 1 or with a zeroed int.
    scores.Clear();
    EXPECT_EQ(scores.Get("a", -7), -7);
    EXPECT_EQ(ReadRaw("quiet_Int32_Database.pelko"), R"({"keys":[],"values":[]})");
}

TEST_F(ValueDatabaseTest, CorruptFileIsLoggedAndKeptUntilTheFirstChange) {
    WriteRaw("scores_Int32_Database.pelko", R"({"keys":["a"],"values":["three"]})");
    LogCapture log;

    // A string where an int belongs makes the load fail. The database starts empty but, unlike a
    // new one, writes nothing, so the old text stays on disk until Set replaces it.
    ValueDatabase<int> scores("scores");

    EXPECT_TRUE(HasErrorStartingWith(log, "LoadFromDisk errored out: "));
    EXPECT_EQ(scores.Get("a", 0), 0);
    EXPECT_EQ(ReadRaw("scores_Int32_Database.pelko"), R"({"keys":["a"],"values":["three"]})");

    scores.Set("a", 3);
    EXPECT_EQ(ReadRaw("scores_Int32_Database.pelko"), R"({"keys":["a"],"values":[3]})");
}

TEST_F(ValueDatabaseTest, PassingReadErrorDoesNotReplaceTheSavedValues) {
    {
        ValueDatabase<int> scores("scores");
        scores.Set("a", 3);
    }
    // Armed once the good file exists, so the fault hits the load in the next constructor. If that
    // database then saved its empty state, the last one would read 0 instead of 3.
    faults->FailNextRead(Fault::IoError);
    {
        ValueDatabase<int> unlucky("scores");
        EXPECT_EQ(unlucky.Get("a", 0), 0);
    }
    ValueDatabase<int> scores("scores");
    EXPECT_EQ(scores.Get("a", 0), 3);
}

TEST_F(ValueDatabaseTest, ListsOfDifferentLengthKeepTheCompleteEntries) {
    WriteRaw("odd_Int32_Database.pelko", R"({"keys":["a","b","c"],"values":[1,2]})");
    LogCapture log;

    // Keys and values pair up by index, giving a=1 and b=2. The key c has no partner and is
    // dropped, so Get returns its fallback.
    ValueDatabase<int> odd("odd");

    EXPECT_EQ(odd.Get("a", 0), 1);
    EXPECT_EQ(odd.Get("b", 0), 2);
    EXPECT_EQ(odd.Get("c", 0), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "odd_Int32_Database"));
}

TEST_F(ValueDatabaseTest, FailedSaveKeepsTheValueInMemoryAndThePreviousFile) {
    ValueDatabase<int> scores("scores");
    scores.Set("a", 1);
    faults->FailNextWrite(Fault::DiskFull);
    LogCapture log;

    // The save fails after the value has changed, so memory holds 2 while the file still holds 1.
    // The caller learns of it through the log.
    scores.Set("a", 2);

    EXPECT_TRUE(HasErrorStartingWith(log, "SaveToDisk errored out: "));
    EXPECT_EQ(scores.Get("a", 0), 2);
    EXPECT_EQ(ReadRaw("scores_Int32_Database.pelko"), R"({"keys":["a"],"values":[1]})");
}

} // namespace
} // namespace game

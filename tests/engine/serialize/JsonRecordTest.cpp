/*
 * Checks that structs with a declared field list can be turned into JSON text and read back.
 * Sample records come first, with compile-time checks on which types are accepted; the tests then
 * cover writing, reading, floats and errors. Writing has two routes, ToJsonText straight from the
 * fields and ToJson through a tree, and several tests require both to give the same text. Reading
 * either builds a fresh record or lays the JSON over an existing one, where absent members keep
 * their values. FullEverything supplies the record that the larger tests write, overwrite or try
 * to damage.
 */
#include "engine/serialize/JsonRecord.h"

#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::FromJson;
using engine::FromJsonText;
using engine::FromJsonTextOverwrite;
using engine::JsonError;
using engine::Quaternion;
using engine::ToJson;
using engine::ToJsonText;
using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;
using engine::Vector3Int;
using testing::HasSubstr;
using testing::StartsWith;

// The values have gaps, so a 3 in the text shows that the enumerator's value is written and not
// its position. The one-byte type sets the accepted range to 0..255.
enum class Material : std::uint8_t { Wood = 0, Stone = 3, Steel = 7 };

// RECORD_FIELDS names the members that are mapped, and the text follows its order. The initial
// values matter as well: a member missing from the JSON keeps them, so health reads as 10 when it
// is absent.
struct BreakableObjectData {
    std::string id{};
    int health = 10;
    Material material = Material::Wood;
    Vector2Int pos{};
    bool operator==(const BreakableObjectData&) const = default;
    RECORD_FIELDS(BreakableObjectData, id, health, material, pos)
};

struct SaveData {
    int version = 1;
    bool operator==(const SaveData&) const = default;
    RECORD_FIELDS(SaveData, version)
};

// Lists only its own members and names SaveData as the base, whose version is then written first.
struct GridData : SaveData {
    std::vector<Vector2Int> destroyedBreakablePoses{};
    std::vector<Vector2Int> removedBreakablePoses{};
    std::vector<BreakableObjectData> breakableObjects{};
    bool operator==(const GridData&) const = default;
    RECORD_FIELDS_WITH_BASE(GridData, SaveData, destroyedBreakablePoses, removedBreakablePoses,
                            breakableObjects)
};

// Gathers the kinds of member under test, from integers of several widths to nested records,
// lists, optionals and a map. A new kind needs a member here, its name in the list below, a value
// in FullEverything and its piece of the expected text.
struct Everything {
    bool flag = false;
    std::int8_t small = 0;
    std::uint16_t count = 0;
    std::int64_t big = 0;
    std::uint64_t huge = 0;
    char letter = 'a';
    float ratio = 0;
    double precise = 0;
    std::string name{};
    Material material = Material::Wood;
    Vector2Int cell{};
    Vector3Int voxel{};
    Vector2 point{};
    Vector3 position{};
    Quaternion rotation{};
    Color tint{};
    BreakableObjectData object{};
    std::vector<BreakableObjectData> objects{};
    std::vector<std::vector<int>> grid{};
    std::vector<bool> switches{};
    std::vector<float> samples{};
    std::optional<int> bonus{};
    std::optional<Vector2Int> target{};
    std::map<std::string, BreakableObjectData> byName{};
    bool operator==(const Everything&) const = default;
    RECORD_FIELDS(Everything, flag, small, count, big, huge, letter, ratio, precise, name, material, cell,
                  voxel, point, position, rotation, tint, object, objects, grid, switches, samples, bonus,
                  target, byName)
};

// Each of the 48 fields starts with its own index, so a test can work out both the name and the
// value expected at any position.
struct Wide {
    // clang-format off
    int f0 = 0; int f1 = 1; int f2 = 2; int f3 = 3; int f4 = 4; int f5 = 5; int f6 = 6; int f7 = 7;
    int f8 = 8; int f9 = 9; int f10 = 10; int f11 = 11; int f12 = 12; int f13 = 13; int f14 = 14; int f15 = 15;
    int f16 = 16; int f17 = 17; int f18 = 18; int f19 = 19; int f20 = 20; int f21 = 21; int f22 = 22; int f23 = 23;
    int f24 = 24; int f25 = 25; int f26 = 26; int f27 = 27; int f28 = 28; int f29 = 29; int f30 = 30; int f31 = 31;
    int f32 = 32; int f33 = 33; int f34 = 34; int f35 = 35; int f36 = 36; int f37 = 37; int f38 = 38; int f39 = 39;
    int f40 = 40; int f41 = 41; int f42 = 42; int f43 = 43; int f44 = 44; int f45 = 45; int f46 = 46; int f47 = 47;
    // clang-format on
    RECORD_FIELDS(Wide, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18,
                  f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36,
                  f37, f38, f39, f40, f41, f42, f43, f44, f45, f46, f47)
};

// The starting -1 is not among the values tested, so a member that was not read would show up.
struct FloatHolder {
    float value = -1;
    RECORD_FIELDS(FloatHolder, value)
};

// A derived struct that forgets its own list must not pass as its base's record.
struct ForgotFields : SaveData {
    int extra = 0;
};
static_assert(engine::JsonRecord<GridData>);
// ForgotFields has no list of its own. If it were accepted, extra would be left out of the text
// unnoticed.
static_assert(!engine::JsonRecord<ForgotFields>);

struct CellWithExtra {
    int x = 0;
    int y = 0;
    int extra = 0;
};
struct MixedPair {
    int x = 0;
    float y = 0;
};
// The math types map by their member shape; a struct with anything more, or mixed component types, has no
// mapping.
static_assert(engine::detail::Shape<Vector2Int> && engine::detail::Shape<Vector3Int> &&
              engine::detail::Shape<Vector2> && engine::detail::Shape<Vector3> &&
              engine::detail::Shape<Quaternion> && engine::detail::Shape<Color>);
static_assert(!engine::detail::Shape<CellWithExtra> && !engine::detail::Shape<MixedPair>);

// Builds a fresh record each time, so tests can change one copy and compare it with another. The
// integers sit on the edges of their types, such as -128 and 65535, where a wrong width or sign
// would show.
Everything FullEverything() {
    Everything e;
    e.flag = true;
    e.small = -128;
    e.count = 65535;
    e.big = std::numeric_limits<std::int64_t>::min();
    e.huge = std::numeric_limits<std::uint64_t>::max();
    e.letter = 'z';
    // The same decimal is used for the float and the double below. Both must be written as 0.1,
    // though the float widened to double would print as 0.10000000149011612.
    e.ratio = 0.1f;
    e.precise = 0.1;
    e.name = "Caf\xC3\xA9 \xE2\x98\x95";
    e.material = Material::Steel;
    e.cell = {-3, 4};
    e.voxel = {1, 2, 3};
    e.point = {0.5f, -2.25f};
    e.position = {1.0f / 3.0f, 0.0f, 7.0f};
    e.rotation = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
    e.tint = {1.0f, 0.5f, 0.25f, 0.0f};
    e.object = {.id = "crate", .health = 3, .material = Material::Stone, .pos = {5, 6}};
    e.objects = {{.id = "a"}, {.id = "b", .health = 0, .pos = {1, 1}}};
    e.grid = {{1, 2}, {}, {3}};
    e.switches = {true, false, true};
    // -0.0f checks that the sign of zero is kept, which == cannot see. 16777216 is 2^24, beyond
    // which float no longer holds every whole number.
    e.samples = {0.3f, -0.0f, 16777216.0f};
    e.bonus = 12;
    e.target = std::nullopt;
    // zeta goes in first, but std::map orders by key, so alpha comes first in the text.
    e.byName = {{"zeta", {.id = "z"}}, {"alpha", {.id = "q", .health = 2}}};
    return e;
}

// --- Writing ---

TEST(JsonRecord, WritesEveryFieldKindInDeclarationOrder) {
    // letter is written as the number 122, the code of 'z', and whole floats keep their ".0". An
    // empty optional becomes null instead of being left out. The literal is split around the name
    // because raw strings do not process \x escapes.
    const std::string expected =
        R"({"flag":true,"small":-128,"count":65535,"big":-9223372036854775808,"huge":18446744073709551615,)"
        R"("letter":122,"ratio":0.1,"precise":0.1,"name":"Caf)"
        "\xC3\xA9 \xE2\x98\x95"
        R"(","material":7,"cell":{"x":-3,"y":4},"voxel":{"x":1,"y":2,"z":3},"point":{"x":0.5,"y":-2.25},)"
        R"("position":{"x":0.33333334,"y":0.0,"z":7.0},"rotation":{"x":0.0,"y":0.70710677,"z":0.0,"w":0.70710677},)"
        R"("tint":{"r":1.0,"g":0.5,"b":0.25,"a":0.0},"object":{"id":"crate","health":3,"material":3,"pos":{"x":5,"y":6}},)"
        R"("objects":[{"id":"a","health":10,"material":0,"pos":{"x":0,"y":0}},)"
        R"({"id":"b","health":0,"material":0,"pos":{"x":1,"y":1}}],"grid":[[1,2],[],[3]],)"
        R"("switches":[true,false,true],"samples":[0.3,-0.0,16777216.0],"bonus":12,"target":null,)"
        R"("byName":{"alpha":{"id":"q","health":2,"material":0,"pos":{"x":0,"y":0}},)"
        R"("zeta":{"id":"z","health":10,"material":0,"pos":{"x":0,"y":0}}}})";
    EXPECT_EQ(ToJsonText(FullEverything()), expected);
    // The text is written straight from the fields; the tree says the same.
    EXPECT_EQ(engine::DumpJsonText(ToJson(FullEverything())), expected);
}

TEST(JsonRecord, WritesBaseFieldsBeforeDerivedFields) {
    // The first inner braces fill the SaveData base, which comes before GridData's own members in
    // aggregate initialisation.
    const GridData grid{{.version = 4}, {{1, 2}}, {}, {{.id = "wall", .health = 1}}};
    EXPECT_EQ(ToJsonText(grid),
              R"({"version":4,"destroyedBreakablePoses":[{"x":1,"y":2}],"removedBreakablePoses":[],)"
              R"("breakableObjects":[{"id":"wall","health":1,"material":0,"pos":{"x":0,"y":0}}]})");
}

TEST(JsonRecord, WritesNonAsciiTextAsUtf8Bytes) {
    const BreakableObjectData object{.id = "\xC3\xA9\xE2\x98\x95\xF0\x9D\x84\x9E"};
    const std::string text = ToJsonText(object);
    EXPECT_THAT(text, StartsWith(R"({"id":")"
                                 "\xC3\xA9\xE2\x98\x95\xF0\x9D\x84\x9E\""));
    EXPECT_THAT(text, testing::Not(HasSubstr("\\u")));
    // Escapes in the input decode to the same bytes.
    EXPECT_EQ(FromJsonText<BreakableObjectData>(R"({"id":"\u00e9\u2615\ud834\udd1e"})").id, object.id);
}

TEST(JsonRecord, InvalidUtf8InAStringIsWrittenAsReplacementCharacter) {
    // The byte FF cannot occur in UTF-8. The literal is split because b is a hex digit and would
    // otherwise be taken into the \x escape.
    const BreakableObjectData object{.id = "a\xFF"
                                           "b"};
    EXPECT_THAT(ToJsonText(object), StartsWith(R"({"id":"a)"
                                               "\xEF\xBF\xBD"
                                               R"(b")"));
}

TEST(JsonRecord, NonFiniteFloatsAreWrittenAsZeroWithAWarningNamingTheMember) {
    // The warnings are expected, so they are kept off stderr while the capture counts them; the
    // old setting is put back before the checks run.
    const bool stderrWas = engine::Log::StderrEnabled();
    engine::Log::SetStderrEnabled(false);
    engine::LogCapture capture;
    Everything e;
    e.ratio = std::numeric_limits<float>::quiet_NaN();
    e.samples = {1.0f, -std::numeric_limits<float>::infinity()};
    e.precise = std::numeric_limits<double>::infinity();
    const nlohmann::ordered_json json = ToJson(e);
    const std::string text = ToJsonText(e);
    engine::Log::SetStderrEnabled(stderrWas);

    EXPECT_EQ(text, engine::DumpJsonText(json));

    EXPECT_EQ(json["ratio"].dump(), "0.0");
    EXPECT_EQ(json["precise"].dump(), "0.0");
    EXPECT_EQ(json["samples"].dump(), "[1.0,0.0]");
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 6U); // each member once by the tree, once by the text
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "'ratio'"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "'samples[1]'"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "'precise'"));
}

TEST(JsonRecord, FortyEightFieldsAreAllWrittenInOrder) {
    const nlohmann::ordered_json json = ToJson(Wide{});
    ASSERT_EQ(json.size(), 48U);
    int position = 0;
    // ordered_json keeps insertion order, so the loop sees the fields as they were written.
    for (const auto& [key, value] : json.items()) {
        EXPECT_EQ(key, "f" + std::to_string(position));
        EXPECT_EQ(value, position);
        ++position;
    }
    Wide changed;
    // The two ends of the list are changed because a list cut short would show there: f47 would
    // come back as 47 instead of -1.
    changed.f47 = -1;
    changed.f0 = 99;
    const Wide back = FromJsonText<Wide>(ToJsonText(changed));
    EXPECT_EQ(back.f47, -1);
    EXPECT_EQ(back.f0, 99);
    EXPECT_EQ(back.f23, 23);
}

// A list entry made of integers only, as the pieces on the roads are saved.
struct PieceEntry {
    // The sizes add up without gaps: 4 for price, 8 for cell, 1 each for material and thrown and 2
    // for layer make 16 bytes.
    std::int32_t price = 0;
    Vector2Int cell{};
    Material material = Material::Wood;
    bool thrown = false;
    std::uint16_t layer = 0; // no padding: padding bytes would make equal entries differ
    bool operator==(const PieceEntry&) const = default;
    RECORD_FIELDS(PieceEntry, price, cell, material, thrown, layer)
};

struct PieceList {
    std::vector<PieceEntry> pieces{};
    std::vector<Vector3> marks{}; // floats: written value by value
    RECORD_FIELDS(PieceList, pieces, marks)
};

static_assert(engine::detail::IS_BYTE_KEYED_RECORD<PieceEntry>);
// A std::string can keep its text outside the struct, so equal bytes would not mean equal
// contents, nor the other way round.
static_assert(!engine::detail::IS_BYTE_KEYED_RECORD<BreakableObjectData>); // a string
static_assert(!engine::detail::IS_BYTE_KEYED_RECORD<Vector3>);

TEST(JsonRecord, ListsOfIntegerRecordsKeepTheirTextOverRepeatedWritesAndClashingEntries) {
    // More distinct entries than the text memo has slots, changed between writes as a save changes them:
    // every text must be the one the tree gives, whichever entry held a slot before.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> price(-3, 40);
    std::uniform_int_distribution<int> cell(-60, 60);
    std::uniform_int_distribution<int> pick(0, 2);
    const Material materials[] = {Material::Wood, Material::Stone, Material::Steel};
    const auto entry = [&] {
        // Braces evaluate their elements left to right, so the draws happen in a fixed order. The
        // largest layer is 2 * 30000 = 60000, which fits in 16 bits.
        return PieceEntry{price(random), Vector2Int{cell(random), cell(random)}, materials[pick(random)],
                          pick(random) == 0, static_cast<std::uint16_t>(pick(random) * 30000)};
    };
    PieceList list;
    list.pieces.push_back({std::numeric_limits<std::int32_t>::min(), {-1, 0}, Material::Steel, true, 65535});
    list.pieces.push_back({std::numeric_limits<std::int32_t>::max(), {0, -1}, Material::Wood, false, 0});
    list.marks = {{0.1f, 2.0f, -0.0f}};
    // Each round adds 900 entries and removes 200, so the list grows by 700: 702 after the first
    // round and 8402 after the last.
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 900; ++i) {
            list.pieces.push_back(entry());
        }
        // The check for an empty list also keeps the modulo below from dividing by zero.
        for (int i = 0; i < 200 && !list.pieces.empty(); ++i) {
            list.pieces.erase(list.pieces.begin() +
                              static_cast<std::ptrdiff_t>(random() % list.pieces.size()));
        }
        // Changes an entry in place, so its old text must not be reused just because it sits at
        // the same index.
        list.pieces[random() % list.pieces.size()].cell.x += 1;
        const std::string expected = engine::DumpJsonText(ToJson(list));
        ASSERT_EQ(ToJsonText(list), expected) << "round " << round;
        // The second write meets a memo already filled by the first and has to give the same text.
        ASSERT_EQ(ToJsonText(list), expected) << "round " << round << ", written again";
    }
    EXPECT_EQ(FromJsonText<PieceList>(ToJsonText(list)).pieces, list.pieces);
}

// --- Reading ---

TEST(JsonRecord, RoundTripKeepsEveryField) {
    const Everything original = FullEverything();
    const std::string text = ToJsonText(original);
    const Everything back = FromJsonText<Everything>(text);
    EXPECT_EQ(back, original);
    // The math types compare approximately; the shortest text pins every float exactly.
    EXPECT_EQ(ToJsonText(back), text);

    const GridData grid{
        {.version = 2}, {{1, 2}, {-7, 0}}, {{3, 3}}, {{.id = "a", .material = Material::Steel}, {}}};
    EXPECT_EQ(FromJsonText<GridData>(ToJsonText(grid)), grid);
}

TEST(JsonRecord, MissingMembersKeepInitialValuesAndUnknownMembersAreIgnored) {
    const GridData grid = FromJsonText<GridData>(
        R"({"breakableObjects":[{"id":"a","future":[1,2]},{"pos":{"y":5}}],"unknown":{"deep":true}})");
    EXPECT_EQ(grid.version, 1);
    EXPECT_TRUE(grid.destroyedBreakablePoses.empty());
    ASSERT_EQ(grid.breakableObjects.size(), 2U);
    EXPECT_EQ(grid.breakableObjects[0], (BreakableObjectData{.id = "a"}));
    // Only pos.y was given, so id, health, material and even the x beside it keep their initial
    // values.
    EXPECT_EQ(grid.breakableObjects[1], (BreakableObjectData{.pos = {0, 5}}));
}

TEST(JsonRecord, MembersAreFoundInAnyOrder) {
    const BreakableObjectData object =
        FromJsonText<BreakableObjectData>(R"({"pos":{"y":2,"x":1},"material":3,"health":4,"id":"r"})");
    EXPECT_EQ(object,
              (BreakableObjectData{.id = "r", .health = 4, .material = Material::Stone, .pos = {1, 2}}));
}

TEST(JsonRecord, OverwriteChangesOnlyPresentMembersAndReplacesWholeLists) {
    Everything e = FullEverything();
    // cell and object are only partly given, so cell.y stays 4 and object.id stays "crate". Lists
    // and maps start over: byName loses alpha and zeta, and its new entry is built from initial
    // values with health 1.
    FromJsonTextOverwrite(
        R"({"cell":{"x":9},"grid":[[5]],"byName":{"only":{"health":1}},"object":{"health":8}})", e);

    Everything expected = FullEverything();
    expected.cell.x = 9;
    expected.grid = {{5}};
    expected.byName = {{"only", {.health = 1}}};
    expected.object.health = 8;
    EXPECT_EQ(e, expected);
}

TEST(JsonRecord, NullKeepsTheCurrentValueExceptThatItEmptiesAnOptional) {
    Everything e = FullEverything();
    // The grid had {1, 2} as its first row. The list is rebuilt, so the null there keeps the value
    // of a new, empty row and not the old one.
    FromJsonTextOverwrite(R"({"name":null,"cell":null,"objects":null,"bonus":null,"grid":[null,[1]]})", e);
    EXPECT_EQ(e.name, FullEverything().name);
    EXPECT_EQ(e.cell, FullEverything().cell);
    EXPECT_EQ(e.objects, FullEverything().objects);
    EXPECT_EQ(e.bonus, std::nullopt);
    EXPECT_EQ(e.grid, (std::vector<std::vector<int>>{{}, {1}}));

    // target was empty, so the read starts from an initial Vector2Int: x is 0 and y is 3.
    FromJsonTextOverwrite(R"({"target":{"y":3}})", e);
    EXPECT_EQ(e.target, (Vector2Int{0, 3}));
}

TEST(JsonRecord, NumbersConvertOnlyWhereNoInformationIsLost) {
    // Integers may fill floating-point members, as 2 does for ratio. The other direction is
    // refused even for 2.0, as the error cases further down show.
    const Everything e = FromJsonText<Everything>(
        R"({"ratio":2,"precise":-5,"huge":18446744073709551615,"small":-128,"material":5,"samples":[1,2.5]})");
    EXPECT_EQ(e.ratio, 2.0f);
    EXPECT_EQ(e.precise, -5.0);
    EXPECT_EQ(e.huge, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(e.small, -128);
    // Enums take any value of the underlying type, as the component engine's do.
    EXPECT_EQ(static_cast<int>(e.material), 5);
    EXPECT_EQ(e.samples, (std::vector<float>{1.0f, 2.5f}));
}

TEST(JsonRecord, LeadingByteOrderMarkIsSkipped) {
    const std::string text = "\xEF\xBB\xBF{\"version\":7}";
    EXPECT_EQ(FromJsonText<SaveData>(text).version, 7);
    // Once the three mark bytes are skipped nothing is left, and empty text is a parse error.
    EXPECT_THROW(FromJsonText<SaveData>("\xEF\xBB\xBF"), JsonError);
}

// --- Floats ---

struct FloatCase {
    float value;
    const char* text;
};

class JsonRecordFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(JsonRecordFloat, WritesShortestTextAndReadsBackTheSameBits) {
    const FloatCase& c = GetParam();
    const std::string text = ToJsonText(FloatHolder{c.value});
    EXPECT_EQ(text, std::string(R"({"value":)") + c.text + "}");
    const float back = FromJsonText<FloatHolder>(text).value;
    // Bits are compared because == takes -0.0 and 0.0 as equal. memcpy copies them out without
    // breaking the aliasing rules.
    std::uint32_t backBits = 0;
    std::uint32_t valueBits = 0;
    std::memcpy(&backBits, &back, sizeof back);
    std::memcpy(&valueBits, &c.value, sizeof c.value);
    EXPECT_EQ(backBits, valueBits) << text;
}

// Some inputs are not the value they spell. 16777217 is 2^24 + 1, which float rounds to 16777216.
// 123456789 is stored as 123456792, and 123456790 has fewer significant digits yet reads back as
// the same float. Exponents have at least two digits, as in 1e-07.
INSTANTIATE_TEST_SUITE_P(
    TrickyFloats, JsonRecordFloat,
    testing::Values(FloatCase{0.1f, "0.1"}, FloatCase{1.0f / 3.0f, "0.33333334"},
                    FloatCase{16777217.0f, "16777216.0"}, FloatCase{16777215.0f, "16777215.0"},
                    FloatCase{1e-38f, "1e-38"}, FloatCase{FLT_MIN, "1.1754944e-38"},
                    FloatCase{FLT_TRUE_MIN, "1.4013e-45"}, FloatCase{FLT_MAX, "3.4028235e+38"},
                    FloatCase{-FLT_MAX, "-3.4028235e+38"}, FloatCase{-0.0f, "-0.0"},
                    FloatCase{0.1f + 0.2f, "0.3"}, FloatCase{123456789.0f, "123456790.0"},
                    FloatCase{3.14159265f, "3.1415927"}, FloatCase{20.025366f, "20.025366"},
                    FloatCase{1e-7f, "1e-07"}));

TEST(JsonRecord, FloatsOutsideTheFloatRangeAreErrorsButItsEdgeIsNot) {
    EXPECT_EQ(FromJsonText<FloatHolder>(R"({"value":3.4028235e38})").value, FLT_MAX);
    // This is slightly beyond FLT_MAX, about 3.40282347e38, but still rounds to it. Rounding to
    // nearest stops giving FLT_MAX at about 3.40282357e38, and the 3.4028236e38 below lies past
    // that.
    EXPECT_EQ(FromJsonText<FloatHolder>(R"({"value":-3.40282356e38})").value, -FLT_MAX);
    EXPECT_THROW(FromJsonText<FloatHolder>(R"({"value":3.4028236e38})"), JsonError);
    EXPECT_THROW(FromJsonText<FloatHolder>(R"({"value":-1e39})"), JsonError);
}

// --- Errors ---

struct ErrorCase {
    const char* text;
    const char* message;
};

class JsonRecordError : public testing::TestWithParam<ErrorCase> {};

TEST_P(JsonRecordError, ThrowsNamingTheMember) {
    const ErrorCase& c = GetParam();
    // EXPECT_THROW would not check the message, so the exception is caught by hand. ADD_FAILURE
    // then has to cover the case where nothing is thrown.
    try {
        (void)FromJsonText<Everything>(c.text);
        ADD_FAILURE() << "no error for " << c.text;
    } catch (const JsonError& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
}

// The paths count list entries from 0 and put map keys in quoted brackets, as in byName["a
// b"].pos.x. Two kinds of error are told apart: 2.0 for an integer is a type mismatch, while a
// whole number that does not fit is out of range. 9223372036854775808 is one above the largest
// signed 64-bit value, and the message has to show it without wrapping to a negative.
INSTANTIATE_TEST_SUITE_P(
    WrongShapes, JsonRecordError,
    testing::Values(
        ErrorCase{"[1,2]", "JSON must represent an object type."},
        ErrorCase{"42", "JSON must represent an object type."},
        ErrorCase{"\"text\"", "JSON must represent an object type."},
        ErrorCase{"null", "JSON must represent an object type."},
        ErrorCase{R"({"objects":[{},{},{"health":"x"}]})",
                  "JSON type mismatch at 'objects[2].health': expected integer, got string"},
        ErrorCase{R"({"objects":{}})", "JSON type mismatch at 'objects': expected array, got object"},
        ErrorCase{R"({"object":[]})", "JSON type mismatch at 'object': expected object, got array"},
        ErrorCase{R"({"count":1.5})", "JSON type mismatch at 'count': expected integer, got number 1.5"},
        ErrorCase{R"({"count":2.0})", "JSON type mismatch at 'count': expected integer, got number 2.0"},
        ErrorCase{R"({"count":1e3})", "JSON type mismatch at 'count': expected integer, got number 1000.0"},
        ErrorCase{R"({"flag":1})", "JSON type mismatch at 'flag': expected boolean, got integer 1"},
        ErrorCase{R"({"ratio":"0.5"})", "JSON type mismatch at 'ratio': expected number, got string"},
        ErrorCase{R"({"name":5})", "JSON type mismatch at 'name': expected string, got integer 5"},
        ErrorCase{R"({"cell":[1,2]})", "JSON type mismatch at 'cell': expected object, got array"},
        ErrorCase{R"({"tint":{"r":1,"g":true}})",
                  "JSON type mismatch at 'tint.g': expected number, got boolean"},
        ErrorCase{R"({"grid":[[1],[2,"x"]]})",
                  "JSON type mismatch at 'grid[1][1]': expected integer, got string"},
        ErrorCase{R"({"byName":{"a b":{"pos":{"x":0.5}}}})",
                  "JSON type mismatch at 'byName[\"a b\"].pos.x': expected integer, got number 0.5"},
        ErrorCase{R"({"target":"none"})", "JSON type mismatch at 'target': expected object, got string"},
        ErrorCase{R"({"small":300})", "JSON value out of range at 'small': 300 does not fit in -128..127"},
        ErrorCase{R"({"count":-1})", "JSON value out of range at 'count': -1 does not fit in 0..65535"},
        ErrorCase{R"({"big":9223372036854775808})",
                  "JSON value out of range at 'big': 9223372036854775808 does not fit in "
                  "-9223372036854775808..9223372036854775807"},
        ErrorCase{R"({"material":256})", "JSON value out of range at 'material': 256 does not fit in 0..255"},
        ErrorCase{R"({"samples":[0,1e39]})",
                  "JSON value out of range at 'samples[1]': 1e+39 does not fit in float"}));

TEST(JsonRecord, MalformedTextIsAParseErrorWithPosition) {
    // 1e400 is too large even for a double, so it counts as a parse error and not as a value out
    // of range. The last text puts a byte order mark before broken JSON.
    const char* const texts[] = {"",
                                 "{",
                                 R"({"flag":tru})",
                                 R"({"count":1,})",
                                 "{} trailing",
                                 "{\"name\":\"a\xFF\"}",
                                 R"({"precise":1e400})",
                                 "\xEF\xBB\xBF[1,"};
    for (const char* text : texts) {
        try {
            (void)FromJsonText<Everything>(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const JsonError& error) {
            EXPECT_THAT(error.what(), StartsWith("JSON parse error: ")) << text;
            // The nlohmann library starts its own messages with this tag, which must not get
            // through to the caller.
            EXPECT_THAT(error.what(), testing::Not(HasSubstr("[json.exception"))) << text;
        }
    }
    // No ADD_FAILURE is needed, since the same text is in the list above. Column 12 is the closing
    // brace, the first character that cannot continue "tru".
    try {
        (void)FromJsonText<Everything>(R"({"flag":tru})");
    } catch (const JsonError& error) {
        EXPECT_THAT(error.what(), StartsWith("JSON parse error: line 1, column 12: syntax error"));
    }
}

TEST(JsonRecord, FailedReadLeavesTheRecordUnchanged) {
    Everything e = FullEverything();
    // flag and name are valid and come before the bad entry, so a reader that wrote into e as it
    // went would have changed them by the time it threw.
    EXPECT_THROW(FromJsonTextOverwrite(R"({"flag":false,"name":"changed","objects":[{"health":"x"}]})", e),
                 JsonError);
    EXPECT_THROW(FromJsonTextOverwrite(R"({"flag":false,)", e), JsonError);
    // The in-memory route has to refuse a root that is not an object, just as the text route does.
    EXPECT_THROW(FromJson(nlohmann::ordered_json::array(), e), JsonError);
    EXPECT_EQ(e, FullEverything());
}

TEST(JsonRecord, FromJsonReadsAnInMemoryObject) {
    nlohmann::ordered_json json = ToJson(GridData{{.version = 3}, {{1, 1}}, {}, {}});
    // The tree held 3 until here, so reading 9 below shows that the record is filled from the
    // tree's present contents.
    json["version"] = 9;
    GridData grid;
    FromJson(json, grid);
    EXPECT_EQ(grid.version, 9);
    EXPECT_EQ(grid.destroyedBreakablePoses, (std::vector<Vector2Int>{{1, 1}}));
}

} // namespace

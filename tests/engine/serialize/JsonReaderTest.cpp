/*
 * Pins down how JSON text and values are checked on the way in: what is refused, and the wording
 * and place of the complaints. The tests share one pattern: a JsonFaults is built over a vector
 * and a document name, the read functions add to that vector and return an empty result on
 * failure, and the collected faults are then compared. Parsing is tried with tiny limits and with
 * the default ones, followed by single values. Last comes a nested object, whose reader has to be
 * asked for its fields before it can report unknown ones.
 */
#include "engine/serialize/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::JsonFault;
using engine::JsonFaults;
using Json = nlohmann::ordered_json;

namespace {

// Turns the faults into plain text so that one vector comparison checks their number, order, place
// and wording together.
std::vector<std::string> Lines(const std::vector<JsonFault>& faults) {
    std::vector<std::string> lines;
    for (const JsonFault& fault : faults) {
        lines.push_back(fault.ToString());
    }
    return lines;
}

// --- Limits ---

TEST(JsonReader, DocumentsBeyondTheLimitsAreRefusedWithTheirPlace) {
    const engine::JsonLimits small{.maxBytes = 64, .maxDepth = 3, .maxEntries = 4};
    struct Case {
        const char* what;
        std::string text;
        std::string error; // empty: parses
    };
    const Case cases[] = {
        {"within every limit", R"({"a": [[1, 2, 3, 4]], "b": "[[[[,,,,"})", ""},
        {"too long", std::string(65, ' '), "JSON text of 65 bytes is over the limit of 64 bytes"},
        {"too deep", "{\"a\":\n  [[[]]]}", "JSON nesting deeper than 3 levels at line 2, column 5"},
        {"too many elements", "[1, [1, 2, 3, 4, 5]]",
         "JSON array at line 1, column 5 has more than 4 entries"},
        {"too many members", R"({"a":1,"b":2,"c":3,"d":4,"e":5})",
         "JSON object at line 1, column 1 has more than 4 entries"},
        {"malformed but small", "[1, 2", "JSON parse error: line 1, column 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<JsonFault> out;
        JsonFaults faults("payload", out);
        const auto json = engine::ParseJsonDocument(c.text, faults, small);
        if (c.error.empty()) {
            EXPECT_TRUE(json.has_value()) << ::testing::PrintToString(Lines(out));
            continue;
        }
        EXPECT_FALSE(json.has_value());
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].place, "");
        // Only the start is compared, since the parser's own explanation may follow the position.
        EXPECT_EQ(out[0].message.substr(0, c.error.size()), c.error) << out[0].message;
    }
}

TEST(JsonReader, TheDefaultLimitsRefuseAMillionDeepDocumentAtOnce) {
    const std::string deep(1'000'000, '[');
    // ParseJsonText throws on refusal, where ParseJsonDocument above records a fault and returns
    // an empty result.
    EXPECT_THROW(engine::ParseJsonText(deep, engine::JsonLimits{}), engine::JsonError);
    // This text is well formed and one level deep, with 200,001 elements, so only its size can get
    // it refused.
    std::string wide = "[0";
    for (int i = 0; i < 200'000; ++i) {
        wide += ",0";
    }
    wide += "]";
    EXPECT_THROW(engine::ParseJsonText(wide, engine::JsonLimits{}), engine::JsonError);
}

// --- Values ---

TEST(JsonReader, ValuesOfTheWrongTypeOrOutOfRangeSayWhatWasExpectedAndFound) {
    using Read = std::function<bool(const Json&, JsonFaults&)>;
    const auto integer = [](engine::JsonIntegerRange range) -> Read {
        return [range](const Json& v, JsonFaults& f) {
            return engine::ReadJsonInteger(v, "n", f, range).has_value();
        };
    };
    const auto number = [](engine::JsonNumberRange range) -> Read {
        return [range](const Json& v, JsonFaults& f) {
            return engine::ReadJsonFloat(v, "n", f, range).has_value();
        };
    };
    // The position in this list is the enumerator's value, so with two names 0 and 1 are valid and
    // 2 is refused. The lambda below holds the list by reference, so the list must outlive the
    // cases.
    const std::vector<std::string_view> sets = {"Plain", "Set1"};
    const Read enumerator = [&sets](const Json& v, JsonFaults& f) {
        return engine::ReadJsonEnumerator(v, "n", f, sets, "one of \"Plain\", \"Set1\"").has_value();
    };
    struct Case {
        Read read;
        const char* json;
        std::string fault; // empty: read
    };
    // 6.0 is refused although it is whole, because it was written with a fraction. 3000000000 is
    // above the 32-bit maximum of 2147483647. With minIncluded off, 0 fails a minimum of 0 and the
    // message says "above"; the case after it includes the minimum and accepts 0.
    const Case cases[] = {
        {integer({}), "-7", ""},
        {integer({}), "6.0", "expected an integer, got the number 6.0"},
        {integer({}), "3000000000", "expected an integer within 32 bits, got the number 3000000000"},
        {integer({}), "18446744073709551615",
         "expected an integer within 32 bits, got the number 18446744073709551615"},
        {integer({.min = 1}), "0", "expected an integer from 1 to 2147483647, got the number 0"},
        {integer({.min = 0, .max = 100}), "\"5\"", "expected an integer from 0 to 100, got the string \"5\""},
        {number({}), "3.4028235e38", ""},
        {number({}), "1e39", "expected a number within the float range, got the number 1e+39"},
        {number({}), "null", "expected a number, got null"},
        {number({.min = 0, .minIncluded = false}), "0", "expected a number above 0, got the number 0"},
        {number({.min = 0}), "0", ""},
        {number({.min = 0, .max = 1}), "1.5", "expected a number from 0 to 1, got the number 1.5"},
        {enumerator, "\"Set1\"", ""},
        {enumerator, "1", ""},
        {enumerator, "2", "expected one of \"Plain\", \"Set1\" (or its value 0 to 1), got 2"},
        {enumerator, "\"set1\"",
         "unknown name \"set1\": expected one of \"Plain\", \"Set1\" (did you mean \"Set1\"?)"},
        {enumerator, "true", "expected one of \"Plain\", \"Set1\", got true"},
        {[](const Json& v, JsonFaults& f) { return engine::ReadJsonString(v, "n", f, true).has_value(); },
         "\"\"", "expected a non-empty string, got the string \"\""},
        {[](const Json& v, JsonFaults& f) { return engine::ReadJsonString(v, "n", f).has_value(); }, "5",
         "expected a string, got the number 5"},
        {[](const Json& v, JsonFaults& f) { return engine::ReadJsonBool(v, "n", f).has_value(); },
         "[\"0123456789\"]", "expected true or false, got an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<JsonFault> out;
        JsonFaults faults("f.json", out);
        const bool read = c.read(Json::parse(c.json), faults);
        EXPECT_EQ(read, c.fault.empty());
        EXPECT_EQ(Lines(out), c.fault.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{"f.json: n: " + c.fault});
        EXPECT_EQ(faults.Broken("n"), !c.fault.empty());
    }
    // A long string is cut in the message.
    std::vector<JsonFault> out;
    JsonFaults faults("f.json", out);
    engine::ReadJsonBool(Json(std::string(1000, 'x')), "n", faults);
    // The 1000 letters shrink to 37 and three dots, 40 characters between the quotes.
    EXPECT_EQ(out.at(0).message,
              "expected true or false, got the string \"" + std::string(37, 'x') + "...\"");
}

// --- Objects ---

TEST(JsonReader, ObjectsReadFieldByFieldNameMissingAndUnknownMembersAtTheirPlace) {
    const Json json = Json::parse(R"({"kinds": [{"id": "a", "health": 3, "extra": 1, "colour": "red"}, 5]})");
    std::vector<JsonFault> out;
    JsonFaults faults("b.json", out);
    // The document itself has the empty place, so its member is named "kinds" without a leading
    // dot.
    engine::JsonObjectReader root(json, "", faults);
    const Json* kinds = root.Required("kinds", "an array");
    ASSERT_NE(kinds, nullptr);
    engine::ReadJsonArray(*kinds, "kinds", faults, "an array",
                          [&](const Json& kind, const std::string& place) {
                              engine::JsonObjectReader fields(kind, place, faults);
                              // The second element is the number 5: its reader is not ok, so
                              // String gives no value and, as the expected list shows, adds no
                              // fault of its own.
                              EXPECT_EQ(fields.String("id").value_or("none"), fields.ok() ? "a" : "none");
                              fields.Integer("maxHealth");
                              EXPECT_EQ(fields.Optional("colour") != nullptr, fields.ok());
                              // Has to come after the reads, since the names asked for so far are
                              // the known ones. Called first, it would report "id" and "colour" as
                              // unknown too.
                              fields.ReportUnknownFields();
                          });
    root.ReportUnknownFields();
    EXPECT_EQ(Lines(out),
              (std::vector<std::string>{
                  "b.json: kinds[0].maxHealth: missing (expected an integer)",
                  "b.json: kinds[0].health: unknown field (expected one of: id, maxHealth, colour)",
                  "b.json: kinds[0].extra: unknown field (expected one of: id, maxHealth, colour)",
                  "b.json: kinds[1]: expected an object, got the number 5",
              }));
    EXPECT_EQ(faults.Count(), 4u);
    // Unreadable places hide what lies inside them; damage shows in what holds them.
    EXPECT_TRUE(faults.Broken("kinds[1].id"));
    // This element was read as an object and only its maxHealth member failed, so the place itself
    // is not broken.
    EXPECT_FALSE(faults.Broken("kinds[0]"));
    EXPECT_FALSE(faults.Broken("kinds[0].health")) << "an unknown field is a fault, but was never read";
    EXPECT_TRUE(faults.Damaged("kinds"));
    // The faults at kinds[0] and kinds[1] must not spill over to an index that merely starts with
    // the same digit.
    EXPECT_FALSE(faults.Damaged("kinds[10]"));
}

} // namespace

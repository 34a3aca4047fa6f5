/*
 * Checks that the compact JSON writer gives back the text it was parsed from, key order included,
 * and writes null for numbers JSON cannot hold.
 */
#include "engine/serialize/JsonText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

TEST(JsonText, DumpMatchesNlohmannsCompactTextApartFromNumbers) {
    const std::string text =
        "{\"b\":[1,-2,18446744073709551615,true,null,[],{}],\"a\":{\"quote\":\"\\\"\\\\\\n\\t\\u0001\","
        "\"\xC3\xA9\":\"\xE2\x98\x95\"},\"\":\"\",\"/\x7F\":[-9223372036854775808,false,\"plain text\"]}";
    // ordered_json keeps "b" before "a"; a json type that sorts its keys would swap them and break
    // the match.
    const nlohmann::ordered_json json = engine::ParseJsonText(text);
    EXPECT_EQ(engine::DumpJsonText(json), json.dump(-1, ' ', false));
    EXPECT_EQ(engine::DumpJsonText(json), text);
}

TEST(JsonText, DumpWritesNonFiniteNumbersAsNull) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["nan"] = std::numeric_limits<double>::quiet_NaN();
    json["list"] = {1.5, std::numeric_limits<double>::infinity()};
    EXPECT_EQ(engine::DumpJsonText(json), R"({"nan":null,"list":[1.5,null]})");
}

} // namespace

/*
 * Checks the parser that turns popup settings in JSON into a full set of values. A parse always
 * hands back usable content: what is missing or bad keeps its built-in default, and each problem
 * is listed as a fault with a dotted path to its place. Callers therefore look at the fault list
 * rather than for a failed parse.
 */
#include "game/popups/PopupsContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::ParsePopupsContent;
using game::PopupsContent;

namespace {

TEST(PopupsContent, TheShippedShapeReadsEveryValue) {
    const PopupsContent content = ParsePopupsContent(R"({
        "newMapUnlock": {"goldCost": 750, "tickets": 2},
        "freeVehicle": {"requiredMergeLevel": 6},
        "progressReward": {"multiplier": 4, "tickets": 0,
                           "progressPairs": [{"targetAmount": 100, "rewardAmount": 50},
                                             {"targetAmount": 250, "rewardAmount": 120}]},
        "piggyBank": {"percent": 15, "levelConditions": [{"maxGold": 300}]}})",
                                                     "popups.json");
    // The streamed message is evaluated only when the check fails, and then the list has an entry,
    // so front() isn't called on an empty list.
    EXPECT_TRUE(content.faults.empty()) << content.faults.front().ToString();
    EXPECT_EQ(content.goldCost, 750);
    // Two sections use the key "tickets", and each goes to a field of its own.
    EXPECT_EQ(content.newMapTickets, 2);
    EXPECT_EQ(content.requiredMergeLevel, 6);
    EXPECT_EQ(content.multiplier, 4);
    // Zero is a valid ticket count, whereas a required merge level of 0 is a fault in the next
    // test.
    EXPECT_EQ(content.progressTickets, 0);
    EXPECT_EQ(content.progressPairs, (std::vector<game::ProgressPair>{{100, 50}, {250, 120}}));
    EXPECT_EQ(content.percent, 15);
    EXPECT_EQ(content.levelConditions, (std::vector<game::PiggyBankLevelConditions>{{300}}));
}

TEST(PopupsContent, EachBadValueKeepsItsDefaultWithAFaultNamingIt) {
    const PopupsContent defaults = game::BuiltInPopupsContent();
    struct Case {
        std::string json;
        std::string place;
    };
    // The cases cover a wrong sign, a wrong type, numbers outside the range, an empty list, an
    // object in place of a list, and unknown keys. A fault inside a list carries the entry's
    // index, as in levelConditions[0].maxGold.
    for (const Case& c : std::vector<Case>{
             {R"({"newMapUnlock": {"goldCost": -5}})", "newMapUnlock.goldCost"},
             {R"({"newMapUnlock": {"goldCost": "lots"}})", "newMapUnlock.goldCost"},
             {R"({"newMapUnlock": {"goldCost": 1e12}})", "newMapUnlock.goldCost"},
             {R"({"freeVehicle": {"requiredMergeLevel": 0}})", "freeVehicle.requiredMergeLevel"},
             {R"({"progressReward": {"multiplier": 1000}})", "progressReward.multiplier"},
             {R"({"progressReward": {"progressPairs": []}})", "progressReward.progressPairs"},
             {R"({"progressReward": {"progressPairs": {"targetAmount": 1}}})",
              "progressReward.progressPairs"},
             {R"({"piggyBank": {"percent": 250}})", "piggyBank.percent"},
             {R"({"piggyBank": {"levelConditions": [{"maxGold": 0}]}})",
              "piggyBank.levelConditions[0].maxGold"},
             {R"({"piggyBank": {"levelConditions": [{"maxGold": 10, "extra": 1}]}})",
              "piggyBank.levelConditions[0].extra"},
             {R"({"bonus": 1})", "bonus"},
         }) {
        const PopupsContent content = ParsePopupsContent(c.json, "popups.json");
        // Stops the test before front() would read an empty list. Only the first fault is
        // compared, so a case may raise more.
        ASSERT_FALSE(content.faults.empty()) << c.json;
        EXPECT_EQ(content.faults.front().place, c.place) << c.json;
        // The same five fields are compared in every case, so a fault in one section must not
        // disturb the values of another.
        EXPECT_EQ(content.goldCost, defaults.goldCost) << c.json;
        EXPECT_EQ(content.requiredMergeLevel, defaults.requiredMergeLevel) << c.json;
        EXPECT_EQ(content.multiplier, defaults.multiplier) << c.json;
        EXPECT_EQ(content.progressPairs, defaults.progressPairs) << c.json;
        EXPECT_EQ(content.percent, defaults.percent) << c.json;
    }
}

TEST(PopupsContent, AListKeepsItsGoodEntriesAndAnUnreadableFileGivesTheBuiltInValues) {
    const PopupsContent partly = ParsePopupsContent(
        R"({"progressReward": {"progressPairs": [{"targetAmount": 100, "rewardAmount": 50}, {"targetAmount": -1, "rewardAmount": 5}]}})",
        "popups.json");
    // A target of -1 drops its whole pair and adds one fault. The good pair stays, and the list is
    // not swapped for the built-in one.
    EXPECT_EQ(partly.progressPairs, (std::vector<game::ProgressPair>{{100, 50}}));
    EXPECT_EQ(partly.faults.size(), 1u);

    // Text that can't be parsed counts as one fault, not one for each value that couldn't be read.
    const PopupsContent broken = ParsePopupsContent("{not json", "popups.json");
    ASSERT_EQ(broken.faults.size(), 1u);
    EXPECT_EQ(broken.progressPairs, game::BuiltInPopupsContent().progressPairs);
}

} // namespace

/*
 * Checks random picks from lists, sorting by distance and the lookup of a component on a
 * collider's body. The random tests run under a host because the picks draw on the engine's seeded
 * generator, which makes them repeatable. The sorting tests share six objects on the x axis and
 * compare the order of their x values. Failed lookups must also overwrite the output argument, so
 * the tests fill it with something else first.
 */
#include "game/toolkit/PelkoCollectionExtensions.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using game::PelkoArrayExtensions;
using game::PelkoExtensionsUtils;
using game::PelkoListExtensions;
using game::PelkoMiscExtensions;

namespace {

// An empty component: it gives the sorting and body tests a type of their own to attach and look
// for.
class Marker : public Component {};

// --- Lists ---

TEST(PelkoListExtensions, EmptyListsGiveNothing) {
    HeadlessHost host;
    std::vector<int> empty;
    // 42 is a leftover that must not survive. On an empty list both calls return false and reset
    // the output to 0.
    int picked = 42;
    EXPECT_FALSE(PelkoListExtensions::TryGetRandom(empty, picked));
    EXPECT_EQ(picked, 0);
    picked = 42;
    EXPECT_FALSE(PelkoListExtensions::TryPopRandom(empty, picked));
    EXPECT_EQ(picked, 0);
}

// With 200 draws from four elements, missing one would be very unlikely for a fair pick. The list
// is const, so this call cannot remove what it picks.
TEST(PelkoListExtensions, TryGetRandomReachesEveryElementAndLeavesTheList) {
    HeadlessHost host;
    const std::vector<std::string> list{"a", "b", "c", "d"};
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string picked;
        ASSERT_TRUE(PelkoListExtensions::TryGetRandom(list, picked));
        seen.insert(picked);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST(PelkoListExtensions, TryPopRandomRemovesThePickAndKeepsTheRestInOrder) {
    HeadlessHost host;
    // With one element the pick is certain, so the value and the removal can be checked exactly.
    std::vector<int> single{7};
    int picked = 0;
    ASSERT_TRUE(PelkoListExtensions::TryPopRandom(single, picked));
    EXPECT_EQ(picked, 7);
    EXPECT_TRUE(single.empty());

    std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<int> popped;
    // The loop ends when the list is empty and the call returns false. The list starts sorted, so
    // it stays sorted after each removal only if the gap is closed without moving another element
    // into it.
    while (PelkoListExtensions::TryPopRandom(list, picked)) {
        popped.push_back(picked);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    }
    std::vector<int> sorted = popped;
    std::sort(sorted.begin(), sorted.end());
    // Sorting the popped values gives back the full list: nothing was lost or given twice.
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(std::is_sorted(popped.begin(), popped.end())); // really random, for this seed
}

TEST(PelkoListExtensions, PicksFollowTheEngineSeed) {
    auto draws = [](std::uint64_t seed) {
        // Each run has its own host, which ends with the call, so the generator starts afresh from
        // the seed and the runs do not affect each other.
        HeadlessHost host({.seed = seed, .dataFolder = {}});
        std::vector<int> list{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::vector<int> out;
        int picked = 0;
        while (PelkoListExtensions::TryPopRandom(list, picked)) {
            out.push_back(picked);
        }
        return out;
    };
    // The same seed must give the same order, and these two seeds must give different ones.
    EXPECT_EQ(draws(5), draws(5));
    EXPECT_NE(draws(5), draws(6));
}

// --- Arrays ---

struct SortTest : ::testing::Test {
    HeadlessHost host;
    std::vector<Marker*> markers;

    void SetUp() override {
        // The values are out of order and on both sides of 0, so sorting by x itself would not
        // pass for sorting by distance.
        for (float x : {5.0f, -1.0f, 3.0f, 0.5f, -4.0f, 2.0f}) {
            SceneObject* object = SceneObject::Create("M");
            object->transform().SetPosition({x, 0, 0});
            markers.push_back(object->AddComponent<Marker>());
        }
    }
    // Reads the markers' x positions in list order, so a failed comparison shows numbers instead
    // of pointers. The list must not contain null.
    static std::vector<float> Xs(const std::vector<Marker*>& items) {
        std::vector<float> xs;
        for (const Marker* m : items) {
            xs.push_back(m->transform().position().x);
        }
        return xs;
    }
};

TEST_F(SortTest, SortByDistanceOrdersTheWholeArrayNearestFirst) {
    // From 1.1 the distances are 0.6, 0.9, 1.9, 2.1, 3.9 and 5.1. There is no tie, as there would
    // be between -1 and 3 from exactly 1, so the order is fully determined.
    PelkoArrayExtensions::SortByDistance(markers, {1.1f, 0, 0});
    EXPECT_EQ(Xs(markers), (std::vector<float>{0.5f, 2, 3, -1, 5, -4}));
    std::array<Marker*, 6> fixed{};
    std::copy(markers.begin(), markers.end(), fixed.begin());
    // The same sort works on a span over a fixed array. From -5 the distance grows with x, so the
    // result is simply ascending.
    PelkoArrayExtensions::SortByDistance(std::span(fixed), {-5, 0, 0});
    EXPECT_EQ(Xs({fixed.begin(), fixed.end()}), (std::vector<float>{-4, -1, 0.5f, 2, 3, 5}));
}

TEST_F(SortTest, SortByDistanceOverARangeTouchesOnlyThatRange) {
    // The arguments are a start index and a count. Indices 1 to 4 become 0.5, -1, 3, -4, while the
    // 5 in front and the 2 behind keep their places.
    PelkoArrayExtensions::SortByDistance(markers, {0, 0, 0}, 1, 4); // -1, 3, 0.5, -4
    EXPECT_EQ(Xs(markers), (std::vector<float>{5, 0.5f, -1, 3, -4, 2}));
}

TEST_F(SortTest, ARangeLeavingTheArrayIsReportedAndCutToIt) {
    LogCapture log;
    // Of the ten elements asked for from index 4, only indices 4 and 5 exist. They are still
    // sorted: 2 comes before -4.
    PelkoArrayExtensions::SortByDistance(markers, {0, 0, 0}, 4, 10);
    EXPECT_EQ(Xs(markers), (std::vector<float>{5, -1, 3, 0.5f, 2, -4}));
    // Two elements from -3 cover -3 and -2, wholly outside the array, so nothing moves. Shifting
    // the start to 0 and keeping the count would have swapped 5 and -1.
    PelkoArrayExtensions::SortByDistance(markers, {0, 0, 0}, -3, 2);
    EXPECT_EQ(Xs(markers), (std::vector<float>{5, -1, 3, 0.5f, 2, -4}));
    // One error for each of the two calls; the message names the range as start+count.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PelkoArrayExtensions | SortByDistance range 4+10"));
}

TEST_F(SortTest, DistanceComparerOrdersBySquaredDistanceWithNullsLast) {
    // From x = 1 the squared distances are 0.25 for 0.5, 1 for 2 and 16 for 5. The sign of the
    // result gives the order, as in a three-way comparison.
    const PelkoExtensionsUtils::DistanceComparer comparer({1, 0, 0});
    EXPECT_LT(comparer.Compare(markers[3], markers[5]), 0); // 0.5 is nearer than 2
    EXPECT_GT(comparer.Compare(markers[0], markers[5]), 0); // 5 is farther than 2
    EXPECT_EQ(comparer.Compare(markers[1], markers[2]), 0); // -1 and 3 are both 2 away
    // Null comes after an object however far away it is, and two nulls are equal; without that the
    // comparison would not be a consistent order for sorting.
    EXPECT_GT(comparer.Compare(nullptr, markers[4]), 0);
    EXPECT_LT(comparer.Compare(markers[4], nullptr), 0);
    EXPECT_EQ(comparer.Compare(nullptr, nullptr), 0);

    // The sort accepts gaps and moves them to the end, with 0.5 before 5 in front of them.
    std::vector<Marker*> withGaps{nullptr, markers[0], nullptr, markers[3]};
    PelkoArrayExtensions::SortByDistance(withGaps, {0, 0, 0});
    EXPECT_EQ(withGaps, (std::vector<Marker*>{markers[3], markers[0], nullptr, nullptr}));
}

// --- Misc ---

TEST(PelkoMiscExtensions, TryGetRigidbodyComponentLooksOnTheAttachedBody) {
    // Three cases: a collider whose body sits on its parent, one whose body has no marker, and one
    // without a body.
    HeadlessHost host;
    SceneObject* car = SceneObject::Create("Car");
    car->AddComponent<Rigidbody>();
    Marker* onBody = car->AddComponent<Marker>();
    SceneObject* wheel = SceneObject::Create("Wheel", &car->transform());
    // This second marker makes the difference visible: a lookup on the collider's own object would
    // find it instead of the car's.
    wheel->AddComponent<Marker>(); // on the collider's own object: not the body's
    auto* wheelCollider = wheel->AddComponent<SphereCollider>();
    SceneObject* bare = SceneObject::Create("Bare");
    bare->AddComponent<Rigidbody>();
    auto* bareCollider = bare->AddComponent<BoxCollider>();
    SceneObject* loose = SceneObject::Create("Loose");
    loose->AddComponent<Marker>();
    auto* looseCollider = loose->AddComponent<BoxCollider>();

    Marker* found = nullptr;
    EXPECT_TRUE(PelkoMiscExtensions::TryGetRigidbodyComponent(wheelCollider, found));
    EXPECT_EQ(found, onBody);
    EXPECT_FALSE(PelkoMiscExtensions::TryGetRigidbodyComponent(bareCollider, found));
    EXPECT_EQ(found, nullptr);
    // Filled again, because the call before left it null. The loose object has a marker but no
    // body, so the lookup must fail and clear the output.
    found = onBody;
    EXPECT_FALSE(PelkoMiscExtensions::TryGetRigidbodyComponent(looseCollider, found));
    EXPECT_EQ(found, nullptr);
    // A null collider is answered with false.
    EXPECT_FALSE(PelkoMiscExtensions::TryGetRigidbodyComponent<Marker>(nullptr, found));
}

} // namespace

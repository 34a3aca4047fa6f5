#include "engine/math/RandomSource.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace engine {
namespace {

TEST(RandomSource, MatchesThePublishedPcg32Sequence) {
    // pcg32_srandom_r(&rng, 42u, 54u) of the reference implementation prints these six values.
    RandomSource random(42, 54);
    for (std::uint32_t expected :
         {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu}) {
        EXPECT_EQ(random.NextUInt(), expected);
    }
}

TEST(RandomSource, SameSeedAndCopiesGiveTheSameDraws) {
    RandomSource a(12345);
    for (int i = 0; i < 10; ++i) {
        a.NextUInt();
    }
    const RandomSource snapshot = a;
    std::vector<float> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(a.Range(-5.0f, 5.0f));
    }
    RandomSource replay = snapshot;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(replay.Range(-5.0f, 5.0f), first[i]) << i;
    }
    EXPECT_EQ(replay, a);
    a.Seed(12345);
    EXPECT_EQ(a, RandomSource(12345));
    EXPECT_NE(RandomSource(1).NextUInt(), RandomSource(2).NextUInt());
    EXPECT_EQ(RandomSource().NextUInt(), RandomSource(RandomSource::DEFAULT_SEED).NextUInt());
}

TEST(RandomSource, FloatDrawsIncludeBothEnds) {
    // Seeds whose first raw draw has top 24 bits all zero / all one, found by search.
    RandomSource low(769180);
    RandomSource high(14029977);
    EXPECT_EQ(RandomSource(769180).Value(), 0.0f);
    EXPECT_EQ(RandomSource(14029977).Value(), 1.0f);
    EXPECT_EQ(low.Range(-2.5f, 7.25f), -2.5f);
    EXPECT_EQ(high.Range(-2.5f, 7.25f), 7.25f);
    // -10 + (1.389 - -10) rounds below 1.389: the end must still be hit exactly.
    EXPECT_EQ(RandomSource(14029977).Range(-10.0f, 1.389f), 1.389f);
    EXPECT_EQ(RandomSource(14029977).Range(3.0f, -1.0f), -1.0f); // reversed bounds are accepted
    EXPECT_EQ(RandomSource(5).Range(4.5f, 4.5f), 4.5f);
}

TEST(RandomSource, DrawsStayInTheirRanges) {
    RandomSource random(99);
    float lowest = 1;
    float highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        const float ranged = random.Range(0.1f, 0.7f);
        ASSERT_GE(ranged, 0.1f);
        ASSERT_LE(ranged, 0.7f);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(RandomSource, IntegerRangeExcludesTheUpperEnd) {
    struct Case {
        int a;
        int b;
        int lowest;
        int highest;
    };
    const Case cases[] = {
        {0, 3, 0, 2},     {-5, 5, -5, 4}, {7, 8, 7, 7}, {4, 4, 4, 4}, // empty range gives a
        {3, 0, 1, 3},                                                 // reversed: (b, a]
        {-1, -4, -3, -1},
    };
    RandomSource random(3);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 500; ++i) {
            seen.insert(random.Range(c.a, c.b));
        }
        EXPECT_EQ(*seen.begin(), c.lowest) << c.a << ", " << c.b;
        EXPECT_EQ(*seen.rbegin(), c.highest) << c.a << ", " << c.b;
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.highest - c.lowest + 1)) << c.a << ", " << c.b;
    }
    // The full int span does not overflow.
    for (int i = 0; i < 1000; ++i) {
        const int value = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(value, INT_MAX);
    }
}

TEST(RandomSource, IntegerRangeIsUniform) {
    RandomSource random(8);
    int counts[6] = {};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) {
        ++counts[random.Range(0, 6)];
    }
    for (int count : counts) {
        EXPECT_NEAR(count, draws / 6, 400); // about 4 standard deviations
    }
    // A width of 3 * 2^30 is where plain modulo would be visibly biased: the lowest third of the
    // range would come up half of the time.
    int lowestThird = 0;
    for (int i = 0; i < 6000; ++i) {
        lowestThird += random.Range(INT_MIN, 1 << 30) < -(1 << 30) ? 1 : 0;
    }
    EXPECT_NEAR(lowestThird, 2000, 150);
}

TEST(RandomSource, UnitCircleAndSpherePointsAreUniform) {
    RandomSource random(17);
    const int draws = 20000;
    int innerCircle = 0;
    int innerBall = 0;
    int upperHalf = 0;
    int yawedRight = 0;
    Vector3 directionSum;
    for (int i = 0; i < draws; ++i) {
        const Vector2 p = random.InsideUnitCircle();
        ASSERT_LE(p.SqrMagnitude(), 1.0f);
        innerCircle += p.SqrMagnitude() < 0.25f ? 1 : 0;

        const Vector3 q = random.InsideUnitSphere();
        ASSERT_LE(q.SqrMagnitude(), 1.0f);
        innerBall += q.SqrMagnitude() < 0.25f ? 1 : 0;

        const Vector3 d = random.OnUnitSphere();
        ASSERT_NEAR(d.Magnitude(), 1.0f, 1e-6f);
        directionSum += d;

        const Quaternion r = random.RotationUniform();
        ASSERT_NEAR(Quaternion::Dot(r, r), 1.0f, 1e-5f);
        const Vector3 turned = r * Vector3::Forward();
        upperHalf += turned.y > 0 ? 1 : 0;
        yawedRight += turned.x > 0 ? 1 : 0;
    }
    // Uniform in area: a quarter of the disc lies within radius 1/2; an eighth of the ball's volume.
    EXPECT_NEAR(innerCircle / static_cast<float>(draws), 0.25f, 0.015f);
    EXPECT_NEAR(innerBall / static_cast<float>(draws), 0.125f, 0.012f);
    EXPECT_NEAR((directionSum / draws).Magnitude(), 0, 0.02f);
    EXPECT_NEAR(upperHalf / static_cast<float>(draws), 0.5f, 0.02f);
    EXPECT_NEAR(yawedRight / static_cast<float>(draws), 0.5f, 0.02f);
}

TEST(RandomSource, ColorHSVStaysWithinItsBounds) {
    RandomSource random(5);
    for (int i = 0; i < 1000; ++i) {
        const Color c = random.ColorHSV(0, 1, 1, 1, 0.5f, 0.5f, 0.2f, 0.4f);
        // Full saturation at value 0.5: the largest channel is 0.5 and the smallest 0.
        ASSERT_NEAR(std::max({c.r, c.g, c.b}), 0.5f, 1e-6f);
        ASSERT_NEAR(std::min({c.r, c.g, c.b}), 0.0f, 1e-6f);
        ASSERT_GE(c.a, 0.2f);
        ASSERT_LE(c.a, 0.4f);
    }
}

} // namespace
} // namespace engine

/*
 * Checks the exchange station: where it stands, when it unloads the car, what it pays, and how its
 * sounds and sinking pile run afterwards. The tests load the car directly, place its front near
 * the stop point and step frames, so no driving is needed. A stop in reach pays at once and moves
 * the pieces to the station's own pile. The station is then inactive until its show ends, and the
 * car must leave with a load and return before it unloads again.
 */
#include "engine/log/LogCapture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "tests/game/collect/CollectFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using game::CollectableController;
using game::ExchangeManager;
using game::test::CollectStage;
using game::test::CollectStageOptions;

namespace {

/// What the station paid out.
struct Payments {
    std::vector<int32_t> events;

    // The subscribed function keeps a pointer to this object, so it must stay in place, neither
    // copied nor moved, as long as payments can arrive.
    explicit Payments(CollectStage& s) {
        s.exchange->AddedResourceAmountEvent.Subscribe([this](int32_t gold) { events.push_back(gold); });
    }
};

Vector3 StopPos(const CollectStage& s) {
    return s.exchange->CarStopPos()->position();
}

TEST(ExchangeManager, StandsBesideTheFirstRoadBelowTheCentreWithItsStopOnThatRoad) {
    CollectStage s;
    s.WaitUntilReady();
    // The cell right below the centre has no road and the next one does, so the search has to pass
    // over a gap. The station then stands 2 units up in z from that road, which puts its stop on
    // the road cell.
    ASSERT_NE(s.RoadAt({0, -2}), nullptr);
    ASSERT_EQ(s.RoadAt({0, -1}), nullptr);
    EXPECT_LT(Vector3::Distance(s.exchange->transform().position(), s.WorldOf({0, -2}) + Vector3{0, 0, 2}),
              1e-4f);
    EXPECT_LT(Vector3::Distance(StopPos(s), s.WorldOf({0, -2})), 1e-4f);

    // With no road below the centre it stays where it is.
    s.roads->RemoveRoad(s.roads->IndexOfRoad(s.objects.CellAt({0, -2})));
    const Vector3 before = s.exchange->transform().position();
    LogCapture log;
    s.exchange->OnPathGenerated();
    s.host.StepSeconds(0.3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no road cell below the map centre"));
    EXPECT_TRUE(s.exchange->transform().position() == before);
}

TEST(ExchangeManager, PaysThePricesThroughTheIncomeStatAtOnce) {
    struct Case {
        std::vector<int32_t> prices;
        bool incomeBuff;
        int32_t gold;
    };
    for (const Case& c :
         std::vector<Case>{{{3, 3, 4}, false, 10}, {{3, 3, 4}, true, 30}, {{250}, false, 250}}) {
        SCOPED_TRACE(c.gold);
        // A new stage for each case keeps gold, pile and income buff from leaking into the next
        // one.
        CollectStage s;
        s.WaitUntilReady();
        Payments paid(s);
        if (c.incomeBuff) {
            s.buffs->OnIncomeClaimed(100);
            // Lets the buff take effect before the car unloads. The prices 3 + 3 + 4 give 10 gold,
            // and 30 with the buff.
            s.host.Step();
        }
        const int32_t goldBefore = s.gold->GetResource();
        s.LoadCar(c.prices);
        s.PlaceFront(StopPos(s));
        s.host.Step();

        EXPECT_FALSE(s.exchange->isActive);
        EXPECT_EQ(paid.events, std::vector<int32_t>{c.gold});
        EXPECT_EQ(s.gold->GetResource() - goldBefore, c.gold);
        EXPECT_EQ(s.handler->GetStackElementCount(), 0);
        EXPECT_TRUE(s.handler->saveData->collectableData.empty());
        // The pieces change piles rather than vanish: the car's pile is empty while the station's
        // holds them all.
        EXPECT_EQ(s.exchange->stackController()->Count(), static_cast<int32_t>(c.prices.size()));
    }
}

TEST(ExchangeManager, UnloadsOnlyWhenStoppedWithinReachAndOncePerStop) {
    CollectStage s;
    s.WaitUntilReady();
    Payments paid(s);
    const Vector3 stop = StopPos(s);
    s.LoadCar({1, 2});

    // Driving through the stop point.
    s.car->isMoving = true;
    s.PlaceFront(stop);
    s.host.StepFrames(5);
    EXPECT_TRUE(paid.events.empty());

    // Stopped 1.3 away.
    s.car->isMoving = false;
    s.PlaceFront(stop + Vector3{1.3f, 0, 0});
    s.host.StepFrames(5);
    EXPECT_TRUE(paid.events.empty());

    // 1.1 is within reach, and 1.2 below already counts as having left, so the limit lies between
    // the two.
    s.PlaceFront(stop + Vector3{1.1f, 0, 0});
    s.host.Step();
    EXPECT_EQ(paid.events, std::vector<int32_t>{3});
    ASSERT_TRUE(s.host.StepUntil([&] { return s.exchange->isActive; }, 120));

    // Still standing there: a new load waits until the car has left and come back. Leaving with an empty
    // pile does not count.
    s.PlaceFront(stop + Vector3{3, 0, 0});
    s.host.Step();
    s.PlaceFront(stop);
    s.LoadCar({4});
    s.host.StepFrames(5);
    EXPECT_EQ(paid.events.size(), 1u);

    // This time the pile holds a piece, so leaving counts and the next stop pays the 4.
    s.PlaceFront(stop + Vector3{0, 0, -1.2f});
    s.host.Step();
    s.PlaceFront(stop);
    s.host.Step();
    EXPECT_EQ(paid.events, (std::vector<int32_t>{3, 4}));
}

TEST(ExchangeManager, PlaysTheCoinSoundsOnAFixedScheduleAfterTheStop) {
    CollectStage s(game::test::SmallStage(), game::test::CatalogWithHealth(100000),
                   CollectStageOptions{.withAudio = true});
    s.WaitUntilReady();
    AudioSource* coin = s.audio->GetSource(game::AudioManager::SoundEffectType::Coin);
    AudioSource* drop = s.audio->GetSource(game::AudioManager::SoundEffectType::CollectableDrop);
    ASSERT_NE(coin, nullptr);
    s.LoadCar({5, 5});
    s.PlaceFront(StopPos(s));

    s.host.Step();
    ASSERT_FALSE(s.exchange->isActive);
    const double stopTime = Time::timeAsDouble();
    EXPECT_TRUE(drop->isPlaying());
    std::vector<double> coins;
    for (int frame = 0; frame < 90; ++frame) {
        s.host.Step();
        // A source that plays with its time still at zero has just been started, so each start is
        // recorded once, even when it cuts off the sound before it.
        if (coin->isPlaying() && coin->time() < 1e-6f) {
            coins.push_back(Time::timeAsDouble() - stopTime);
        }
    }
    // Five coins, 0.1 seconds apart, for a load of two pieces: the schedule does not follow the
    // number of pieces.
    const std::vector<double> expected{0.5, 0.6, 0.7, 0.8, 0.9};
    ASSERT_EQ(coins.size(), expected.size());
    for (size_t i = 0; i < coins.size(); ++i) {
        EXPECT_NEAR(coins[i], expected[i], 1e-3) << "coin " << i;
    }
}

TEST(ExchangeManager, TheShowSinksThePileAndEndsWithThePiecesPooledAndTheStationReady) {
    CollectStage s;
    s.WaitUntilReady();
    game::StackController& pit = *s.exchange->stackController();
    Transform& top = *s.exchange->topMesh;
    ParticleSystem& particles = *s.exchange->pc;
    s.PlaceFront(StopPos(s) + Vector3{3, 0, 0}); // the car starts at the stop
    s.LoadCar(std::vector<int32_t>(12, 1));      // two full layers
    // A copy, because unloading takes the pieces out of the car's pile and they are checked again
    // at the end.
    std::vector<Ref<CollectableController>> pieces = s.carStack->stacklist;
    s.host.StepSeconds(0.4); // the last pieces have landed on the car
    s.PlaceFront(StopPos(s));
    s.host.Step();
    ASSERT_FALSE(s.exchange->isActive);

    s.host.StepSeconds(0.38);
    EXPECT_TRUE(s.exchange->shakeTween().IsActive());
    EXPECT_GE(top.localScale().x, 0.95f - 1e-4f);
    EXPECT_LE(top.localScale().x, 1.05f + 1e-4f);
    EXPECT_TRUE(particles.isPlaying());
    const float depth = pit.GetStackHeight() / 3;
    // The burst lasts as long as the sinking, at a speed of 5 units per second and at most one
    // second. A depth of 2 gives 0.4 seconds, and a depth of 7 is cut to 1.
    EXPECT_FLOAT_EQ(particles.main.duration, std::clamp(depth / 5, 0.0f, 1.0f));
    EXPECT_LT(pit.holder->localPosition().y, pit.initialStackPos.y) << "sinking";

    ASSERT_TRUE(s.host.StepUntil([&] { return s.exchange->isActive; }, 30));
    EXPECT_EQ(pit.Count(), 0);
    for (const Ref<CollectableController>& piece : pieces) {
        // Pooled pieces must also have lost their collected mark, or they would come back as
        // already taken.
        EXPECT_TRUE(piece->insidePool());
        EXPECT_FALSE(piece->collected);
    }
    // The holder sank during the show and has to be back at its start, or the next load would
    // begin too low.
    EXPECT_LT(Vector3::Distance(pit.holder->localPosition(), pit.initialStackPos), 1e-5f);
    EXPECT_FALSE(s.exchange->shakeTween().IsActive());
    EXPECT_TRUE(top.localScale() == Vector3::One());
}

} // namespace

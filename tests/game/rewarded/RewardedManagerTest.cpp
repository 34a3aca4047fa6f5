/*
 * Checks the schedule that puts buff offers on screen and what claims do to it and to the car.
 * Timing cases allow one visible offer, so the wait, the stay and the next wait follow each other
 * and can be checked just before and after each change. Which offer comes up is left to the
 * schedule, so those cases work with whatever Visible() returns. The others call Show, GrantBuff
 * or the manager directly and do not wait for the schedule.
 */
#include "game/rewarded/RewardedManager.h"

#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/car/CarController.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/tutorial/TutorialManager.h"
#include "tests/game/rewarded/RewardedFixture.h"

#include <gtest/gtest.h>

using namespace game;
using game::test::RewardedStage;

namespace {

// With a limit of one, a visible offer blocks the next, so the delays never overlap. The remaining
// settings stay built in.
OffersContent OneAtATime() {
    OffersContent offers = BuiltInOffersContent();
    offers.maxVisibleBuffs = 1;
    offers.initialAppearDelay = 60;
    return offers;
}

TEST(RewardedManager, OffersComeOneAtATimeOnTheirGameTimeDelays) {
    // One offer at a time, 60 s before each, 60 s on screen (the remote defaults of the other two delays).
    RewardedStage s(OneAtATime());
    // Building the stage has already used some frames, so times are measured from here. stepTo
    // takes a target and steps just the remainder: after stepTo(59), stepTo(61) runs about 2 s,
    // and frame overshoot does not add up.
    const double start = engine::Time::timeAsDouble();
    const auto stepTo = [&](double t) {
        s.harness.host.StepSeconds(t - (engine::Time::timeAsDouble() - start));
    };

    stepTo(59);
    EXPECT_TRUE(s.Visible().empty());
    stepTo(61);
    ASSERT_EQ(s.Visible().size(), 1u);
    RewardedBuffButton* first = s.Visible()[0];
    EXPECT_EQ(s.manager->totalShownBuffs(), 1);

    stepTo(119);
    EXPECT_TRUE(first->isVisible()) << "an offer stays for its 60 s";
    // The offer came up soon after 60 s and leaves soon after 120 s, which puts the next one soon
    // after 180 s. The margins allow for the frames each change takes.
    stepTo(122);
    EXPECT_TRUE(s.Visible().empty());
    EXPECT_TRUE(s.manager->activeButtons().empty());

    stepTo(180);
    EXPECT_TRUE(s.Visible().empty()) << "the next waits 60 s after the last one left";
    stepTo(183);
    EXPECT_EQ(s.Visible().size(), 1u);
    EXPECT_EQ(s.manager->totalShownBuffs(), 2);
}

TEST(RewardedManager, NoOfferWhileTheFirstPlayTutorialRuns) {
    // The last argument leaves the tutorial running. The 90 s go well past the 60 s delay, so the
    // tutorial alone keeps offers away.
    RewardedStage s(OneAtATime(), AdsIntegration::AdResult::Success, false);
    ASSERT_FALSE(TutorialManager::IsTutorialEnded());
    s.harness.host.StepSeconds(90);
    EXPECT_TRUE(s.Visible().empty());
    EXPECT_EQ(s.manager->totalShownBuffs(), 0);
}

TEST(RewardedManager, ClaimedOfferHoldsItsRowWithItsCountdownUntilTheBuffEnds) {
    RewardedStage s(OneAtATime());
    s.harness.host.StepSeconds(61);
    ASSERT_EQ(s.Visible().size(), 1u);
    RewardedBuffButton* speed = s.Visible()[0];
    // Whichever the schedule chose runs the speed offer's 120 s here (the car-part one lasts no time).
    speed->buffDuration = 120;
    int ended = 0;
    speed->BuffEndedEvent.Subscribe([&ended](RewardedBuffButton*) { ++ended; });

    RewardedStage::Tap(speed->button());
    // The stand-in's ad answers after a few frames.
    ASSERT_TRUE(s.harness.host.StepUntil([speed] { return speed->isClaimed(); }, 10));
    // Comparing the whole list checks the placement text and also that just one ad was delivered.
    EXPECT_EQ(s.rewardedAds, std::vector<std::string>{"buff_button_" + speed->adPlacement});
    EXPECT_EQ(speed->timerText->text(), "02:00");

    // Longer than an unclaimed offer stays: the claimed one counts down and keeps the column's only row.
    s.harness.host.StepSeconds(100.5);
    EXPECT_TRUE(speed->isVisible());
    // 120 - 100.5 leaves 19.5 s, shown as 00:19 because fractions are cut. The half second keeps
    // the reading away from a change of digit.
    EXPECT_EQ(speed->timerText->text(), "00:19");
    EXPECT_EQ(s.Visible().size(), 1u);

    // The total is now 120.5 s, just past the buff's end, and far short of the 60 s wait for the
    // next offer.
    s.harness.host.StepSeconds(20);
    EXPECT_FALSE(speed->isVisible());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(s.Visible().empty()) << "the next one waits its delay after the row was freed";
}

TEST(RewardedManager, EachClaimRunsItsOwnBuffForTheDurationItsOfferHadWhenClaimed) {
    RewardedStage s;
    BuffManager* buffs = BuffManager::instance.Get();
    ASSERT_NE(buffs, nullptr);
    for (RewardedBuffButton* offer : {s.manager->speedBuffButton.Get(), s.manager->damageBuffButton.Get(),
                                      s.manager->incomeBuffButton.Get(), s.manager->massBuffButton.Get()}) {
        offer->Show();
        offer->buffDuration = 2;
        offer->GrantBuff();
        // If a buff read this value later, it would still be active at the 2.1 s check below.
        offer->buffDuration = 50; // read as the claim starts, not later
    }
    EXPECT_EQ(buffs->carSpeedBuffMultiplier, 1 + BuffManager::SPEED_BUFF_STEP);
    EXPECT_EQ(buffs->damageBuffMultiplier, 1 + BuffManager::DAMAGE_BUFF_STEP);
    EXPECT_EQ(buffs->incomeBuffMuliplier, 1 + BuffManager::INCOME_BUFF_STEP);
    EXPECT_TRUE(buffs->isCapacityBuffActive);

    s.harness.host.StepSeconds(2.1);
    EXPECT_EQ(buffs->carSpeedBuffMultiplier, 1);
    EXPECT_EQ(buffs->damageBuffMultiplier, 1);
    EXPECT_EQ(buffs->incomeBuffMuliplier, 1);
    EXPECT_FALSE(buffs->isCapacityBuffActive);
}

TEST(RewardedManager, ExtraCarPartOfferAddsItsPartAndIsOfferedOncePerScene) {
    RewardedStage s;
    CarController* car = CarController::instance.Get();
    // Kept before the claim, because claiming takes this button out of allButtons(), and the
    // checks below still need it.
    RewardedBuffButton* addCar = s.manager->addCarBuffButton.Get();
    const size_t parts = car->GetCarParts().size();
    ASSERT_EQ(s.manager->allButtons().size(), 5u);

    addCar->Show();
    RewardedStage::Tap(addCar->button());
    s.harness.host.StepFrames(6);
    EXPECT_EQ(car->GetCarParts().size(), parts + 1);
    EXPECT_EQ(s.manager->allButtons().size(), 4u);
    s.harness.host.StepFrames(2);
    EXPECT_FALSE(addCar->isVisible()) << "a one-shot reward leaves at once";
    for (const auto& button : s.manager->allButtons()) {
        EXPECT_NE(button.Get(), addCar);
    }
}

TEST(RewardedManager, FreeVehicleRewardAddsTheCarsRewardedParts) {
    RewardedStage s;
    CarController* car = CarController::instance.Get();
    car->rewardedCarPartCount = 2;
    const size_t parts = car->GetCarParts().size();
    // The parts are added within the call, with no ad and no frame in between. The count set above
    // decides how many.
    s.manager->TriggerFreeVehiclePopUpEvent();
    EXPECT_EQ(car->GetCarParts().size(), parts + 2);
}

} // namespace

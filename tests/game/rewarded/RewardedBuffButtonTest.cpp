/*
 * Exercises a single buff offer from being shown, through a tap, to its buff ending or the offer
 * being hidden. A tap is paid for with a Ticket, which grants in the same call, or with a rewarded
 * ad, which answers some frames later. Cases about payment go through Tap and count the ads
 * recorded by the stage; the case about the buffs' effects calls GrantBuff directly to leave
 * payment out. Effects are read back through StatManager by passing a base of 10.
 */
#include "game/rewarded/RewardedBuffButton.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"
#include "game/popups/AdPassSequencePopup.h"
#include "game/popups/ToastMessagePopup.h"
#include "tests/game/rewarded/RewardedFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace game;
using game::test::RewardedStage;

namespace {

TEST(RewardedBuffButton, TimeReadsAsMinutesAndSecondsOfAnHour) {
    // Fractions are cut, not rounded, so 61.5 reads 01:01. Whole hours drop out, so 3600 reads
    // 00:00, and negative time reads as zero.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{120, "02:00"},  {3599, "59:59"}, {61.5f, "01:01"},
                 {3600, "00:00"}, {0.4f, "00:00"}, {-3, "00:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(RewardedBuffButton::FormatTime(c.seconds), c.text) << c.seconds;
    }
}

TEST(RewardedBuffButton, ClaimPaidWithATicketGrantsAtOnceWithoutAnAd) {
    RewardedStage s;
    RewardedBuffButton* damage = s.manager->damageBuffButton.Get();
    ResourceController* tickets = s.Resource(ResourceType::Ticket);
    tickets->AddResource(1);
    damage->Show();
    EXPECT_EQ(damage->badge.adsIcon->sprite, damage->badge.skipAdsSprite) << "a Ticket shows the skip badge";

    RewardedStage::Tap(damage->button());
    EXPECT_TRUE(damage->isClaimed()) << "granted in the tap";
    EXPECT_TRUE(AdPassSequencePopup::instance->isSequenceRunning());
    EXPECT_EQ(tickets->GetResource(), 0);
    // A base of 10 comes back as 30, so the damage buff triples the stat.
    EXPECT_EQ(StatManager::instance->GetStat(10, StatType::DamageStat), 30);
    // These frames give an ad time to finish and be recorded, had the tap wrongly asked for one as
    // well.
    s.harness.host.StepFrames(10);
    EXPECT_TRUE(s.rewardedAds.empty());
}

TEST(RewardedBuffButton, FailedAdGrantsNothingAndLeavesTheOfferTappable) {
    RewardedStage s(BuiltInOffersContent(), AdsIntegration::AdResult::Fail);
    RewardedBuffButton* income = s.manager->incomeBuffButton.Get();
    int claims = 0;
    income->BuffClaimedEvent.Subscribe([&claims](RewardedBuffButton*) { ++claims; });
    income->Show();
    EXPECT_EQ(income->badge.adsIcon->sprite, income->badge.adsSprite);

    RewardedStage::Tap(income->button());
    RewardedStage::Tap(income->button()); // ignored while the ad is pending
    s.harness.host.StepFrames(6);
    // Two taps but one ad: the second came while the first was still pending.
    EXPECT_EQ(s.rewardedAds.size(), 1u);
    EXPECT_EQ(claims, 0);
    ToastMessagePopup* toast = ToastMessagePopup::instance.Get();
    EXPECT_TRUE(toast->isShown);
    EXPECT_EQ(toast->messageLabel->text(), "Error displaying ad. Try again later!");
    EXPECT_FALSE(income->isBuffActive());
    EXPECT_TRUE(income->isVisible());
    EXPECT_EQ(StatManager::instance->GetStat(10, StatType::IncomeStat), 10);

    // The failed ad must have cleared the pending state, or this tap would be swallowed and the
    // count would stay at 1.
    RewardedStage::Tap(income->button());
    s.harness.host.StepFrames(6);
    EXPECT_EQ(s.rewardedAds.size(), 2u) << "tappable again";
}

TEST(RewardedBuffButton, EachOfferChangesItsStatForItsDuration) {
    RewardedStage s;
    StatManager& stats = *StatManager::instance;
    const struct {
        RewardedBuffButton* offer;
        StatType type;
        float buffed; // of 10
    } cases[] = {{s.manager->speedBuffButton.Get(), StatType::SpeedStat, 20},
                 {s.manager->damageBuffButton.Get(), StatType::DamageStat, 30},
                 {s.manager->incomeBuffButton.Get(), StatType::IncomeStat, 30}};
    for (const auto& c : cases) {
        // Set before GrantBuff, because the duration is read as the claim starts. Stepping 2.2 s
        // leaves a margin of some frames past the 2 s.
        c.offer->buffDuration = 2;
        c.offer->Show();
        c.offer->GrantBuff();
        EXPECT_EQ(stats.GetStat(10, c.type), c.buffed) << c.offer->adPlacement;
        s.harness.host.StepSeconds(2.2);
        EXPECT_EQ(stats.GetStat(10, c.type), 10) << c.offer->adPlacement;
        EXPECT_FALSE(c.offer->isVisible()) << c.offer->adPlacement;
    }

    // The mass offer switches a flag and does not scale a number, so it cannot share the table
    // above.
    RewardedBuffButton* mass = s.manager->massBuffButton.Get();
    mass->buffDuration = 2;
    mass->Show();
    mass->GrantBuff();
    EXPECT_TRUE(stats.GetInfiniteMassStat());
    s.harness.host.StepSeconds(2.2);
    EXPECT_FALSE(stats.GetInfiniteMassStat());
}

TEST(RewardedBuffButton, UnclaimedOfferDrainsItsFill) {
    RewardedStage s;
    RewardedBuffButton* speed = s.manager->speedBuffButton.Get();
    speed->visibleTime = 10;
    speed->Show();
    s.harness.host.StepSeconds(5);
    // After 5 of 10 seconds half the fill is left. The tolerance of 0.02 is 0.2 s of drain, which
    // absorbs frame rounding.
    EXPECT_NEAR(speed->fill->fillAmount(), 0.5f, 0.02f);
    speed->ForceHide();
    EXPECT_FALSE(speed->isVisible());
    // Tap invokes the click handler directly, past any hit testing, so the offer itself has to
    // refuse while hidden.
    RewardedStage::Tap(speed->button());
    s.harness.host.StepFrames(6);
    EXPECT_TRUE(s.rewardedAds.empty()) << "a hidden offer takes no tap";
}

} // namespace

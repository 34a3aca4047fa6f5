/*
 * Checks the breakable that pays gold for hits instead of throwing collectables. An accepted hit
 * takes the kind's price through the income multiplier, cuts it to a whole number, announces it
 * through AddedResourceAmountEvent, scatters it as icons at the object and plays the crystal
 * sound. The probes record the scattering and hold the gold total, while the fixture collects the
 * announced amounts, so both paths can be compared.
 */
#include "game/demolition/CoinBreakableObject.h"
#include "engine/audio/AudioSynth.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "game/demolition/BreakableFactory.h"
#include "game/presentation/AudioManager.h"
#include "tests/support/PaymentProbes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using game::AudioManager;
using game::BreakableKindDef;
using game::CoinBreakableObject;

namespace {

struct CoinBreakableObjectTest : ::testing::Test {
    HeadlessHost host;
    game::test::PaymentProbes probes;
    // A reference into the gold probe, so payments made later in a test show up here without
    // asking again.
    std::vector<game::test::ScatteredPayment>& scattered = probes.gold->scattered;
    std::vector<int32_t> announced;

    CoinBreakableObjectTest() {
        // The event outlives every scene: bound to an object of this one.
        CoinBreakableObject::AddedResourceAmountEvent.Subscribe(
            &probes.gold->sceneObject(), [this](int32_t gold) { announced.push_back(gold); });
    }

    /// A crystal of health 40 paying 5 a hit, standing at (2, 0, -1).
    CoinBreakableObject& Make() {
        const BreakableKindDef kind{.id = "crystal",
                                    .maxHealth = 40,
                                    .collectableAmount = 10,
                                    .collectablePrice = 5,
                                    .collectableType = game::CollectableMeshType::StoneYellow,
                                    .damageStages = 3,
                                    .coin = true};
        SceneObject* object = SceneObject::Create("crystal");
        object->transform().SetPosition({2, 0, -1});
        // The factory returns the base type; the cast confirms that the coin flag produced this
        // class.
        auto* coin = dynamic_cast<CoinBreakableObject*>(game::AddBreakableObject(*object, kind));
        EXPECT_NE(coin, nullptr);
        host.Step();
        return *coin;
    }
};

// The payment does not depend on the damage: hits of 1 and of 100 both pay 5. With one collectable
// per 4 damage (40 / 10) the first two earn none and still pay. Three paid hits make 15 gold, and
// no drop is thrown even when the crystal breaks.
TEST_F(CoinBreakableObjectTest, EveryAcceptedHitPaysItsPriceAlsoWhenItEarnsNoCollectable) {
    CoinBreakableObject& coin = Make();
    coin.TakeDamage(1, nullptr); // 1 of 40: no collectable earned
    coin.TakeDamage(1, nullptr);
    coin.TakeDamage(100, nullptr); // destroys it
    coin.TakeDamage(5, nullptr);   // ignored
    EXPECT_EQ(announced, (std::vector<int32_t>{5, 5, 5}));
    ASSERT_EQ(scattered.size(), 3u);
    EXPECT_EQ(scattered[0].worldPos, (Vector3{2, 0, -1}));
    EXPECT_EQ(scattered[0].iconCount, 10);
    EXPECT_FLOAT_EQ(scattered[0].scatterScale, 1);
    EXPECT_TRUE(probes.drops->drops.empty());
    EXPECT_EQ(probes.gold->GetResource(), 15);
}

TEST_F(CoinBreakableObjectTest, ThePaymentGoesThroughTheIncomeStatAndIsTruncated) {
    struct Case {
        float multiplier;
        int32_t gold;
    };
    CoinBreakableObject& coin = Make();
    // 5 times 1.5 is 7.5 and pays 7; 5 times 0.1 is 0.5 and pays 0, yet that hit is still
    // announced and scattered. The four hits take 4 of 40 health, so one crystal serves for them
    // all.
    for (const Case c : {Case{1, 5}, Case{3, 15}, Case{1.5f, 7}, Case{0.1f, 0}}) {
        probes.buffs->incomeBuffMuliplier = c.multiplier;
        coin.TakeDamage(1, nullptr);
        EXPECT_EQ(announced.back(), c.gold) << c.multiplier;
        EXPECT_EQ(scattered.back().amount, c.gold);
    }
}

TEST_F(CoinBreakableObjectTest, APaymentPlaysTheCrystalSoundWithoutRestartingIt) {
    auto clip = AudioSynth::Tone("Crystal", {.frequency = 440, .duration = 1.0f, .amplitude = 0.5f}, 8000);
    AudioManager* audio = nullptr;
    // The manager is caught by reference while the template is built, so the pointer is set once
    // Instantiate returns.
    Instantiate(Template{"Audio", [&](SceneObject& object) {
                             audio = object.AddComponent<AudioManager>(std::vector<AudioManager::AudioData>{
                                 {.clip = clip, .soundType = AudioManager::SoundEffectType::CrystalDestroy}});
                         }});
    CoinBreakableObject& coin = Make();
    const AudioSource& source = *audio->audioSourceDict.at(AudioManager::SoundEffectType::CrystalDestroy);
    EXPECT_FALSE(source.isPlaying());
    coin.TakeDamage(1, nullptr);
    EXPECT_TRUE(source.isPlaying());
    // Half of the one-second clip, so the sound is still playing at the second hit. A restart
    // would set the time back to 0.
    host.StepSeconds(0.5);
    const float halfway = source.time();
    coin.TakeDamage(1, nullptr);
    EXPECT_FLOAT_EQ(source.time(), halfway);
}

} // namespace

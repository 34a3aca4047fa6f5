/*
 * Checks how an identifier for stored data is put together from a prefix and a name, and how
 * random names are drawn. The fixture loads a scene called City1 first, because one kind of prefix
 * is taken from the active scene and another from a stage count in the settings. The generation
 * test runs two engines with the same seed, one after the other, to force a draw that is already
 * taken.
 */
#include "game/persistence/PersistentIdentifier.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/scene/SceneManager.h"
#include "engine/settings/StoredSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using Prepend = PersistentIdentifier::PrependType;

class PersistentIdentifierTest : public ::testing::Test {
protected:
    PersistentIdentifierTest() {
        engine::SceneManager::SetBuildList({{"City1", [](engine::Scene&) {}}});
        engine::SceneManager::LoadScene(0);
        // The load takes effect during this step. Before it, City1 would not be the active scene
        // and the scene name prefix would differ.
        host.Step();
    }

    PersistentIdentifier* Add(PersistentIdentifier::Def def) {
        return engine::SceneObject::Create("Holder")->AddComponent<PersistentIdentifier>(std::move(def));
    }

    engine::HeadlessHost host;
};

TEST_F(PersistentIdentifierTest, IdentifierCarriesThePrefixOfItsPrependType) {
    struct Case {
        Prepend prepend;
        std::string expected;
    };
    // A prefix is joined to the name with an underscore, and None adds neither. The same custom
    // prefix is passed in each case, so the first three also show that it is ignored unless Custom
    // is chosen.
    const std::vector<Case> cases = {
        {Prepend::None, "abcdefghij"},
        {Prepend::CumulativeStageCount, "7_abcdefghij"},
        {Prepend::SceneName, "City1_abcdefghij"},
        {Prepend::Custom, "shop_abcdefghij"},
    };
    host.engine().settings().SetInt("n_cumulativeStages", 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.prepend));
        const PersistentIdentifier* id =
            Add({.prependType = c.prepend, .identifier = "abcdefghij", .customPrefix = "shop"});
        EXPECT_EQ(id->GetIdentifier(), c.expected);
    }
}

TEST_F(PersistentIdentifierTest, StageCountDefaultsToZeroWhenNeverStored) {
    EXPECT_EQ(
        Add({.prependType = Prepend::CumulativeStageCount, .identifier = "qwhdkzmpab"})->GetIdentifier(),
        "0_qwhdkzmpab");
}

TEST_F(PersistentIdentifierTest, GeneratedIdentifierIsTenLowerCaseLetters) {
    PersistentIdentifier* id = Add({});
    // An empty definition leaves the identifier unlocked, so generating is allowed, and it must
    // not lock the result by itself.
    id->GenerateRandomIdentifier();

    ASSERT_EQ(id->identifier().size(), 10u);
    for (char c : id->identifier()) {
        EXPECT_TRUE(c >= 'a' && c <= 'z') << c;
    }
    EXPECT_FALSE(id->IsIdentifierLocked());
}

TEST_F(PersistentIdentifierTest, LockedIdentifierIsNeverRegenerated) {
    // A locked name may already be the key of stored data. Replacing it would leave that data
    // under a key no longer asked for.
    PersistentIdentifier* id = Add({.lockIdentifier = true, .identifier = "keepmeplzz"});
    id->GenerateRandomIdentifier();
    EXPECT_EQ(id->identifier(), "keepmeplzz");
    EXPECT_TRUE(id->IsIdentifierLocked());
}

TEST(PersistentIdentifierGeneration, DrawAlreadyTakenInTheSceneIsDrawnAgain) {
    // The same seed draws the same first identifier; a second run plants it on an inactive object first.
    std::string firstDraw;
    {
        // The inner block ends this engine before the next one starts, so the second begins its
        // random sequence from the same point and would draw the same name first.
        engine::HeadlessHost host(engine::HeadlessHostConfig{.seed = 11, .dataFolder = ""});
        PersistentIdentifier* id = engine::SceneObject::Create("A")->AddComponent<PersistentIdentifier>();
        id->GenerateRandomIdentifier();
        firstDraw = id->identifier();
    }
    engine::HeadlessHost host(engine::HeadlessHostConfig{.seed = 11, .dataFolder = ""});
    engine::SceneObject* holder = engine::SceneObject::Create("Taken");
    holder->AddComponent<PersistentIdentifier>(PersistentIdentifier::Def{.identifier = firstDraw});
    // The search for taken names has to include inactive objects. If it skipped them, this name
    // would look free and two objects would share one key once the holder is activated.
    holder->SetActive(false);
    PersistentIdentifier* id = engine::SceneObject::Create("B")->AddComponent<PersistentIdentifier>();

    id->GenerateRandomIdentifier();

    EXPECT_EQ(id->identifier().size(), 10u);
    // The first draw equals the planted name, so a different result shows that it was rejected and
    // a new one drawn.
    EXPECT_NE(id->identifier(), firstDraw);
}

} // namespace
} // namespace game

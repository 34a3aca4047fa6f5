/*
 * Loads scenes from a two-entry build list and reads a journal of component callbacks to see when
 * a load takes place and what survives it. LoadScene only files a request; a host step carries it
 * out, so the tests request, step and then look. One object is marked to survive loads, which lets
 * the same journal show both what is torn down and what is kept.
 */
#include "engine/scene/SceneManager.h"
#include "engine/backend/HeadlessHost.h"
#include "support/Probe.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::Journal;
using testing_support::Probe;

namespace {

struct SceneManagerTest : ::testing::Test {
    Journal journal; // outlives the host: teardown callbacks still write to it
    HeadlessHost host;

    void SetUp() override {
        // Position in this list is the build index: Entry is 0 and Stage is 1. The builders
        // capture the fixture and run when their scene is loaded.
        SceneManager::SetBuildList({
            {"Entry",
             [this](Scene& scene) {
                 SceneObject* keeper = scene.Create("Keeper");
                 keeper->AddComponent<Probe>(journal, "Keeper");
                 // Moves the object to the persistent scene, which the next load leaves alone.
                 DontDestroyOnLoad(keeper);
                 scene.Create("EntryOnly")->AddComponent<Probe>(journal, "Entry");
             }},
            {"Stage",
             [this](Scene& scene) { scene.Create("StageOnly")->AddComponent<Probe>(journal, "Stage"); }},
        });
    }
};

TEST_F(SceneManagerTest, LoadHappensAtTheEndOfTheFrameAndKeepsOnlyKeptObjects) {
    SceneManager::LoadScene(0);
    host.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Entry");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);

    // Forgets the callbacks of the first load, so the counts below belong to the second one alone.
    journal.lines.clear();
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Entry"); // not yet: asked between frames, it
    host.Step();                                               // happens as the next frame begins
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(journal.Count("Entry.OnDestroy"), 1u);
    EXPECT_EQ(journal.Count("Keeper.OnDestroy"), 0u);
    EXPECT_EQ(journal.Count("Stage.Awake"), 1u);
    EXPECT_EQ(journal.Count("Stage.Start"), 1u);
    // The old scene went before this frame's updates, so its probe was not updated again.
    EXPECT_EQ(journal.Count("Entry.Update"), 0u);
    EXPECT_EQ(journal.Count("Keeper.Start"), 0u); // started once, long ago
    // Keeper and Stage; the Entry probe is gone.
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 2u);
}

TEST_F(SceneManagerTest, LoadRequestedDuringUpdateRunsAfterThatFramesCallbacks) {
    SceneManager::LoadScene(0);
    host.Step();
    journal.lines.clear();

    // A component that asks for the stage from its Update; its LateUpdate must still run this frame.
    struct Loader : Component {
        Journal& journal;
        explicit Loader(Journal& j) : journal(j) {}
        void Update() override { SceneManager::LoadScene(1); }
        void LateUpdate() override { journal.Add("Loader", "LateUpdate"); }
        void OnDestroy() override { journal.Add("Loader", "OnDestroy"); }
    };
    SceneObject::Create("Loader")->AddComponent<Loader>(journal);
    host.Step(); // Loader starts and updates this frame
    const auto& lines = journal.lines;
    const auto late = std::find(lines.begin(), lines.end(), "Loader.LateUpdate");
    const auto gone = std::find(lines.begin(), lines.end(), "Loader.OnDestroy");
    const auto built = std::find(lines.begin(), lines.end(), "Stage.Awake");
    // These come first because a missing line would be end(), which would make the order checks
    // meaningless.
    ASSERT_NE(late, lines.end());
    ASSERT_NE(gone, lines.end());
    ASSERT_NE(built, lines.end());
    // A single step holds the whole sequence: the frame's callbacks finish, the old scene is
    // destroyed, and only then is the new one built.
    EXPECT_LT(late, gone);
    EXPECT_LT(gone, built);
}

TEST_F(SceneManagerTest, UnknownSceneIsRefusedAndNothingChanges) {
    SceneManager::LoadScene(0);
    host.Step();
    // Valid indexes are 0 and 1, and the name below is not in the list either.
    SceneManager::LoadScene(7);
    SceneManager::LoadScene("Nowhere");
    host.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Entry");
}

TEST_F(SceneManagerTest, LoadByNameAndLoadedEvent) {
    std::vector<std::string> loaded;
    // Subscribed before the request, so the step that performs the load finds the handler in
    // place.
    SceneManager::sceneLoaded().Subscribe([&](Scene& scene) { loaded.push_back(scene.name()); });
    SceneManager::LoadScene("Stage");
    host.Step();
    EXPECT_EQ(loaded, std::vector<std::string>{"Stage"});
    ASSERT_EQ(SceneManager::GetActiveScene().GetRootObjects().size(), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene().GetRootObjects()[0]->name(), "StageOnly");
}

TEST_F(SceneManagerTest, ChildOfAKeptObjectSurvivesWithIt) {
    SceneManager::LoadScene(0);
    host.Step();
    // The kept object is a root of the persistent scene, no longer of the active one. at() throws
    // if that scene is empty.
    SceneObject* keeper = SceneManager::GetActiveScene().engine().persistentScene().GetRootObjects().at(0);
    // Created while Entry is active; only its parent keeps it from being torn down with that
    // scene.
    SceneObject* child = SceneObject::Create("KeptChild", &keeper->transform());
    Ref<SceneObject> childRef(child);
    SceneManager::LoadScene(1);
    host.Step();
    EXPECT_TRUE(childRef);
}

} // namespace

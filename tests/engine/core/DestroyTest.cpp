/*
 * Checks the life cycle of destroyed objects and components. A destroy request only marks its
 * target; the removal, with its callbacks, happens when the host steps a frame, and from then on
 * references read as null. The tests therefore request, step, and then look at references, lookups
 * and the callback counts that probes write to a shared journal. They also cover delays, requests
 * made during teardown, bulk removal and the end of the engine itself.
 */
#include "engine/backend/HeadlessHost.h"
#include "support/Probe.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::Journal;
using testing_support::Probe;

namespace {

struct DestroyTest : ::testing::Test {
    Journal journal; // outlives the host: teardown callbacks still write to it
    HeadlessHost host;
};

TEST_F(DestroyTest, DestroyedRefReadsAsNullOnlyAfterTheFrameEnds) {
    SceneObject* object = SceneObject::Create("Doomed");
    Probe* probe = object->AddComponent<Probe>(journal, "D");
    Ref<SceneObject> objectRef(object);
    Ref<Probe> probeRef(probe);
    Ref<Transform> transformRef(object->transform());
    host.Step();

    Destroy(object);
    EXPECT_TRUE(objectRef); // marked only: still usable until the end of the frame
    EXPECT_TRUE(object->IsDestroyRequested());
    host.Step();
    EXPECT_FALSE(objectRef);
    // The references to the component and the transform die with the object, though neither was
    // destroyed by name.
    EXPECT_TRUE(probeRef == nullptr);
    EXPECT_EQ(transformRef.Get(), nullptr);
    EXPECT_EQ(journal.Count("D.OnDisable"), 1u);
    EXPECT_EQ(journal.Count("D.OnDestroy"), 1u);
}

TEST_F(DestroyTest, ChildrenGoWithTheirParent) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", &parent->transform());
    SceneObject* grandchild = SceneObject::Create("Grandchild", &child->transform());
    grandchild->AddComponent<Probe>(journal, "G");
    Ref<SceneObject> childRef(child), grandchildRef(grandchild);
    host.Step();
    Destroy(parent);
    host.Step();
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandchildRef);
    EXPECT_EQ(journal.Count("G.OnDestroy"), 1u);
    // Counts what the engine still holds, so a descendant that was unlinked but not removed would
    // show here.
    EXPECT_EQ(host.engine().ObjectCount(), 0u);
}

TEST_F(DestroyTest, DestroyingAChildLeavesTheParentAndSiblings) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* a = SceneObject::Create("A", &parent->transform());
    SceneObject* b = SceneObject::Create("B", &parent->transform());
    Destroy(a);
    host.Step();
    ASSERT_EQ(parent->transform().childCount(), 1);
    EXPECT_EQ(parent->transform().GetChild(0), &b->transform());
}

// The counts fit a step of a sixtieth of a second: 29 steps make about 0.483 s, too early, and 31
// make about 0.517 s, past the delay. The exact frame is left open because summed float times may
// land on either side of 0.5.
TEST_F(DestroyTest, DelayedDestroyWaitsScaledSeconds) {
    SceneObject* object = SceneObject::Create("Later");
    Ref<SceneObject> ref(object);
    Destroy(object, 0.5f);
    host.StepFrames(29);
    EXPECT_TRUE(ref);
    host.StepFrames(2);
    EXPECT_FALSE(ref);
}

TEST_F(DestroyTest, DestroyingOneComponentKeepsTheObject) {
    SceneObject* object = SceneObject::Create("Keep");
    Probe* probe = object->AddComponent<Probe>(journal, "P");
    Ref<Probe> ref(probe);
    host.Step();
    Destroy(probe);
    host.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(object->IsAlive());
    EXPECT_EQ(journal.Count("P.OnDestroy"), 1u);
}

/// Destroys another object from its own OnDestroy, which must still be honoured in the same pass.
class ChainDestroyer : public Component {
public:
    explicit ChainDestroyer(SceneObject* next) : next_(next) {}

protected:
    void OnDestroy() override { Destroy(next_.Get()); }

private:
    // A reference rather than a raw pointer, so it reads as null if the target has gone before
    // this component.
    Ref<SceneObject> next_;
};

// The target is created before the object that destroys it, so a single pass in creation order
// would already have gone by it. The teardown has to pick up requests made while it runs.
TEST_F(DestroyTest, DestroyRequestedFromOnDestroyHappensInTheSameFrame) {
    SceneObject* second = SceneObject::Create("Second");
    SceneObject* first = SceneObject::Create("First");
    first->AddComponent<ChainDestroyer>(second);
    Ref<SceneObject> secondRef(second);
    Destroy(first);
    host.Step();
    EXPECT_FALSE(secondRef);
}

// Both requests fall in the same frame, before the removal, and must lead to one OnDestroy.
TEST_F(DestroyTest, DestroyTwiceIsHarmless) {
    SceneObject* object = SceneObject::Create("Twice");
    object->AddComponent<Probe>(journal, "T");
    Destroy(object);
    Destroy(object);
    host.Step();
    EXPECT_EQ(journal.Count("T.OnDestroy"), 1u);
}

TEST_F(DestroyTest, FewOrManyDestroyedAtOnceLeaveTheOthersFoundInCreationOrder) {
    // A few dead components are taken out of the registry by their serials, many by one sweep: either
    // way the rest stay, in creation order.
    std::vector<Probe*> probes;
    for (int i = 0; i < 400; ++i) {
        probes.push_back(SceneObject::Create("Object")->AddComponent<Probe>(journal, "P"));
    }
    host.Step();
    // The indexes refer to the list as it stands at this call and must be in ascending order. Even
    // ones destroy the whole object, odd ones just the probe, leaving an object without one.
    const auto destroyAndCheck = [&](const std::vector<size_t>& doomed) {
        for (const size_t index : doomed) {
            if (index % 2 == 0) {
                Destroy(&probes[index]->sceneObject());
            } else {
                Destroy(probes[index]); // the component alone
            }
        }
        host.Step();
        // Erased from the back so that the smaller indexes still point at the right entries:
        // taking out 0 first would turn 3 into the old 4.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
            probes.erase(probes.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        // Compares order as well as content, since the expected list was filled in creation order.
        EXPECT_EQ(FindObjectsOfType<Probe>(), probes);
    };
    // Leaves 395 of the 400 probes; the next call leaves 394. The last takes out 100 (0, 3, ...
    // 297), half as objects and half as components.
    destroyAndCheck({0, 3, 4, 200, 399});
    destroyAndCheck({10});
    std::vector<size_t> many;
    for (size_t i = 0; i < 300; i += 3) {
        many.push_back(i);
    }
    destroyAndCheck(many);
}

TEST(EngineTeardown, DestroysEveryObjectWithCallbacksIncludingKeptOnes) {
    Journal journal;
    {
        // The inner scope ends the host, and the engine with it, while the journal lives on to be
        // read.
        HeadlessHost host;
        SceneObject::Create("Plain")->AddComponent<Probe>(journal, "P");
        SceneObject* kept = SceneObject::Create("Kept");
        kept->AddComponent<Probe>(journal, "K");
        DontDestroyOnLoad(kept);
        host.Step();
    }
    EXPECT_EQ(journal.Count("P.OnDestroy"), 1u);
    EXPECT_EQ(journal.Count("K.OnDestroy"), 1u);
    EXPECT_EQ(Engine::TryCurrent(), nullptr);
}

} // namespace

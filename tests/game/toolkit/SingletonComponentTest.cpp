/*
 * Checks a per-type singleton base for scene components: the first one to wake registers itself,
 * and a later one finds itself stray and has its own object destroyed. The shared state is a
 * static instance reference that outlives a single host, so the tests also cover scene changes,
 * destruction and a host that ends. Registry counts its set-ups to show that a stray skips its
 * own.
 */
#include "game/toolkit/SingletonComponent.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// A manager that counts how often its own set-up ran (only when not stray).
class Registry : public game::SingletonComponent<Registry> {
public:
    int setups = 0;

protected:
    void Awake() override {
        // The base call must come first, because it decides whether this component is registered
        // or stray. A stray returns before its set-up, so its count stays 0.
        SingletonComponent::Awake();
        if (IsStray()) {
            return;
        }
        ++setups;
    }
};

class Other : public game::SingletonComponent<Other> {};

TEST(SingletonComponent, FirstRegistersAndDuplicateRemovesItsOwnObject) {
    HeadlessHost host;
    LogCapture log(LogLevel::Warning);
    auto* first = SceneObject::Create("First")->AddComponent<Registry>();
    SceneObject* secondObject = SceneObject::Create("Second");
    auto* second = secondObject->AddComponent<Registry>();
    Ref<SceneObject> secondRef(secondObject);

    EXPECT_EQ(Registry::instance.Get(), first);
    EXPECT_FALSE(first->IsStray());
    EXPECT_TRUE(second->IsStray());
    EXPECT_EQ(first->setups, 1);
    EXPECT_EQ(second->setups, 0);
    EXPECT_TRUE(secondObject->IsDestroyRequested());
    host.Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Registry::instance.Get(), first);
    // The duplicate report goes through the game Logger, which keeps it out of the log by design.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST(SingletonComponent, EachTypeHasItsOwnInstance) {
    HeadlessHost host;
    SceneObject* object = SceneObject::Create("Both");
    // Both components sit on one object. If the two types shared an instance, the second would be
    // stray and take the object down with it.
    auto* registry = object->AddComponent<Registry>();
    auto* other = object->AddComponent<Other>();
    EXPECT_EQ(Registry::instance.Get(), registry);
    EXPECT_EQ(Other::instance.Get(), other);
    EXPECT_FALSE(object->IsDestroyRequested());
}

TEST(SingletonComponent, NextSceneCopyRegistersOnceThePreviousIsGone) {
    HeadlessHost host;
    Engine& engine = host.engine();
    int built = 0;
    const SceneBuilder stage{"Stage", [&](Scene& scene) {
                                 ++built;
                                 scene.Create("Manager")->AddComponent<Registry>();
                             }};
    // The same builder is listed twice, so loading index 1 after index 0 builds a second copy of
    // the manager.
    engine.SetBuildList({stage, stage});
    engine.RequestSceneLoad(0);
    host.Step();
    Registry* firstCopy = Registry::instance.Get();
    ASSERT_NE(firstCopy, nullptr);
    Ref<Registry> firstRef(firstCopy);

    engine.RequestSceneLoad(1);
    host.StepFrames(2);
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(firstRef);
    ASSERT_NE(Registry::instance.Get(), nullptr);
    // Had the new copy woken while the old one was still registered, it would be stray with no
    // set-up done.
    EXPECT_FALSE(Registry::instance->IsStray());
    EXPECT_EQ(Registry::instance->setups, 1);
    EXPECT_FALSE(Registry::instance->sceneObject().IsDestroyRequested());
}

TEST(SingletonComponent, InstanceReadsAsNoneOnceDestroyedOrItsContextIsGone) {
    {
        HeadlessHost host;
        auto* registry = SceneObject::Create("Short")->AddComponent<Registry>();
        EXPECT_TRUE(Registry::instance);
        Destroy(registry);
        host.Step();
        EXPECT_FALSE(Registry::instance);
        SceneObject::Create("Long")->AddComponent<Registry>();
        EXPECT_TRUE(Registry::instance);
    }
    // This Registry was never destroyed explicitly; its host simply went out of scope. The static
    // reference must read as none, or the next host's component would be taken for a duplicate.
    EXPECT_FALSE(Registry::instance);
    HeadlessHost host;
    auto* fresh = SceneObject::Create("Fresh")->AddComponent<Registry>();
    EXPECT_FALSE(fresh->IsStray());
}

} // namespace

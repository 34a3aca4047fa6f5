/*
 * Steps particle systems frame by frame on a headless host and reads back their play state,
 * counts, positions and stop notifications. Tests build their effects from one shared recipe,
 * override single settings, then step and check. Stopping takes effect on the particles at once,
 * but the stop action is carried out by a later host step, so tests that look for a notification,
 * a disabled object or a destroyed one step once more first. The fixture owns the host, which
 * gives each test a fresh engine.
 */
#include "engine/render/ParticleSystem.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/render/RenderModule.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// Counts stop notifications of the system it listens to.
class StopCounter : public Component {
public:
    int stops = 0;
    void Listen(ParticleSystem& system) { system.stopped().Subscribe(this, &StopCounter::OnStopped); }

private:
    void OnStopped(ParticleSystem* /*system*/) { ++stops; }
};

struct ParticleSystemTest : ::testing::Test {
    HeadlessHost host;

    /// A one-second burst effect: 10 particles at once, each living 0.5 s, emission over the second.
    ParticleSystem* MakeBurst(const std::string& name, Transform* parent = nullptr) {
        // The system plays on awake, so it is already playing when AddComponent returns. The
        // settings below still shape the effect because no frame has been stepped yet, but a value
        // that Play itself reads, such as startDelay, comes too late here.
        SceneObject* object = SceneObject::Create(name, parent);
        auto* system = object->AddComponent<ParticleSystem>();
        system->main.duration = 1.0f;
        system->main.loop = false;
        system->main.startLifetime = 0.5f;
        system->emission.rateOverTime = 20.0f;
        // With the rate above, one full cycle emits about 30 particles: 10 from the burst at time
        // 0 and 20 spread over the second.
        system->emission.bursts = {ParticleBurst{.time = 0.0f, .count = 10}};
        return system;
    }
};

TEST_F(ParticleSystemTest, NonLoopingSystemPlaysFinishesAndNotifiesOnce) {
    ParticleSystem* system = MakeBurst("Dust");
    system->main.stopAction = ParticleSystemStopAction::Callback;
    auto* counter = system->sceneObject().AddComponent<StopCounter>();
    counter->Listen(*system);
    EXPECT_TRUE(system->isPlaying()); // playOnAwake

    host.Step();
    EXPECT_GE(system->particleCount(), 10);
    // One frame plus 0.9 s is about 0.92 s, still inside the one-second duration; the next 0.2 s
    // leads to about 1.12 s, past it.
    host.StepSeconds(0.9);
    EXPECT_TRUE(system->isEmitting());
    host.StepSeconds(0.2);
    // Emission is over; the last particles still live out their half second.
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying());
    EXPECT_GT(system->particleCount(), 0);
    // The notification waits for the last particle, not for the end of emission.
    EXPECT_EQ(counter->stops, 0);

    // A particle born just before 1.0 s dies just before 1.5 s, so the system ends about 23 frames
    // from here; 60 is only an upper bound.
    EXPECT_TRUE(host.StepUntil([&] { return !system->isPlaying(); }, 60));
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_NEAR(Time::time(), 1.5f, 0.05f);
    EXPECT_EQ(counter->stops, 1);
    // Two idle seconds would expose a system that goes on notifying after it has finished.
    host.StepSeconds(2);
    EXPECT_EQ(counter->stops, 1);
}

TEST_F(ParticleSystemTest, LoopingSystemKeepsPlaying) {
    ParticleSystem* system = MakeBurst("Smoke");
    system->main.loop = true;
    system->main.stopAction = ParticleSystemStopAction::Callback;
    auto* counter = system->sceneObject().AddComponent<StopCounter>();
    counter->Listen(*system);
    // Five whole one-second cycles plus a quarter: time() wraps with each cycle, so it reads about
    // 0.25 rather than 5.25.
    host.StepSeconds(5.25);
    EXPECT_TRUE(system->isEmitting());
    EXPECT_NEAR(system->time(), 0.25f, 0.05f);
    EXPECT_GE(system->particleCount(), 10); // the burst fired again on each cycle
    EXPECT_EQ(counter->stops, 0);
}

TEST_F(ParticleSystemTest, StopWithChildrenStopsTheWholeEffect) {
    ParticleSystem* parent = MakeBurst("Explosion");
    ParticleSystem* child = MakeBurst("Sparks", &parent->transform());
    parent->main.loop = true;
    child->main.loop = true;
    // At 0.2 s the burst particles have about 0.3 s left, which keeps the child alive after it is
    // told to stop emitting.
    host.StepSeconds(0.2);

    parent->Stop(false);
    EXPECT_FALSE(parent->isEmitting());
    EXPECT_TRUE(child->isEmitting());

    // The parent has already stopped emitting, yet the call must still reach the child.
    parent->Stop(true);
    EXPECT_FALSE(child->isEmitting());
    EXPECT_TRUE(child->isPlaying()); // its particles live on
    EXPECT_GT(child->particleCount(), 0);
    EXPECT_TRUE(parent->IsAlive(true));
    // Longer than the 0.5 s lifetime, so whatever was emitted before the stop has died by then.
    host.StepSeconds(0.6);
    EXPECT_FALSE(parent->IsAlive(true));

    parent->Play(true);
    EXPECT_TRUE(child->isEmitting());
    // One frame lets the bursts fire again, so that the clearing stop has particles to remove.
    host.Step();
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_EQ(parent->particleCount(), 0);
}

TEST_F(ParticleSystemTest, StopHandlerMayDeactivateOtherSystemsDuringTheStep) {
    ParticleSystem* first = MakeBurst("First");
    ParticleSystem* second = MakeBurst("Second");
    ParticleSystem* third = MakeBurst("Third");
    first->main.stopAction = ParticleSystemStopAction::Callback;
    // The handler runs inside a host step, while the module walks its systems. It takes one entry
    // out and adds another, and the walk has to survive both.
    first->stopped().Subscribe([&](ParticleSystem*) {
        second->sceneObject().SetActive(false);
        MakeBurst("Fourth"); // joins the list while it is being walked
    });
    host.Step();
    // This empties the system now; the handler that it leads to runs in the next Step, which is
    // why the third system's time is sampled in between.
    first->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    const float thirdTime = third->time();
    host.Step();
    EXPECT_GT(third->time(), thirdTime); // the walk went on past the blanked entry
    const auto& systems = host.engine().GetOrAddModule<RenderModule>().particleSystems();
    // Second has been dropped from the list, the others have kept their relative order and Fourth
    // stands at the end.
    ASSERT_EQ(systems.size(), 3u);
    EXPECT_EQ(systems[0], first);
    EXPECT_EQ(systems[1], third);
    EXPECT_EQ(systems[2]->name(), "Fourth");
}

TEST_F(ParticleSystemTest, OnlySystemsWithWorkAreSteppedAndAlwaysInTheOrderTheyWereEnabled) {
    // Idle systems are left out of the frame step; those woken (in any order) are stepped in the order
    // they were enabled, so what they draw from the random source and when their stop actions run
    // does not depend on which was woken first.
    std::vector<std::string> stops;
    std::vector<ParticleSystem*> systems;
    for (const char* name : {"A", "B", "C", "Idle"}) {
        ParticleSystem* system = MakeBurst(name); // plays on awake: stopped at once, it is idle
        system->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        system->main.stopAction = ParticleSystemStopAction::Callback;
        system->stopped().Subscribe([&stops](ParticleSystem* stopped) { stops.push_back(stopped->name()); });
        systems.push_back(system);
    }
    host.Step();
    // Drops whatever the setup stops reported during that step, so only the stops made below are
    // compared.
    stops.clear();
    const float idleTime = systems[3]->time();
    // Wakes C, then A, then B, an order that differs from the order of enabling.
    for (const int i : {2, 0, 1}) {
        systems[static_cast<size_t>(i)]->Play();
    }
    host.Step();
    for (const int i : {2, 0, 1}) {
        EXPECT_GT(systems[static_cast<size_t>(i)]->particleCount(), 0);
        // Stopped in the order C, A, B as well. Were notifications sent from Stop itself, they
        // would arrive in that order instead of A, B, C.
        systems[static_cast<size_t>(i)]->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    }
    host.Step();
    EXPECT_EQ(stops, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(systems[3]->time(), idleTime);
    EXPECT_EQ(systems[3]->particleCount(), 0);
    // Stopped, they are idle again, and a burst wakes one as a Play does.
    host.Step();
    // Emit adds its particles at once, without a step and without a Play.
    systems[1]->Emit(3);
    EXPECT_EQ(systems[1]->particleCount(), 3);
    // Twice the 0.5 s lifetime: the three particles can only die if the woken system is really
    // being stepped.
    host.StepSeconds(1);
    EXPECT_EQ(systems[1]->particleCount(), 0);
}

TEST_F(ParticleSystemTest, StopActionsDisableOrDestroyTheObject) {
    ParticleSystem* disabling = MakeBurst("Disabling");
    disabling->main.stopAction = ParticleSystemStopAction::Disable;
    ParticleSystem* destroying = MakeBurst("Destroying");
    destroying->main.stopAction = ParticleSystemStopAction::Destroy;
    // Taken while the object is alive, because the raw pointer must not be used after the step
    // that destroys it. The Ref then tests false.
    Ref<SceneObject> destroyedRef(destroying->sceneObject());
    host.Step();
    disabling->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    destroying->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    host.Step();
    EXPECT_FALSE(disabling->sceneObject().activeSelf());
    EXPECT_FALSE(destroyedRef);
}

TEST_F(ParticleSystemTest, DeactivationClearsWithoutNotifyingAndActivationPlaysAgain) {
    ParticleSystem* system = MakeBurst("Puff");
    system->main.stopAction = ParticleSystemStopAction::Callback;
    auto* counter = system->sceneObject().AddComponent<StopCounter>();
    counter->Listen(*system);
    host.Step();
    // Takes effect without a step: the system is stopped and empty as soon as the object is
    // inactive.
    system->sceneObject().SetActive(false);
    EXPECT_FALSE(system->isPlaying());
    EXPECT_EQ(system->particleCount(), 0);
    // Gives a wrongly queued notification the chance to arrive before the count is checked.
    host.Step();
    EXPECT_EQ(counter->stops, 0);

    system->sceneObject().SetActive(true);
    EXPECT_TRUE(system->isEmitting());
    // Read when the object is activated, so it governs the next activation and leaves the current
    // play alone.
    system->main.playOnAwake = false;
    system->sceneObject().SetActive(false);
    system->sceneObject().SetActive(true);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleSystemTest, ScaledSystemsFreezeAtTimeScaleZeroUnscaledOnesRun) {
    ParticleSystem* scaled = MakeBurst("Scaled");
    ParticleSystem* unscaled = MakeBurst("Unscaled");
    unscaled->main.useUnscaledTime = true;
    // Lets both systems fire their burst before time freezes; the scaled one then has particles to
    // hold on to.
    host.Step();
    Time::SetTimeScale(0);
    // Two seconds exceed the 1.5 s that the unscaled system needs for its emission and its last
    // particles.
    host.StepSeconds(2);
    EXPECT_TRUE(scaled->isPlaying());
    EXPECT_GT(scaled->particleCount(), 0);
    EXPECT_FALSE(unscaled->isPlaying());
}

TEST_F(ParticleSystemTest, ParticlesReadInWorldSpaceAndStartFromTheRanges) {
    ParticleSystem* system = MakeBurst("Local");
    // An offset emitter tells world space from local space: a local position would read x as 0.
    system->transform().SetPosition({10, 0, 0});
    system->shape.shape = ParticleShapeType::Point;
    system->main.startSpeed = 2.0f;
    system->main.startSize = FloatRange(0.2f, 0.4f);
    system->main.startColor = ColorRange(Color::Red());
    // Alpha falls towards zero over a particle's life, so it is below its starting value after the
    // first frame.
    system->lifetime.endAlphaMultiplier = 0.0f;
    host.Step();
    std::vector<ParticleView> views;
    system->GetParticleViews(views);
    ASSERT_GE(views.size(), 10u);
    for (const ParticleView& view : views) {
        // Along the emitter's +Z at 2 units per second: within one frame's travel of its position.
        EXPECT_NEAR(view.position.x, 10.0f, 1e-4f);
        EXPECT_GE(view.position.z, 0.0f);
        EXPECT_LE(view.position.z, 2.0f / 60.0f + 1e-4f);
        EXPECT_GE(view.size, 0.2f - 1e-5f);
        EXPECT_LE(view.size, 0.4f + 1e-5f);
        EXPECT_FLOAT_EQ(view.color.r, 1.0f);
        EXPECT_LT(view.color.a, 1.0f); // fading over its life
    }
    // Local simulation: moving the emitter moves its particles.
    system->transform().SetPosition({-10, 0, 0});
    // Without this, front() could still be a view from the first read. No step lies between the
    // move and this read, so the views must follow the emitter's current transform.
    views.clear();
    system->GetParticleViews(views);
    EXPECT_NEAR(views.front().position.x, -10.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, StartDelayHoldsTheFirstEmission) {
    ParticleSystem* system = MakeBurst("Late");
    system->main.startDelay = 0.5f; // read by Play, so it holds from the next play on
    system->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    system->Play();
    // Still 0.1 s short of the delay: the system counts as playing although it has emitted
    // nothing.
    host.StepSeconds(0.4);
    EXPECT_TRUE(system->isPlaying());
    EXPECT_EQ(system->particleCount(), 0);
    // Now 0.6 s in, about 0.1 s past the delay, so the burst is out.
    host.StepSeconds(0.2);
    EXPECT_GE(system->particleCount(), 10);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsTheCount) {
    ParticleSystem* system = MakeBurst("Capped");
    system->main.maxParticles = 4;
    // Without the cap, the burst and 0.3 s of emission would give about 16 live particles, none of
    // them old enough to die.
    host.StepSeconds(0.3);
    EXPECT_EQ(system->particleCount(), 4);
}

} // namespace

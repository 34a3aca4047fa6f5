/*
 * Checks how Event treats its handler list when that list changes: in subscription order, from
 * inside a running Invoke, and when a component that owns a handler is destroyed. Plain lambdas
 * cover the list rules, while Listener covers handlers bound to an owner and a method. A Listener
 * subscribes in Start, so those tests must run a frame before invoking or unsubscribing.
 */
#include "engine/events/Event.h"
#include "engine/backend/HeadlessHost.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Event, HandlersRunInSubscriptionOrder) {
    Event<int> event;
    std::vector<std::string> calls;
    event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Invoke(1);
    event(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(Event, SubscribingDuringInvokeTakesEffectNextTime) {
    Event<> event;
    int late = 0;
    int subscriptions = 0;
    event.Subscribe([&] {
        if (subscriptions++ < 3) { // each invoke adds one more late handler
            event.Subscribe([&] { ++late; });
        }
    });
    event.Invoke();
    EXPECT_EQ(late, 0);
    // The first late handler runs now, while the second, added during this call, does not. That
    // makes late 1, not 2.
    event.Invoke();
    EXPECT_EQ(late, 1);
}

TEST(Event, UnsubscribingDuringInvokeTakesEffectAtOnce) {
    Event<> event;
    std::vector<std::string> calls;
    SubscriptionId second = 0;
    event.Subscribe([&] {
        calls.push_back("first");
        // Removes a handler whose turn has not come yet, so "second" is never written. On the
        // second Invoke the id is already gone and the call changes nothing.
        event.Unsubscribe(second);
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    // Declared ahead of the lambda, which captures it by reference and reads the id that Subscribe
    // returns afterwards.
    SubscriptionId self = 0;
    self = event.Subscribe([&] {
        calls.push_back("self");
        event.Unsubscribe(self);
    });
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first"}));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(Event, NestedInvokeFromAHandlerIsSafe) {
    Event<int> event;
    std::vector<int> seen;
    event.Subscribe([&](int depth) {
        seen.push_back(depth);
        if (depth < 2) {
            // Re-enters the same event from its own handler: 0 calls 1, 1 calls 2, and the depth
            // check ends it there.
            event.Invoke(depth + 1);
        }
    });
    event.Invoke(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

/// Listens to a long-lived event through a method bound to itself.
class Listener : public Component {
public:
    explicit Listener(Event<int>& event) : event_(event) {}
    int received = 0;
    void OnValue(int v) { received += v; }

protected:
    void Start() override { event_.Subscribe(this, &Listener::OnValue); }

private:
    // Held by reference, so the event must outlive the component.
    Event<int>& event_;
};

TEST(Event, SubscriptionBoundToAComponentDiesWithIt) {
    Event<int> longLived; // outlives the scene, like a static event
    HeadlessHost host;
    auto* listener = SceneObject::Create("Listener")->AddComponent<Listener>(longLived);
    host.Step();
    longLived.Invoke(5);
    EXPECT_EQ(listener->received, 5);
    Destroy(&listener->sceneObject());
    host.Step();
    longLived.Invoke(
        1); // would call into freed memory if the handler were kept (the sanitizer build sees it)
    EXPECT_EQ(longLived.Count(), 0u);
}

TEST(Event, UnsubscribeByOwnerAndMethod) {
    Event<int> event;
    HeadlessHost host;
    auto* listener = SceneObject::Create("Listener")->AddComponent<Listener>(event);
    host.Step();
    event.Subscribe([](int) {});
    // Finds the handler by owner and method, without an id. The lambda has no owner and stays,
    // which leaves a count of 1.
    event.Unsubscribe(listener, &Listener::OnValue);
    event.Invoke(3);
    EXPECT_EQ(listener->received, 0);
    EXPECT_EQ(event.Count(), 1u);
    event.Subscribe(listener, &Listener::OnValue);
    event.UnsubscribeAll(listener);
    EXPECT_EQ(event.Count(), 1u);
}

} // namespace

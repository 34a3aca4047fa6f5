/*
 * Checks sphere and box overlap queries whose settings are plain fields and whose results are
 * views into reused buffers. Each test places sphere colliders in a headless scene, sets up an
 * overlapper and compares the colliders or components it returns. Further cases cover the buffer
 * limit, sorting by distance, lookup on the collider or its body, and visiting hits through a
 * callback. The buffers belong to the engine context, so a new host starts with empty ones.
 */
#include "game/toolkit/PelkoPhysicsUtilities.h"
#include "engine/backend/HeadlessHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;
using game::PelkoPhysicsUtilities;
using SphereOverlapper = PelkoPhysicsUtilities::SphereOverlapper;
using BoxOverlapper = PelkoPhysicsUtilities::BoxOverlapper;

namespace {

// Empty marker components: they exist so that lookups by type have something to find or to miss.
class Breakable : public Component {};
class Pickup : public Component {};

// Returned views lie in buffers that the next query overwrites, so results are copied before
// another query runs.
template <class T> std::vector<T*> Copy(std::span<T* const> view) {
    return {view.begin(), view.end()};
}

// Orders by address, for comparing hits as a set when the query does not sort them.
template <class T> std::vector<T*> Sorted(std::vector<T*> items) {
    std::sort(items.begin(), items.end());
    return items;
}

struct PelkoPhysicsUtilitiesTest : ::testing::Test {
    HeadlessHost host;

    static SphereCollider* Sphere(const Vector3& position, float radius = 0.25f) {
        SceneObject* object = SceneObject::Create("Sphere");
        object->transform().SetPosition(position);
        return object->AddComponent<SphereCollider>(Vector3{}, radius);
    }
    static SphereOverlapper Probe(const Vector3& center, float radius, bool sort = false) {
        SphereOverlapper probe;
        probe.center = center;
        probe.radius = radius;
        probe.sortByDistance = sort;
        return probe;
    }
};

// --- Queries ---

TEST_F(PelkoPhysicsUtilitiesTest, SphereOverlapperFindsWhatItsFieldsDescribe) {
    SphereCollider* near = Sphere({1, 0, 0});
    SphereCollider* far = Sphere({5, 0, 0});
    SphereCollider* trigger = Sphere({0, 1, 0});
    trigger->isTrigger = true;
    SphereCollider* water = Sphere({0, 0, 1});
    water->sceneObject().SetLayer(LayerMask::NameToLayer("Water"));

    // The three spheres at distance 1 are in reach of 1.5; the one at x = 5 begins at 4.75 and is
    // not.
    SphereOverlapper probe = Probe({}, 1.5f);
    EXPECT_EQ(probe.PerformCachedOverlap(), 3);
    EXPECT_EQ(Sorted(Copy(probe.GetOverlappingColliders())), Sorted<Collider>({near, trigger, water}));
    // The fields are read again at each query, so changing them is enough. Ignoring triggers drops
    // one hit and the mask drops the water sphere, which leaves the near one.
    probe.triggerInteraction = QueryTriggerInteraction::Ignore;
    probe.mask = ~LayerMask::GetMask({"Water"});
    EXPECT_EQ(Copy(probe.GetOverlappingColliders()), std::vector<Collider*>{near});
    probe.center = {5, 0, 0};
    EXPECT_EQ(Copy(probe.GetOverlappingColliders()), std::vector<Collider*>{far});
    probe.radius = 0.1f;
    // The closest spheres end at x = 1.25 and begin at 4.75, so nothing is in reach, and the view
    // must be empty instead of still showing the previous hit.
    probe.center = {3, 0, 0};
    EXPECT_TRUE(probe.GetOverlappingColliders().empty());
}

TEST_F(PelkoPhysicsUtilitiesTest, BoxOverlapperIsTurnedByItsOrientation) {
    SphereCollider* onDiagonal = Sphere({2, 0, 2}, 0.1f);
    SphereCollider* onAxis = Sphere({2.5f, 0, 0}, 0.1f);
    BoxOverlapper box;
    // Unturned, the bar covers x up to 3 but z only up to 0.3, so it reaches (2.5, 0, 0) and
    // misses (2, 0, 2).
    box.halfExtents = {3, 0.5f, 0.3f}; // a long thin bar
    EXPECT_EQ(Copy(box.GetOverlappingColliders()), std::vector<Collider*>{onAxis});
    // The point (2, 0, 2) is about 2.83 along the turned bar, within its half length of 3. The
    // sphere on the x axis is now about 1.77 from the bar's centre line, far more than 0.3 plus
    // its radius 0.1.
    box.orientation = Quaternion::Euler(0, -45, 0); // now along the diagonal x = z
    EXPECT_EQ(Copy(box.GetOverlappingColliders()), std::vector<Collider*>{onDiagonal});
}

TEST_F(PelkoPhysicsUtilitiesTest, MoreHitsThanTheBufferGiveExactlyBufferSize) {
    // All 1200 spheres lie within 1.2 of the origin, so the radius of 3 covers them and just the
    // buffer limits the count.
    for (int i = 0; i < 1200; ++i) {
        Sphere({0.001f * float(i), 0, 0});
    }
    SphereOverlapper probe = Probe({}, 3);
    EXPECT_EQ(probe.PerformCachedOverlap(), PelkoPhysicsUtilities::BUFFER_SIZE);
    EXPECT_EQ(probe.GetOverlappingColliders().size(), 1024u);
    EXPECT_EQ(probe.GetOverlappingComponents<SphereCollider>().size(), 1024u);
}

// --- Sorting ---

TEST_F(PelkoPhysicsUtilitiesTest, SortingPutsTheNearestFirstAndLeavesStaleEntriesAlone) {
    std::vector<SphereCollider*> row;
    for (int i = 0; i < 10; ++i) {
        // Gives x = 0, 7, 4, 1, 8, 5, 2, 9, 6, 3: every place once, in an order that is not
        // already sorted.
        row.push_back(Sphere({float((i * 7) % 10), 0, 0})); // created out of distance order
    }
    SphereOverlapper wide = Probe({4.5f, 0, 0}, 20);
    ASSERT_EQ(wide.PerformCachedOverlap(), 10);
    // The cache is a view of the live buffer, so its first ten entries are copied before the next
    // query writes to it.
    const auto cache = PelkoPhysicsUtilities::colliderCache();
    const std::vector<Collider*> afterWide(cache.begin(), cache.begin() + 10);

    // The spheres lie at distances 0.1, 1.1 and 2.1, so no two tie. The one at x = 3 begins 2.85
    // away, out of reach of 2.5.
    SphereOverlapper narrow = Probe({-0.1f, 0, 0}, 2.5f, true); // reaches x = 0, 1, 2
    const std::vector<Collider*> hits = Copy(narrow.GetOverlappingColliders());
    ASSERT_EQ(hits.size(), 3u);
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_FLOAT_EQ(hits[i]->transform().position().x, float(i));
    }
    // The narrow query wrote and sorted three slots; the seven behind them are the wide query's, untouched.
    EXPECT_TRUE(std::equal(cache.begin() + 3, cache.begin() + 10, afterWide.begin() + 3));
}

// --- Components ---

TEST_F(PelkoPhysicsUtilitiesTest, ComponentsArePackedInHitOrderFromTheCollidersOrTheirBodies) {
    SphereCollider* plain = Sphere({0, 0, 0});
    SphereCollider* tagged = Sphere({1, 0, 0});
    Breakable* onCollider = tagged->sceneObject().AddComponent<Breakable>();
    SceneObject* car = SceneObject::Create("Car");
    car->AddComponent<Rigidbody>();
    Breakable* onBody = car->AddComponent<Breakable>();
    // The wheel carries the collider while its parent car carries the Rigidbody and the Breakable,
    // so the two lookups give different answers.
    SceneObject* wheel = SceneObject::Create("Wheel", &car->transform());
    wheel->transform().SetPosition({2, 0, 0});
    wheel->AddComponent<SphereCollider>(Vector3{}, 0.25f);

    SphereOverlapper probe = Probe({-1, 0, 0}, 4, true);
    // By default the component is sought on the collider's own object. With true it is sought on
    // the collider's body, which skips the tagged sphere because it has none.
    EXPECT_EQ(Copy(probe.GetOverlappingComponents<Breakable>()), std::vector<Breakable*>{onCollider});
    EXPECT_EQ(Copy(probe.GetOverlappingComponents<Breakable>(true)), std::vector<Breakable*>{onBody});
    // Sorted from x = -1, the plain sphere is the nearest hit.
    EXPECT_EQ(probe.GetOverlappingComponents<SphereCollider>().front(), plain);
    EXPECT_EQ(probe.GetOverlappingComponents<Rigidbody>(true).size(), 1u);
}

TEST_F(PelkoPhysicsUtilitiesTest, NoHitWithTheTypeGivesAnEmptyViewNotStaleEntries) {
    for (int i = 0; i < 5; ++i) {
        Sphere({float(i), 0, 0})->sceneObject().AddComponent<Breakable>();
    }
    Sphere({20, 0, 0});
    SphereOverlapper probe = Probe({2, 0, 0}, 5);
    ASSERT_EQ(probe.GetOverlappingComponents<Breakable>().size(), 5u); // fills Breakable's buffer
    probe.center = {20, 0, 0};
    EXPECT_EQ(probe.PerformCachedOverlap(), 1);
    // One collider is hit but has no Breakable. The view's length must come from the components
    // found, since the buffer still holds the five from before.
    EXPECT_TRUE(probe.GetOverlappingComponents<Breakable>().empty());
    probe.center = {50, 0, 0};
    EXPECT_TRUE(probe.GetOverlappingComponents<Breakable>().empty());
}

TEST_F(PelkoPhysicsUtilitiesTest, FindAndProcessVisitsTheHitsInViewOrder) {
    for (int i = 0; i < 6; ++i) {
        // Created from x = 5 down to 0, with pickups at 5, 3 and 1. Visiting in creation order
        // would give the farthest first and fail the last check.
        SphereCollider* sphere = Sphere({float(5 - i), 0, 0});
        if (i % 2 == 0) {
            sphere->sceneObject().AddComponent<Pickup>();
        }
    }
    SphereOverlapper probe = Probe({0, 0, 0}, 10, true);
    std::vector<Collider*> visited;
    probe.FindAndProcessOverlappedColliders([&](Collider* c) { visited.push_back(c); });
    // The second query returns the same hits in the same order, so it can stand as the reference
    // for the visit.
    EXPECT_EQ(visited, Copy(probe.GetOverlappingColliders()));

    std::vector<Pickup*> pickups;
    const PelkoPhysicsUtilities::ProcessDelegate<Pickup> collect = [&](Pickup* p) { pickups.push_back(p); };
    probe.FindAndProcessOverlappedComponents<Pickup>(collect);
    EXPECT_EQ(pickups, Copy(probe.GetOverlappingComponents<Pickup>()));
    ASSERT_EQ(pickups.size(), 3u);
    EXPECT_LT(pickups[0]->transform().position().x, pickups[2]->transform().position().x);
}

// --- Buffers ---

TEST(PelkoPhysicsUtilities, BuffersBelongToTheirEngineContext) {
    {
        // The inner scope destroys this host before the next one is created, so the two contexts
        // do not overlap.
        HeadlessHost host;
        SceneObject::Create("A")->AddComponent<SphereCollider>()->sceneObject().AddComponent<Breakable>();
        SphereOverlapper probe;
        ASSERT_EQ(probe.GetOverlappingComponents<Breakable>().size(), 1u);
        EXPECT_NE(PelkoPhysicsUtilities::colliderCache()[0], nullptr);
        EXPECT_EQ(PelkoPhysicsUtilities::GetCachedComponentArray<Breakable>().data(),
                  probe.GetOverlappingComponents<Breakable>().data()); // one buffer per type, reused
    }
    // A new context starts with empty buffers: nothing points into the context that is gone.
    HeadlessHost fresh;
    const auto colliders = PelkoPhysicsUtilities::colliderCache();
    const auto breakables = PelkoPhysicsUtilities::GetCachedComponentArray<Breakable>();
    // Looks at the whole buffer, not just the slots the first host used, before any query has run
    // in the new context.
    EXPECT_TRUE(std::all_of(colliders.begin(), colliders.end(), [](Collider* c) { return c == nullptr; }));
    EXPECT_TRUE(std::all_of(breakables.begin(), breakables.end(), [](Breakable* b) { return b == nullptr; }));
}

} // namespace

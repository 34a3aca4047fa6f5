/*
 * Tests the optional history of overlap queries kept by the physics world, with each query's
 * volume, layer mask, frame and hits. SetQueryRecording says how many queries to keep; beyond that
 * the oldest drops out, and zero stops the recording and empties the history.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <array>

using namespace engine;

namespace {

SphereCollider* SphereAt(const char* name, const Vector3& at, int layer = 0) {
    SceneObject* object = SceneObject::Create(name);
    object->transform().SetPosition(at);
    object->SetLayer(layer);
    return object->AddComponent<SphereCollider>(Vector3{}, 0.5f);
}

TEST(QueryRecording, IsOffUntilAskedForAndThenKeepsTheLastQueriesWithTheirHits) {
    HeadlessHost host;
    SphereCollider* near = SphereAt("near", {0, 0, 0});
    SphereAt("far", {10, 0, 0});
    // Within reach of the queries at the origin but on layer 8, so mask 1 finds one collider there
    // and all layers find two.
    SphereAt("other layer", {0.5f, 0, 0}, 8);
    host.Step();
    std::array<Collider*, 8> results{};
    PhysicsWorld& world = Physics::world();

    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, results.data(), 8, 1), 1);
    EXPECT_TRUE(world.recordedQueries().empty()) << "a release run records nothing";

    // Room for two with three queries to follow, so the first drops out and the box query becomes
    // the oldest entry.
    world.SetQueryRecording(2);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, results.data(), 8, 1), 1);
    EXPECT_EQ(Physics::OverlapBox({20, 0, 0}, {1, 1, 1}, results.data(), 8), 0);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, results.data(), 8), 2);
    ASSERT_EQ(world.recordedQueries().size(), 2u) << "only the newest two are kept";
    // Refers into the history itself, so no further query may run while these references are in
    // use.
    const RecordedQuery& empty = world.recordedQueries().front();
    EXPECT_EQ(empty.volume.kind, ShapeKind::Box);
    EXPECT_EQ(empty.hitCount, 0);
    const RecordedQuery& last = world.recordedQueries().back();
    EXPECT_EQ(last.volume.kind, ShapeKind::Sphere);
    EXPECT_EQ(last.layerMask, Physics::AllLayers);
    EXPECT_EQ(last.hitCount, 2);
    ASSERT_EQ(last.hits.size(), 2u);
    EXPECT_EQ(last.frame, Time::frameCount());

    // A recorded hit that is destroyed reads as null, as every reference does.
    Destroy(&near->sceneObject());
    host.Step();
    int alive = 0;
    // No query has run since, so this is still the entry with two hits, of which one object is now
    // gone.
    for (const Ref<Collider>& hit : world.recordedQueries().back().hits) {
        alive += hit ? 1 : 0;
    }
    EXPECT_EQ(alive, 1);

    world.SetQueryRecording(0);
    EXPECT_TRUE(world.recordedQueries().empty());
    Physics::OverlapSphere({0, 0, 0}, 1, results.data(), 8);
    EXPECT_TRUE(world.recordedQueries().empty());
}

TEST(QueryRecording, KeepsAtMostItsHitCapButCountsEveryHit) {
    HeadlessHost host;
    // Four more than the cap, so the hit list has to be cut short.
    for (int i = 0; i < RecordedQuery::MAX_HITS + 4; ++i) {
        SphereAt("crowd", {0, 0, 0});
    }
    host.Step();
    Physics::world().SetQueryRecording(1);
    std::array<Collider*, 64> results{};
    const int found = Physics::OverlapSphere({0, 0, 0}, 1, results.data(), 64);
    const RecordedQuery& query = Physics::world().recordedQueries().back();
    // The count is what the query returned and can exceed the stored hits, so code that walks the
    // hits must go by hits.size().
    EXPECT_EQ(query.hitCount, found);
    EXPECT_EQ(static_cast<int>(query.hits.size()), RecordedQuery::MAX_HITS);
}

} // namespace

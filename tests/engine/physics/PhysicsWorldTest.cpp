/*
 * Tests the overlap queries of the physics world, which finds colliders through a spatial hash of
 * cells. Query and SphereHits return sorted hits, so results compare equal whatever order the hash
 * yields, and BruteForce works out the same answer by testing colliders one by one. Poses are read
 * at a frame's first query and then stand until the next frame or an explicit sync, so many tests
 * query, move something, step the host and query again. The groups cover random scenes, filters,
 * result limits, poses and the upkeep of the hash.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Hits = std::vector<Collider*>;

// Orders by address, which is enough to compare two results within one run. Duplicates are kept,
// so a collider reported twice still makes a comparison fail.
Hits Sorted(Hits hits) {
    std::sort(hits.begin(), hits.end());
    return hits;
}

/// What a query must return, worked out from every collider of the scene without the hash.
Hits BruteForce(const WorldShape& query, int layerMask, QueryTriggerInteraction triggers) {
    // Collide takes triggers and Ignore leaves them out whatever the global setting says; only
    // UseGlobal asks for it.
    const bool hitTriggers =
        triggers == QueryTriggerInteraction::Collide ||
        (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
    Hits hits;
    for (Collider* collider : FindObjectsOfType<Collider>()) {
        // Shifting the mask down by the layer brings that layer's bit to place 0. With mask 5,
        // layer 2 gives 5 >> 2 = 1 and passes, while layer 1 gives 2, whose lowest bit is 0, and
        // is skipped.
        if (!collider->enabled() || ((layerMask >> collider->sceneObject().layer()) & 1) == 0 ||
            (collider->isTrigger && !hitTriggers)) {
            continue;
        }
        // Reads the collider's shape as it is now. The result matches Query only when the hash has
        // read the poses since the last move.
        if (ShapesOverlap(query, collider->worldShape())) {
            hits.push_back(collider);
        }
    }
    return Sorted(hits);
}

Hits Query(const WorldShape& query, int layerMask = Physics::AllLayers,
           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    // Static, so the large array stays off the stack. Old pointers remain beyond count, which is
    // why only the first count entries are copied. It must hold more entries than a scene has
    // colliders, or hits would be cut off and the comparison would fail.
    static std::array<Collider*, 8192> buffer;
    const int count =
        query.kind == ShapeKind::Sphere
            ? Physics::OverlapSphere(query.center, query.radius, buffer.data(), int(buffer.size()), layerMask,
                                     triggers)
            : Physics::world().Overlap(query, buffer.data(), int(buffer.size()), layerMask, triggers);
    return Sorted(Hits(buffer.begin(), buffer.begin() + count));
}

Hits SphereHits(const Vector3& center, float radius) {
    return Query(WorldShape::Sphere(center, radius));
}

// Gives each test its own host, and with it a physics world that holds only the colliders the test
// adds.
struct PhysicsWorldTest : ::testing::Test {
    HeadlessHost host;

    // The centre offset is zero, so the collider's centre is the object's position.
    static SphereCollider* Sphere(const Vector3& position, float radius = 0.5f) {
        SceneObject* object = SceneObject::Create("Sphere");
        object->transform().SetPosition(position);
        return object->AddComponent<SphereCollider>(Vector3{}, radius);
    }
    // The size is the full edge length: the default box reaches 0.5 to each side of its position.
    static BoxCollider* Box(const Vector3& position, const Vector3& size = {1, 1, 1}) {
        SceneObject* object = SceneObject::Create("Box");
        object->transform().SetPosition(position);
        return object->AddComponent<BoxCollider>(Vector3{}, size);
    }
};

// --- Against brute force ---

struct SceneCase {
    std::string name;
    // Drives the layout as well as the queries, so a failing case can be run again with the same
    // numbers.
    std::uint64_t seed;
    int colliders;
    float area;     // colliders spread over [-area/2, area/2] on x and z, a fifth of it on y
    float maxSize;  // largest collider edge or diameter
    float cellSize; // of the hash
    float maxReach; // largest query radius or half extent
};

// Lets the test framework print the case by name instead of dumping its bytes.
void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsWorldScenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(PhysicsWorldScenes, QueriesMatchBruteForceBeforeAndAfterEverythingMoves) {
    const SceneCase& scene = GetParam();
    HeadlessHost host({.seed = scene.seed, .dataFolder = {}});
    RandomSource& random = host.engine().random();
    Physics::world().SetCellSize(scene.cellSize);
    // With an area of 200, x and z fall within -100 to 100 and y within -20 to 20.
    auto randomPoint = [&] {
        return Vector3{random.Range(-0.5f, 0.5f) * scene.area, random.Range(-0.1f, 0.1f) * scene.area,
                       random.Range(-0.5f, 0.5f) * scene.area};
    };

    std::vector<SceneObject*> roots;
    for (int i = 0; i < scene.colliders; ++i) {
        // A third sit under a scaled, turned parent, so world poses come from a chain.
        Transform* parent = nullptr;
        // The first object has no possible parent, and the emptiness check comes first so that no
        // index is drawn from an empty list.
        if (!roots.empty() && random.Value() < 0.33f) {
            parent = &roots[random.Range(0, int(roots.size()))]->transform();
        }
        SceneObject* object = SceneObject::Create("C", parent);
        object->transform().SetPosition(randomPoint());
        object->transform().SetRotation(random.RotationUniform());
        object->transform().SetLocalScale({random.Range(0.5f, 1.5f), random.Range(0.5f, 1.5f), 1});
        // Layers 0 to 3, the same range the random query masks below draw from.
        object->SetLayer(random.Range(0, 4));
        Collider* collider;
        if (random.Value() < 0.5f) {
            collider = object->AddComponent<SphereCollider>(Vector3{0, 0.2f, 0},
                                                            random.Range(0.05f, scene.maxSize / 2));
        } else {
            const Vector3 size{random.Range(0.1f, scene.maxSize), random.Range(0.1f, scene.maxSize),
                               random.Range(0.1f, scene.maxSize)};
            collider = object->AddComponent<BoxCollider>(Vector3{0.1f, 0, 0}, size);
        }
        collider->isTrigger = random.Value() < 0.2f;
        // Only parentless objects become parents, so a chain is at most two deep, and the move
        // further down reaches children through their root alone.
        if (parent == nullptr) {
            roots.push_back(object);
        }
    }

    auto checkQueries = [&](const char* phase) {
        for (int q = 0; q < 150; ++q) {
            const Vector3 center = randomPoint();
            // A reach close to zero is allowed, so near-point queries are part of the mix.
            const float reach = random.Range(0.0f, scene.maxReach);
            const WorldShape query =
                random.Value() < 0.5f
                    ? WorldShape::Sphere(center, reach)
                    : WorldShape::Box(center, {reach, random.Range(0.0f, scene.maxReach), reach * 0.5f},
                                      random.RotationUniform());
            // About a third of the queries filter by layer, and layer 0 is always included. A draw
            // of 2 gives 4 | 1 = 5, which is layers 0 and 2; a draw of 0 leaves layer 0 alone.
            const int mask = random.Value() < 0.3f ? (1 << random.Range(0, 4)) | 1 : Physics::AllLayers;
            // Draws 0, 1 or 2, the upper bound being left out, so the cast relies on the three
            // modes having these values.
            const auto triggers = static_cast<QueryTriggerInteraction>(random.Range(0, 3));
            // A failed assertion leaves only this lambda, so the remaining queries of the phase
            // are skipped but the test goes on to the next phase.
            ASSERT_EQ(Query(query, mask, triggers), BruteForce(query, mask, triggers))
                << phase << " query " << q << " at " << center.ToString() << " reach " << reach;
        }
    };
    checkQueries("first");
    host.Step();
    // Children are not touched here, so the hash has to notice that a collider moved although only
    // its parent's transform was set.
    for (SceneObject* root : roots) {
        root->transform().SetPosition(randomPoint());
        root->transform().Rotate({0, random.Range(0.0f, 360.0f), 0});
    }
    host.Step();
    checkQueries("after moving");
}

INSTANTIATE_TEST_SUITE_P(Table, PhysicsWorldScenes,
                         ::testing::Values(SceneCase{"SparseCity", 1, 600, 200, 2, 2, 3},
                                           SceneCase{"DenseBlock", 2, 800, 30, 1.5f, 2, 2},
                                           SceneCase{"BigCollidersOnSmallCells", 3, 300, 60, 12, 0.5f, 4},
                                           SceneCase{"QueriesBiggerThanTheScene", 4, 200, 20, 2, 1, 40},
                                           SceneCase{"CoarseCells", 5, 500, 100, 3, 16, 3}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

// --- Who takes part ---

TEST_F(PhysicsWorldTest, DisabledInactiveAndDestroyedCollidersAreNeverFound) {
    SphereCollider* disabled = Sphere({0, 0, 0});
    SphereCollider* onInactive = Sphere({0, 0, 0});
    SceneObject* inactiveParent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", &inactiveParent->transform());
    child->AddComponent<BoxCollider>();
    SphereCollider* destroyed = Sphere({0, 0, 0});
    SphereCollider* kept = Sphere({0, 0, 0});

    // Three ways to drop out without being destroyed: the collider's own flag, its object's state,
    // and the state of a parent.
    disabled->SetEnabled(false);
    onInactive->sceneObject().SetActive(false);
    inactiveParent->SetActive(false);
    Destroy(&destroyed->sceneObject());
    EXPECT_EQ(SphereHits({}, 1), Sorted({destroyed, kept})); // marked only: it goes at the end of the frame
    host.Step();
    EXPECT_EQ(SphereHits({}, 1), Hits{kept});
    // Colliders that are off leave the world's count too; they are not merely filtered out of the
    // results.
    EXPECT_EQ(Physics::world().colliderCount(), 1);

    // Both come back in the same frame, without a step. The box under the inactive parent stays
    // out, because that parent is not switched on again.
    disabled->SetEnabled(true);
    onInactive->sceneObject().SetActive(true);
    EXPECT_EQ(SphereHits({}, 1), Sorted({disabled, onInactive, kept}));
    // Destroys the component alone, not its object, and the collider still has to leave the hash.
    Destroy(kept);
    host.Step();
    EXPECT_EQ(SphereHits({}, 1), Sorted({disabled, onInactive}));
}

// One row pairs the global setting with a query's mode and says whether the trigger should be
// found.
struct TriggerCase {
    bool global;
    QueryTriggerInteraction mode;
    bool findsTrigger;
};

void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << "global " << c.global << ", mode " << static_cast<int>(c.mode);
}

class PhysicsWorldTriggers : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(PhysicsWorldTriggers, TriggersAreFoundAsTheModeAndGlobalSettingSay) {
    const TriggerCase& c = GetParam();
    HeadlessHost host;
    SceneObject* object = SceneObject::Create("T");
    auto* trigger = object->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    // A solid collider at the same place must turn up in every row, so a query that finds nothing
    // at all cannot pass for one that ignores triggers.
    auto* solid = SceneObject::Create("S")->AddComponent<BoxCollider>();
    Physics::SetQueriesHitTriggers(c.global);
    const Hits expected = c.findsTrigger ? Sorted({trigger, solid}) : Hits{solid};
    EXPECT_EQ(Query(WorldShape::Sphere({}, 1), Physics::AllLayers, c.mode), expected);
    EXPECT_EQ(Query(WorldShape::Box({}, {1, 1, 1}, {}), Physics::AllLayers, c.mode), expected);
}

// Both global settings against all three modes. The setting changes the outcome only in the first
// two rows.
INSTANTIATE_TEST_SUITE_P(Table, PhysicsWorldTriggers,
                         ::testing::Values(TriggerCase{true, QueryTriggerInteraction::UseGlobal, true},
                                           TriggerCase{false, QueryTriggerInteraction::UseGlobal, false},
                                           TriggerCase{true, QueryTriggerInteraction::Ignore, false},
                                           TriggerCase{false, QueryTriggerInteraction::Ignore, false},
                                           TriggerCase{true, QueryTriggerInteraction::Collide, true},
                                           TriggerCase{false, QueryTriggerInteraction::Collide, true}));

TEST_F(PhysicsWorldTest, QueriesHitTriggersByDefault) {
    EXPECT_TRUE(Physics::queriesHitTriggers());
}

TEST_F(PhysicsWorldTest, LayerMasksSelectLayersAndALayerChangeCountsAtOnce) {
    ASSERT_TRUE(LayerMask::SetLayerName(8, "Breakable"));
    SphereCollider* onDefault = Sphere({});
    SphereCollider* breakable = Sphere({});
    breakable->sceneObject().SetLayer(8);

    EXPECT_EQ(Query(WorldShape::Sphere({}, 1), LayerMask::GetMask({"Breakable"})), Hits{breakable});
    EXPECT_EQ(Query(WorldShape::Sphere({}, 1), LayerMask::GetMask({"Default"})), Hits{onDefault});
    EXPECT_EQ(Query(WorldShape::Sphere({}, 1), 0), Hits{});
    EXPECT_EQ(Query(WorldShape::Sphere({}, 1), ~LayerMask::GetMask({"Default"})), Hits{breakable});

    // Changed after queries have already run in this frame, so a layer remembered from the last
    // pose read would give the old answer.
    onDefault->sceneObject().SetLayer(8);
    EXPECT_EQ(Query(WorldShape::Sphere({}, 1), LayerMask::GetMask({"Breakable"})),
              Sorted({onDefault, breakable}));
    breakable->sceneObject().SetLayer(31);
    EXPECT_EQ(Query(WorldShape::Sphere({}, 1), static_cast<int>(1u << 31)), Hits{breakable});
}

// --- Results ---

TEST_F(PhysicsWorldTest, ResultsBeyondTheCapacityAreDropped) {
    // The centres run from x = 0 to 1.499, so the query sphere of radius 2 around the origin
    // touches all 1500.
    for (int i = 0; i < 1500; ++i) {
        Sphere({0.001f * float(i), 0, 0});
    }
    // The six slots past the capacity of 1024 start as null and reveal a write beyond the limit.
    std::array<Collider*, 1030> buffer{};
    EXPECT_EQ(Physics::OverlapSphere({}, 2, buffer.data(), 1024), 1024);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 1024, [](Collider* c) { return c != nullptr; }));
    EXPECT_TRUE(std::all_of(buffer.begin() + 1024, buffer.end(), [](Collider* c) { return c == nullptr; }));
    EXPECT_EQ(Sorted(Hits(buffer.begin(), buffer.begin() + 1024)).size(), 1024u) << "no collider twice";
    EXPECT_EQ(Physics::OverlapBox({}, {2, 2, 2}, buffer.data(), 7), 7);
    EXPECT_EQ(Physics::OverlapSphere({}, 2, buffer.data(), 0), 0);
    // A null buffer counts as having no room, whatever capacity is passed with it.
    EXPECT_EQ(Physics::OverlapSphere({}, 2, nullptr, 10), 0);
}

TEST_F(PhysicsWorldTest, MalformedQueriesFindNothing) {
    Sphere({});
    std::array<Collider*, 4> buffer{};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Physics::OverlapSphere({}, -1, buffer.data(), 4), 0);
    // NaN fails every ordered comparison, so a plain test for a negative radius would let it
    // through; it needs a check of its own.
    EXPECT_EQ(Physics::OverlapSphere({}, nan, buffer.data(), 4), 0);
    EXPECT_EQ(Physics::OverlapSphere({nan, 0, 0}, 1, buffer.data(), 4), 0);
    EXPECT_EQ(Physics::OverlapBox({}, {1, -1, 1}, buffer.data(), 4), 0);
    EXPECT_EQ(Physics::OverlapBox({}, {1, 1, 1}, buffer.data(), 4, {nan, 0, 0, 1}), 0);
    EXPECT_EQ(Physics::OverlapSphere({}, 0, buffer.data(), 4), 1); // a point query is fine
}

// --- Poses ---

TEST_F(PhysicsWorldTest, AMoveIsSeenByTheFirstQueryOfTheNextFrame) {
    SphereCollider* mover = Sphere({0, 0, 0});
    SceneObject* holder = SceneObject::Create("Holder");
    BoxCollider* carried = Box({0, 0, 0});
    carried->transform().SetParent(&holder->transform());
    // Makes the world read the starting poses, so the answers after the move can't come from a
    // first read.
    EXPECT_EQ(SphereHits({}, 1), Sorted({mover, carried}));

    mover->transform().SetPosition({50, 0, -30});
    // The carried box is moved only through its parent; its own local position stays as it was.
    holder->transform().SetPosition({-40, 3, 7});
    host.Step();
    EXPECT_EQ(SphereHits({}, 1), Hits{});
    EXPECT_EQ(SphereHits({50, 0, -30}, 1), Hits{mover});
    EXPECT_EQ(SphereHits({-40, 3, 7}, 1), Hits{carried});
}

TEST_F(PhysicsWorldTest, OnlyReportedChangesAreReadAndNoneIsMissed) {
    // A child moved and then carried by its parent in the same frame (after its own move it is not
    // re-read before the parent's), two colliders on one object of which one leaves, a slot reused.
    SceneObject* holder = SceneObject::Create("Holder");
    BoxCollider* child = Box({0, 0, 0});
    child->transform().SetParent(&holder->transform());
    SphereCollider* first = Sphere({20, 0, 0});
    BoxCollider* second = first->sceneObject().AddComponent<BoxCollider>(Vector3{}, Vector3{1, 1, 1});
    SphereCollider* still = Sphere({-20, 0, 0});
    EXPECT_EQ(SphereHits({20, 0, 0}, 1), Sorted({first, second}));
    first->transform().SetPosition({20, 0, 5});
    host.Step();
    EXPECT_EQ(SphereHits({20, 0, 5}, 1), Sorted({first, second}));

    child->transform().SetLocalPosition({5, 0, 0});
    holder->transform().SetPosition({0, 0, 30});
    first->transform().SetPosition({20, 0, 10});
    second->SetEnabled(false);
    // Arrives right after another collider has left, and must be found at its own place rather
    // than where the former one stood.
    SphereCollider* newcomer = Sphere({40, 0, 0});
    host.Step();
    // Local (5, 0, 0) under a holder at (0, 0, 30) gives (5, 0, 30), so both moves of the frame
    // have to be counted.
    EXPECT_EQ(SphereHits({5, 0, 30}, 1), Hits{child});
    EXPECT_EQ(SphereHits({20, 0, 10}, 1), Hits{first});
    EXPECT_EQ(SphereHits({40, 0, 0}, 1), Hits{newcomer});
    // Never moved since it was added: skipping unchanged colliders must not lose them.
    EXPECT_EQ(SphereHits({-20, 0, 0}, 1), Hits{still});

    // The one left on the object still follows it; the disabled one comes back where the object is.
    first->transform().SetPosition({20, 0, -10});
    second->SetEnabled(true);
    holder->transform().SetPosition({0, 0, -30});
    host.Step();
    EXPECT_EQ(SphereHits({20, 0, -10}, 1), Sorted({first, second}));
    EXPECT_EQ(SphereHits({5, 0, -30}, 1), Hits{child});
    // The place left behind must be empty, or stale cell entries would still report the collider.
    EXPECT_EQ(SphereHits({20, 0, 10}, 1), Hits{});
    for (const Vector3& at : {Vector3{5, 0, -30}, Vector3{20, 0, -10}, Vector3{40, 0, 0}}) {
        EXPECT_EQ(SphereHits(at, 1), BruteForce(WorldShape::Sphere(at, 1), Physics::AllLayers,
                                                QueryTriggerInteraction::UseGlobal));
    }
}

TEST_F(PhysicsWorldTest, AShapeChangedInPlaceIsSeenLikeAMove) {
    SphereCollider* sphere = Sphere({0, 0, 0});
    BoxCollider* box = Box({10, 0, 0});
    // The distance is 3 and the two radii add up to 1, so nothing is hit until the sphere grows to
    // radius 3.
    EXPECT_EQ(SphereHits({0, 0, 3}, 0.5f), Hits{});

    // Neither transform moves: only the collider's own values change.
    sphere->SetRadius(3);
    // The centre is relative to the object, so the box moves from (10, 0, 0) to (10, 0, 20).
    box->SetCenter({0, 0, 20});
    host.Step();
    EXPECT_EQ(SphereHits({0, 0, 3}, 0.5f), Hits{sphere});
    EXPECT_EQ(SphereHits({10, 0, 20}, 0.5f), Hits{box});
    EXPECT_EQ(SphereHits({10, 0, 0}, 0.5f), Hits{});
}

TEST_F(PhysicsWorldTest, MovesWithinAFrameWaitForTheNextFrameOrAnExplicitSync) {
    SphereCollider* mover = Sphere({0, 0, 0});
    EXPECT_EQ(SphereHits({}, 1), Hits{mover});
    mover->transform().SetPosition({20, 0, 0});
    EXPECT_EQ(SphereHits({}, 1), Hits{mover}); // the pose read at the first query still stands
    // Forces the pose read within the current frame, which otherwise comes with the next one.
    Physics::SyncTransforms();
    EXPECT_EQ(SphereHits({}, 1), Hits{});
    EXPECT_EQ(SphereHits({20, 0, 0}, 1), Hits{mover});
}

TEST_F(PhysicsWorldTest, AColliderPlacedRightAfterItIsAddedIsFoundWhereItWasPlaced) {
    Sphere({-50, 0, 0});
    EXPECT_EQ(SphereHits({}, 1), Hits{}); // the frame's poses have been read
    SceneObject* object = SceneObject::Create("Late");
    auto* late = object->AddComponent<SphereCollider>();
    // Placed after AddComponent, so reading the pose at the moment of adding would leave the
    // collider at the origin. It is read when the next query needs it.
    object->transform().SetPosition({30, 0, 0});
    EXPECT_EQ(SphereHits({30, 0, 0}, 1), Hits{late});
    EXPECT_EQ(SphereHits({}, 1), Hits{});
}

TEST_F(PhysicsWorldTest, AQueryInUpdateSeesWhatMovedInTheFrameBefore) {
    struct Prober : Component {
        Vector3 at;
        std::vector<int> counts;
        // Runs inside host.Step. In the first frame the target is still at the origin, giving 0;
        // the move made between the steps is seen in the second, giving 1.
        void Update() override {
            std::array<Collider*, 4> buffer{};
            counts.push_back(Physics::OverlapSphere(at, 0.5f, buffer.data(), 4));
        }
    };
    auto* prober = SceneObject::Create("Prober")->AddComponent<Prober>();
    prober->at = {10, 0, 0};
    SphereCollider* target = Sphere({0, 0, 0});
    host.Step();
    target->transform().SetPosition({10, 0, 0});
    host.Step();
    EXPECT_EQ(prober->counts, (std::vector<int>{0, 1}));
}

// --- The hash ---

TEST_F(PhysicsWorldTest, HugeCollidersStayOutOfTheCellsAndAreStillFound) {
    // The top face lies at y = -1 + 2 / 2 = 0 and the sides reach 500 from the middle, so the
    // query at (490, 0, -490) touches only the ground.
    BoxCollider* ground = Box({0, -1, 0}, {1000, 2, 1000});
    SphereCollider* small = Sphere({0, 0.4f, 0});
    EXPECT_EQ(Physics::world().oversizedCount(), 1);
    EXPECT_EQ(SphereHits({490, 0, -490}, 0.5f), Hits{ground});
    EXPECT_EQ(SphereHits({0, 0, 0}, 0.5f), Sorted({ground, small}));
    EXPECT_EQ(SphereHits({0, 10, 0}, 0.5f), Hits{});

    ground->SetSize({2, 2, 2}); // shrunk: back among the cells at the next pose read
    host.Step();
    // A box of size 2 around (0, -1, 0) still has its top at y = 0, so the query at the origin
    // finds it as before, while the far one below no longer does.
    EXPECT_EQ(SphereHits({0, 0, 0}, 0.5f), Sorted({ground, small}));
    EXPECT_EQ(Physics::world().oversizedCount(), 0);
    EXPECT_EQ(SphereHits({490, 0, -490}, 0.5f), Hits{});
}

TEST_F(PhysicsWorldTest, AColliderRoamingFarLeavesTheRestFindable) {
    std::vector<Collider*> fixed;
    for (int i = 0; i < 30; ++i) {
        fixed.push_back(Sphere({float(i) * 1.5f, 0, 0}, 1));
    }
    BoxCollider* roamer = Box({}, {3, 3, 3});
    for (int step = 1; step <= 3000; ++step) {
        // Thousands of cells visited and left empty: the table grows, prunes and rebuilds on the way.
        roamer->transform().SetPosition({float(step) * 7, float(step % 5), -float(step) * 3});
        // Synced at every stop so that each position enters the hash; without it only the last one
        // would be read.
        Physics::SyncTransforms();
    }
    // Step 3000 ends at x = 3000 * 7, y = 3000 % 5 = 0 and z = -3000 * 3.
    EXPECT_EQ(SphereHits({21000, 0, -9000}, 1), Hits{roamer});
    for (int i = 0; i < 30; ++i) {
        // The query is set off by 2 along z so that it meets one sphere only. The reach is 1 +
        // 1.05 = 2.05: its own sphere is 2 away, the neighbours are sqrt(1.5 * 1.5 + 2 * 2) = 2.5
        // away.
        ASSERT_EQ(SphereHits({float(i) * 1.5f, 0, 2}, 1.05f), Hits{fixed[i]}) << i;
    }
}

TEST_F(PhysicsWorldTest, ChangingTheCellSizeKeepsEveryCollider) {
    std::vector<Collider*> all;
    for (int i = 0; i < 40; ++i) {
        // Eight columns by five rows at a spacing of 3, so x runs from 0 to 21 and z from 0 to 12.
        all.push_back(Sphere({float(i % 8) * 3, 0, float(i / 8) * 3}, 0.7f));
    }
    const Hits before = SphereHits({10, 0, 6}, 6);
    // First far smaller than a sphere's diameter of 1.4, then wider than the whole grid. Either
    // way the colliders have to be sorted into new cells without losing one.
    Physics::world().SetCellSize(0.25f);
    EXPECT_EQ(SphereHits({10, 0, 6}, 6), before);
    Physics::world().SetCellSize(50);
    EXPECT_EQ(SphereHits({10, 0, 6}, 6), before);
    EXPECT_EQ(SphereHits({10, 0, 6}, 100), Sorted(all));

    LogCapture log;
    // Zero and infinity can't serve as a cell size: each is refused with an error and the 50 set
    // before stays in force.
    Physics::world().SetCellSize(0);
    Physics::world().SetCellSize(std::numeric_limits<float>::infinity());
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_FLOAT_EQ(Physics::world().cellSize(), 50);
}

TEST_F(PhysicsWorldTest, AColliderWithABrokenPoseOverlapsNothingUntilItIsFixed) {
    SphereCollider* broken = Sphere({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    SphereCollider* fine = Sphere({});
    // The radius would reach the broken collider at any sensible position near the origin, so only
    // its NaN pose keeps it out.
    EXPECT_EQ(SphereHits({}, 1000), Hits{fine});
    // A valid position is enough to bring it back; the collider is neither added again nor
    // switched on again.
    broken->transform().SetPosition({1, 0, 0});
    host.Step();
    EXPECT_EQ(SphereHits({}, 1000), Sorted({broken, fine}));
}

} // namespace

/*
 * Checks the transform tree and the component lookups that walk it. Local poses combine from
 * parent to child into world poses, and the tests compare these with values worked out by hand or
 * recomputed one level at a time. Reparenting, sibling order and the active state then change the
 * tree, and the lookups must follow. The last test covers the order in which a template is built
 * and its components are woken.
 */
#include "engine/backend/HeadlessHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Two empty component types, distinct so that a lookup for one can be seen to pass over the other.
struct Marker : Component {};
struct Other : Component {};

struct HierarchyTest : ::testing::Test {
    HeadlessHost host;
};

// Compares axis by axis within 1e-4, because turning and scaling leave small rounding errors.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(HierarchyTest, WorldPoseComposesDownTheChainAndInvertsBack) {
    Transform& parent = SceneObject::Create("Parent")->transform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Quaternion::Euler(0, 90, 0)); // +Z turns to +X
    parent.SetLocalScale({2, 2, 2});
    Transform& child = SceneObject::Create("Child", &parent)->transform();
    child.SetLocalPosition({0, 0, 1});

    // The child's local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0), then moved by the
    // parent's (10, 0, 0).
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(child.lossyScale(), {2, 2, 2});
    ExpectNear(parent.InverseTransformPoint(child.position()), child.localPosition());
    ExpectNear(child.localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), child.position());

    child.SetPosition({10, 0, -4}); // parent space: 4 to its right once the turn and the scale are undone
    ExpectNear(child.localPosition(), {2, 0, 0});
}

// A world value kept from an earlier read must not survive a change further up. The leaf is read
// after each change and compared with the chain worked out from its parent, and its version number
// must move exactly when something on its chain did.
TEST_F(HierarchyTest, WorldValuesReadOnceFollowEveryLaterChangeAbove) {
    Transform& root = SceneObject::Create("Root")->transform();
    Transform& middle = SceneObject::Create("Middle", &root)->transform();
    Transform& leaf = SceneObject::Create("Leaf", &middle)->transform();
    Transform& other = SceneObject::Create("Other")->transform();
    leaf.SetLocalPosition({0, 0, 1});
    // What the leaf must read: the chain applied afresh, level by level.
    const auto expectCurrent = [&] {
        ExpectNear(leaf.position(), middle.TransformPoint(leaf.localPosition()));
        ExpectNear(leaf.forward(), middle.TransformDirection(leaf.localRotation() * Vector3::Forward()));
        // World scale is the product of the scales axis by axis, without regard to the turns in
        // between.
        ExpectNear(leaf.lossyScale(), Vector3::Scale(middle.lossyScale(), leaf.localScale()));
        ExpectNear(leaf.localToWorldMatrix().MultiplyPoint3x4({1, 0, 0}), leaf.TransformPoint({1, 0, 0}));
    };
    // The steps run in this order on the same four transforms and build on each other. The old
    // parent, for example, stops mattering only because an earlier step moved the middle away from
    // it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"root moves",
         [&] {
             root.SetLocalPosition({3, 0, 0});
         }},
        {"root turns",
         [&] {
             root.Rotate({0, 90, 0});
         }},
        {"root scales",
         [&] {
             // Scales one axis only, so the steps that next place and turn the middle in world
             // space must undo an uneven scale.
             root.SetLocalScale({2, 1, 1});
         }},
        {"middle placed in the world",
         [&] {
             middle.SetPosition({0, 5, 0});
         }},
        {"middle turned in the world", [&] { middle.SetRotation(Quaternion::Euler(30, 0, 0)); }},
        {"middle moves under another parent", [&] { middle.SetParent(&other, false); }},
        {"the new parent moves",
         [&] {
             other.SetLocalPosition({-7, 0, 2});
         }},
        {"the old parent moves and no longer matters",
         [&] {
             root.SetLocalPosition({100, 0, 0});
         }},
        {"the leaf itself moves",
         [&] {
             leaf.Translate({0, 1, 0});
         }},
    };
    // Reads the world values once before the first change, so that there is something to go stale.
    expectCurrent();
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const uint32_t version = leaf.worldVersion();
        change();
        // Picks out the one step that must leave the leaf alone by its name, so renaming that
        // entry means changing this text too.
        if (std::string(name) != "the old parent moves and no longer matters") {
            EXPECT_NE(leaf.worldVersion(), version);
        } else {
            // The chain is now other, middle, leaf. The root is no longer above them, and a new
            // version here would mean needless recomputing.
            EXPECT_EQ(leaf.worldVersion(), version);
        }
        expectCurrent();
    }
}

TEST_F(HierarchyTest, ReparentingKeepsTheWorldPoseUnlessAskedNot) {
    Transform& a = SceneObject::Create("A")->transform();
    a.SetLocalPosition({5, 0, 0});
    Transform& b = SceneObject::Create("B")->transform();
    b.SetLocalPosition({1, 2, 3});

    b.SetParent(&a);
    ExpectNear(b.position(), {1, 2, 3});
    // World (1, 2, 3) less the parent's (5, 0, 0).
    ExpectNear(b.localPosition(), {-4, 2, 3});
    // With false the local values are kept instead, so the old local (-4, 2, 3) becomes the world
    // position.
    b.SetParent(nullptr, false);
    ExpectNear(b.position(), {-4, 2, 3});
}

// The order goes from a, b, c to c, a, b, then c, b, a, and ends as c, a, b once b is sent past
// the end.
TEST_F(HierarchyTest, SiblingIndexOrdersChildren) {
    Transform& parent = SceneObject::Create("P")->transform();
    Transform& a = SceneObject::Create("a", &parent)->transform();
    Transform& b = SceneObject::Create("b", &parent)->transform();
    Transform& c = SceneObject::Create("c", &parent)->transform();
    EXPECT_EQ(c.GetSiblingIndex(), 2);
    c.SetAsFirstSibling();
    EXPECT_EQ(parent.GetChild(0), &c);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(parent.GetChild(1), &b);
    EXPECT_EQ(parent.GetChild(2), &a);
    b.SetSiblingIndex(99); // clamped
    EXPECT_EQ(b.GetSiblingIndex(), 2);
    EXPECT_EQ(parent.Find("a"), &a);
}

TEST_F(HierarchyTest, LookupsOnSelfChildrenAndParents) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* middle = SceneObject::Create("Middle", &root->transform());
    SceneObject* leaf = SceneObject::Create("Leaf", &middle->transform());
    Marker* rootMarker = root->AddComponent<Marker>();
    Marker* leafMarker = leaf->AddComponent<Marker>();
    Other* middleOther = middle->AddComponent<Other>();

    EXPECT_EQ(root->GetComponent<Marker>(), rootMarker);
    EXPECT_EQ(root->GetComponent<Other>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(), middleOther);
    EXPECT_EQ(leaf->GetComponentInParent<Other>(), middleOther);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), leafMarker); // self first
    // Results come parent before child, starting with the object itself.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{rootMarker, leafMarker}));
    EXPECT_EQ(leafMarker->GetComponentInParent<Other>(), middleOther);

    // Turning off the middle hides the leaf below it as well. The lookups that follow skip both
    // unless they are passed true.
    middle->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(true), middleOther);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{rootMarker}));
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(FindObjectsOfType<Marker>(), (std::vector<Marker*>{rootMarker}));
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
    EXPECT_EQ(FindObjectOfType<Other>(), nullptr);
}

// Components added while a template is being built must wait for Awake until the build function
// has returned.
TEST_F(HierarchyTest, InstantiateBuildsTheWholeTemplateBeforeAnyAwake) {
    // Awake of the root's component must see the child the template adds after it.
    struct SeesChild : Component {
        bool sawChild = false;
        // Were Awake called straight from AddComponent, the child count would still be 0 and the
        // flag would stay false.
        void Awake() override { sawChild = transform().childCount() == 1; }
    };
    const Template prefab{"Prefab", [](SceneObject& root) {
                              root.AddComponent<SeesChild>();
                              SceneObject::Create("Child", &root.transform())->AddComponent<Marker>();
                          }};
    // The pose given here goes to the root, which also takes the template's name.
    SceneObject* made = Instantiate(prefab, Vector3{1, 2, 3}, Quaternion::Identity());
    EXPECT_EQ(made->name(), "Prefab");
    EXPECT_TRUE(made->GetComponent<SeesChild>()->sawChild);
    ExpectNear(made->transform().position(), {1, 2, 3});
}

} // namespace

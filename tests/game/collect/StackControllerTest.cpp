/*
 * Checks the pile that carries collected pieces: its grid of places, height, capacity, and the
 * moves of pieces in and out. A fixture builds a small pile below an offset object, together with
 * the stat and buff services, and makes loose pieces on demand. Adding a piece reparents it to the
 * holder at once and moves it to its place over the following frames, so tests step the host
 * before they check where it rests. The pile, the holder and the root have different offsets, so
 * that mixed-up coordinate spaces show.
 */
#include "game/collect/StackController.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "game/collect/CollectableController.h"
#include "game/economy/BuffManager.h"
#include "game/economy/StatManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using game::CollectableController;
using game::StackController;

namespace {

constexpr float SPACING = 0.35f;
constexpr float Y_SPACING = 0.3f;
constexpr float SCALE = 0.5f;
// Not zero, so a place computed without the root's offset fails.
const Vector3 ROOT{0.1f, 0.2f, 0.3f};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_LT(Vector3::Distance(actual, expected), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

/// A 3 x 2 pile whose holder rests at (0, 1, 0) under a pile object at (5, 0, 5), with stats and buffs.
struct StackControllerTest : ::testing::Test {
    // A member, so that each test starts with a fresh host, which exists before SetUp creates any
    // objects.
    HeadlessHost host;
    StackController* stack = nullptr;
    game::BuffManager* buffs = nullptr;

    void SetUp() override {
        Instantiate(Template{"Services", [&](SceneObject& object) {
                                 object.AddComponent<game::StatManager>();
                                 buffs = object.AddComponent<game::BuffManager>();
                             }});
        Instantiate(Template{"Pile", [&](SceneObject& object) {
                                 object.transform().SetPosition({5, 0, 5});
                                 SceneObject* holder = SceneObject::Create("Holder", &object.transform());
                                 holder->transform().SetLocalPosition({0, 1, 0});
                                 SceneObject* root = SceneObject::Create("Root", &holder->transform());
                                 root->transform().SetLocalPosition(ROOT);
                                 stack = object.AddComponent<StackController>();
                                 stack->row = 3;
                                 stack->column = 2;
                                 stack->spacing = SPACING;
                                 stack->ySpacing = Y_SPACING;
                                 stack->collectableScale = SCALE;
                                 // Fewer than the six places of one layer, so capacity is reached
                                 // before the first layer is full and the two limits can be told
                                 // apart.
                                 stack->maxStackCount = 4;
                                 stack->holder = &holder->transform();
                                 stack->stackRoot = &root->transform();
                             }});
    }

    /// A piece outside any pool at `position`.
    static CollectableController* Piece(const Vector3& position = {}) {
        CollectableController* piece = nullptr;
        Instantiate(Template{"Piece", [&](SceneObject& object) {
                                 piece = object.AddComponent<CollectableController>();
                                 piece->meshParent =
                                     &SceneObject::Create("Mesh", &object.transform())->transform();
                             }});
        piece->transform().SetPosition(position);
        return piece;
    }
};

TEST_F(StackControllerTest, LaysLinesAlongXThenLinesAlongZThenLayers) {
    struct Case {
        int32_t index;
        Vector3 offset;
    };
    // With 3 along x and 2 along z, the x step is index % 3, the z step is index / 3 % 2 and the
    // layer is index / 6. Index 13 gives x 1, z 0 and layer 2.
    const std::vector<Case> cases = {{0, {0, 0, 0}},
                                     {2, {2 * SPACING, 0, 0}},
                                     {3, {0, 0, SPACING}},
                                     {5, {2 * SPACING, 0, SPACING}},
                                     {6, {0, Y_SPACING, 0}},
                                     {7, {SPACING, Y_SPACING, 0}},
                                     {13, {SPACING, 2 * Y_SPACING, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ExpectNear(stack->CalculatePos(c.index), ROOT + c.offset);
    }
}

TEST_F(StackControllerTest, CountsOnlyFullLayersInItsHeight) {
    // A full layer adds the scale of a piece, 0.5, and not the layer spacing of 0.3. So 5 pieces
    // give 0, 6 give 0.5 and 12 give 1.
    for (const auto& [pieces, height] :
         std::vector<std::pair<int, float>>{{0, 0}, {5, 0}, {6, SCALE}, {12, 2 * SCALE}}) {
        stack->stacklist.clear();
        for (int i = 0; i < pieces; ++i) {
            // Put straight into the list, since the height depends on the count and no jump is
            // wanted here.
            stack->stacklist.emplace_back(Piece());
        }
        EXPECT_FLOAT_EQ(stack->GetStackHeight(), height) << pieces << " pieces";
    }
}

TEST_F(StackControllerTest, APieceJumpsOntoTheTopShrunkAndUnturned) {
    for (int i = 0; i < 3; ++i) {
        stack->AddElement(Piece({float(i), 0, 0}));
    }
    CollectableController* piece = Piece({0, 0, -3});
    // Turned on purpose, so that the identity rotation checked below proves a reset.
    piece->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    stack->AddElement(piece);
    ASSERT_EQ(stack->Count(), 4);
    EXPECT_EQ(piece->transform().parent(), stack->holder.Get());
    ExpectNear(piece->transform().position(), {0, 0, -3}); // world position kept at first
    EXPECT_TRUE(piece->transform().localRotation() == Quaternion::Identity());

    // Long enough for the jump to end. As the fourth piece it has index 3 and starts the second
    // line, at (0.1, 0.2, 0.65) in the holder.
    host.StepSeconds(0.35);
    ExpectNear(piece->transform().localPosition(), stack->CalculatePos(3));
    ExpectNear(piece->transform().localScale(), Vector3::One() * SCALE);
}

TEST_F(StackControllerTest, HasRoomBelowItsCapacityOrWhileACapacityBuffRuns) {
    for (int i = 0; i < 3; ++i) {
        stack->AddElement(Piece());
    }
    EXPECT_TRUE(stack->IsAvaiableForStacking());
    stack->AddElement(Piece());
    EXPECT_FALSE(stack->IsAvaiableForStacking());

    // A buff of one second. The step lets it start before the pile is asked again.
    buffs->OnMassClaimed(1.0f);
    host.Step();
    EXPECT_TRUE(stack->IsAvaiableForStacking());
    stack->AddElement(Piece());
    EXPECT_TRUE(stack->IsAvaiableForStacking()) << "the pile grows past its capacity during the buff";
    host.StepSeconds(1.1);
    // The buff has run out with 5 pieces in a pile for 4, so there is no room, but nothing is
    // thrown out.
    EXPECT_FALSE(stack->IsAvaiableForStacking());

    // Raises the capacity from 4 to 6, which leaves one free place above the 5 pieces.
    stack->IncreaseStackCount(2);
    EXPECT_EQ(stack->maxStackCount, 6);
    EXPECT_TRUE(stack->IsAvaiableForStacking());
}

TEST_F(StackControllerTest, RemovesTheTopPieceOutOfTheHolderAndNothingFromAnEmptyPile) {
    EXPECT_EQ(stack->RemoveElement(), nullptr);
    CollectableController* bottom = Piece();
    CollectableController* top = Piece();
    stack->AddElement(bottom);
    stack->AddElement(top);
    // Waits for the jumps to end, so that the position stored next is the resting one.
    host.StepSeconds(0.35);
    const Vector3 where = top->transform().position();

    EXPECT_EQ(stack->RemoveElement(), top);
    // The piece leaves the holder without a visible jump: it has no parent now, yet keeps its
    // world position.
    EXPECT_EQ(top->transform().parent(), nullptr);
    ExpectNear(top->transform().position(), where);
    EXPECT_EQ(stack->Count(), 1);
}

TEST_F(StackControllerTest, TakesAWholePileOverAsItLiesAndCarriesItHome) {
    std::vector<Ref<CollectableController>> other;
    for (int i = 0; i < 3; ++i) {
        // Spaced 0.3 apart rather than the pile's own 0.35, so pieces moved onto the grid would be
        // noticed.
        other.emplace_back(Piece({-4.0f + 0.3f * float(i), 1, 0}));
    }
    const Vector3 origin{-4, 1, 0};
    stack->AddElements(other, origin);

    ASSERT_EQ(stack->Count(), 3);
    // The holder goes to the old pile's origin and the pieces are attached there, so nothing seems
    // to move in the first frame.
    ExpectNear(stack->holder->position(), origin);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(other[i]->transform().parent(), stack->holder.Get());
        ExpectNear(other[i]->transform().position(), {-4.0f + 0.3f * float(i), 1, 0});
        ExpectNear(other[i]->transform().localScale(), Vector3::One() * SCALE);
    }
    host.StepSeconds(0.35);
    ExpectNear(stack->holder->localPosition(), stack->initialStackPos);
    ExpectNear(stack->initialStackPos, {0, 1, 0});
    // Only the holder travels back; the pieces keep their layout inside it. The third piece stood
    // at x -3.4 with the origin at -4, which leaves 0.6, while its grid place would be (0.8, 0.2,
    // 0.3).
    ExpectNear(other[2]->transform().localPosition(), {0.6f, 0, 0});
}

} // namespace

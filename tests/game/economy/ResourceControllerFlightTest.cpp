/*
 * Checks the icon copies that fly across the HUD when currency is gained at a point in the world
 * or paid to a target. The fixture builds a camera, a canvas and a controller, and a test then
 * starts a flight, takes the copies from FlyingIcons and steps the host through wait, move and
 * arrival. A gain is credited when its copy reaches the icon, while a payment is deducted at once
 * and its arrival just triggers the callback. Finished copies are hidden and kept for reuse, so
 * several tests tell hidden objects from destroyed ones. Positions are compared in screen pixels,
 * which are twice the canvas units.
 */
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/economy/ResourceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using game::ResourceController;
using game::ResourceType;

namespace {

const Color GREEN{0, 1, 0, 1};
const Color RED{1, 0, 0, 1};

// The local origin of a rectangle is its pivot, so the result is the pivot in screen pixels,
// whatever the anchors or the parent. That makes copies, icon and target comparable.
Vector2 PivotOnScreen(const RectTransform& rect) {
    return rect.LocalToScreen({0, 0});
}

/// Slides its rectangle to the right at a steady speed (reference units per second).
class Slider : public Component {
public:
    explicit Slider(float speed) : speed_(speed) {}

protected:
    void Update() override {
        auto* rect = GetComponent<RectTransform>();
        // Scaled by the frame time, so the speed does not depend on the frame rate. At 300 units a
        // second on the doubled canvas the rectangle covers 600 pixels a second.
        rect->SetAnchoredPosition(rect->anchoredPosition() + Vector2{speed_ * Time::deltaTime(), 0});
    }

private:
    float speed_;
};

/// A HUD on a 1080 x 1920 screen whose canvas, made for 540 x 960, is drawn at twice its size: the gold
/// icon (with its amount label) and counter in a top bar, and a camera looking at the origin, which
/// lands in the middle of the screen.
struct ResourceControllerFlightTest : ::testing::Test {
    // The seed is fixed so that a run can be repeated; the checks on distance and timing still use
    // ranges, not the exact values this seed gives.
    HeadlessHost host{HeadlessHostConfig{.seed = 11, .dataFolder = {}}};
    RectTransform* canvasRect = nullptr;
    RectTransform* icon = nullptr;
    Text* label = nullptr;
    Text* counter = nullptr;
    ResourceController* gold = nullptr;
    int changes = 0;

    ResourceControllerFlightTest() {
        Screen::SetSize(1080, 1920);
        SceneObject* cameraObject = SceneObject::Create("Camera");
        cameraObject->AddComponent<Camera>()->SetTagMain(true);
        cameraObject->transform().SetPosition({0, 0, -10});

        SceneObject* canvasObject = SceneObject::Create("Canvas");
        auto* canvas = canvasObject->AddComponent<Canvas>();
        canvas->referenceResolution = {540, 960};
        canvasRect = &RectTransform::Of(*canvasObject);
        RectTransform& bar = Element("Bar", canvasObject->transform(), {0, 1}, {1, 1}, {0, -20}, {0, 80});
        icon = &Element("GoldIcon", bar.transform(), {0, 0.5f}, {0, 0.5f}, {40, 0}, {64, 64});
        icon->sceneObject().AddComponent<Image>()->sprite = "coin";
        label = Element("AmountLabel", icon->transform(), {0.5f, 1}, {0.5f, 1}, {0, 0}, {160, 40})
                    .sceneObject()
                    .AddComponent<Text>();
        // A placeholder that has to be gone once the controller exists. Sprite and label are
        // therefore set before the controller is created, as it takes the one and blanks the other
        // at that moment.
        label->SetText("999");
        counter = Element("Counter", bar.transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})
                      .sceneObject()
                      .AddComponent<Text>();
        gold =
            SceneObject::Create("Gold")->AddComponent<ResourceController>(ResourceType::Gold, counter, icon);
        // Subscribed after creation, so the count starts with the first change a test makes.
        gold->ResourceChangedEvent.Subscribe([this](ResourceController*) { ++changes; });
    }

    static RectTransform& Element(const char* name, Transform& parent, const Vector2& anchorMin,
                                  const Vector2& anchorMax, const Vector2& position, const Vector2& size) {
        RectTransform& rect = RectTransform::Of(*SceneObject::Create(name, &parent));
        rect.SetAnchors(anchorMin, anchorMax);
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }

    // The argument lets the search include inactive objects, so a label is found on a hidden copy
    // too.
    static Text* LabelOf(const RectTransform& copy) {
        return copy.sceneObject().GetComponentInChildren<Text>(true);
    }
};

TEST_F(ResourceControllerFlightTest, CreationTakesTheIconSpriteAndEmptiesItsLabel) {
    EXPECT_EQ(gold->iconSprite(), "coin");
    EXPECT_EQ(label->text(), "");
}

TEST_F(ResourceControllerFlightTest, ScatteredIconsBurstFromTheScreenPointAndOnlyTheLastCreatedOneCredits) {
    int callbacks = 0;
    gold->AddScatteredResource(50, {0, 0, 0}, 10, 1.0f, [&] { ++callbacks; });
    // Kept as an own list in order of creation: the flying list empties as flights end, but back()
    // here goes on naming the copy that credits.
    const std::vector<RectTransform*> copies = gold->FlyingIcons();
    ASSERT_EQ(copies.size(), 10u);
    for (RectTransform* copy : copies) {
        // On a twice-scaled canvas: screen pixels, not canvas units.
        EXPECT_NEAR(PivotOnScreen(*copy).x, 540, 0.01f);
        EXPECT_NEAR(PivotOnScreen(*copy).y, 960, 0.01f);
        EXPECT_EQ(LabelOf(*copy)->text(), "") << "burst icons carry no amount";
        EXPECT_EQ(copy->GetComponent<Image>()->sprite, "coin");
    }

    // Every arrival of the last copy is at the icon, and it is the only one that credits.
    std::vector<Vector2> lastCopyAtCredit;
    // Notes where the last copy is at the moment of the credit. A copy is a sibling of the icon
    // under the bar, so their anchored positions can be compared directly, and one entry in the
    // list means one credit.
    gold->ResourceChangedEvent.Subscribe(
        [&](ResourceController*) { lastCopyAtCredit.push_back(copies.back()->anchoredPosition()); });
    std::vector<float> farthest(copies.size(), 0);
    for (int frame = 0; frame < 36; ++frame) { // 0.6 s: the bursts are over, no copy has gone home yet
        host.Step();
        for (size_t i = 0; i < copies.size(); ++i) {
            // The largest distance is kept because a burst overshoots and then settles back; the
            // final position alone would miss the peak.
            farthest[i] = std::max(farthest[i], (PivotOnScreen(*copies[i]) - Vector2{540, 960}).Magnitude());
        }
    }
    for (float distance : farthest) {
        // 0.1 to 0.4 of the 1080 pixel width, and an out-back overshoot of at most about a tenth.
        EXPECT_GE(distance, 108 - 1);
        EXPECT_LE(distance, 432 * 1.15f);
    }
    EXPECT_EQ(changes, 0) << "nothing credited before arrival";

    host.StepSeconds(1.0);
    // Ten icons make one change of the full 50, not ten changes and not 5 per icon.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(gold->GetResource(), 50);
    EXPECT_EQ(callbacks, 1);
    ASSERT_EQ(lastCopyAtCredit.size(), 1u);
    EXPECT_NEAR(lastCopyAtCredit[0].x, icon->anchoredPosition().x, 1e-3f);
    EXPECT_NEAR(lastCopyAtCredit[0].y, icon->anchoredPosition().y, 1e-3f);

    host.StepSeconds(1.0);
    EXPECT_TRUE(gold->FlyingIcons().empty()) << "every copy is gone 2 s after its collect started";
    EXPECT_EQ(FindObjectsOfType<Image>().size(), 1u) << "only the HUD icon shows; the copies wait hidden";
}

TEST_F(ResourceControllerFlightTest, NoIconsMeansNothingFliesAndNothingIsCredited) {
    // The credit rides on the last copy, so without a copy there is neither a credit nor a
    // callback, and the amount of 40 is not added later either.
    for (int32_t iconCount : {0, -3}) {
        int callbacks = 0;
        gold->AddScatteredResource(40, {0, 0, 0}, iconCount, 1.0f, [&] { ++callbacks; });
        EXPECT_TRUE(gold->FlyingIcons().empty()) << iconCount;
        host.StepSeconds(3);
        EXPECT_EQ(gold->GetResource(), 0) << iconCount;
        EXPECT_EQ(changes, 0) << iconCount;
        EXPECT_EQ(callbacks, 0) << iconCount;
    }
}

TEST_F(ResourceControllerFlightTest, ASingleGainFliesLabelledFromItsPointAndCreditsOnArrival) {
    int callbacks = 0;
    gold->AddResource(25, {0, 0, 0}, true, [&] { ++callbacks; });
    ASSERT_EQ(gold->FlyingIcons().size(), 1u);
    RectTransform* copy = gold->FlyingIcons()[0];
    EXPECT_NEAR(PivotOnScreen(*copy).x, 540, 0.01f);
    EXPECT_EQ(LabelOf(*copy)->text(), "+25");
    EXPECT_EQ(LabelOf(*copy)->color(), GREEN);
    // The growth to full size is finished by 0.2 s, before the copy can be home.
    host.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(copy->transform().localScale().x, ResourceController::SINGLE_ICON_SCALE);

    // The earliest arrival is 0.1 + 0.5 = 0.6 s and the latest 0.3 + 0.5 = 0.8 s. The two checks
    // at 0.55 s and 0.85 s enclose that range, so they hold for any wait.
    host.StepSeconds(0.35); // at most 0.55 s: the wait is at least 0.1 s and the move 0.5 s
    EXPECT_EQ(gold->GetResource(), 0);
    host.StepSeconds(0.3); // at least 0.85 s: the wait is at most 0.3 s
    EXPECT_EQ(gold->GetResource(), 25);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(counter->text(), "25");
}

TEST_F(ResourceControllerFlightTest, CurrencyInFlightIsLostWhenItsCopyOrItsControllerGoes) {
    gold->AddScatteredResource(30, {0, 0, 0}, 4, 1.0f);
    host.StepSeconds(0.2);
    // At 0.2 s none of the copies is home yet. Destroying them takes the pending credit along, so
    // the total stays at 0 even long after the usual arrival time.
    for (RectTransform* copy : gold->FlyingIcons()) {
        Destroy(&copy->sceneObject());
    }
    host.StepSeconds(3);
    EXPECT_EQ(gold->GetResource(), 0);

    gold->AddResource(20, {0, 0, 0}, false);
    // A payment of 0 succeeds and still sends a copy, which gives the controller one incoming and
    // one outgoing flight at the moment it is destroyed.
    gold->TrySpendResource(
        0, icon->transform().parent(), [](Transform*) { FAIL() << "no arrival"; }, false);
    ASSERT_EQ(gold->FlyingIcons().size(), 2u);
    Destroy(&gold->sceneObject());
    // The destruction is checked after a frame has run. The count includes hidden images, so the
    // single one left is the HUD icon.
    host.Step();
    EXPECT_EQ(FindObjectsOfType<Image>(true).size(), 1u) << "the copies went with their controller";
    host.StepSeconds(3); // the tweens and the routine went with them, without a crash
}

TEST_F(ResourceControllerFlightTest, APaymentFliesToAMovingTargetAndCallsBackOnceOnArrival) {
    // A gain without a point is credited at once and starts no flight, which the empty list after
    // the refused payment depends on.
    gold->AddResource(100);
    RectTransform& target = Element("Target", canvasRect->transform(), {0, 0}, {0, 0}, {60, 300}, {80, 80});
    target.sceneObject().AddComponent<Slider>(300.0f); // 600 px a second on screen
    int callbacks = 0;
    Transform* calledWith = nullptr;
    bool hiddenAtCallback = false;

    EXPECT_FALSE(gold->TrySpendResource(
        101, &target.transform(), [&](Transform*) { ++callbacks; }, true));
    EXPECT_TRUE(gold->FlyingIcons().empty()) << "a refused payment shows nothing";

    ASSERT_TRUE(gold->TrySpendResource(
        30, &target.transform(),
        [&](Transform* arrivedAt) {
            ++callbacks;
            calledWith = arrivedAt;
            // During the callback the copy is still listed as flying, but its object is already
            // inactive. A handler may therefore run while the finished flight is still in the
            // list.
            hiddenAtCallback =
                !gold->FlyingIcons().empty() && !gold->FlyingIcons()[0]->sceneObject().activeSelf();
        },
        true));
    EXPECT_EQ(gold->GetResource(), 70) << "paid at once";
    ASSERT_EQ(gold->FlyingIcons().size(), 1u);
    RectTransform* copy = gold->FlyingIcons()[0];
    EXPECT_EQ(LabelOf(*copy)->text(), "-30");
    EXPECT_EQ(LabelOf(*copy)->color(), RED);

    host.StepSeconds(0.2);
    EXPECT_EQ(PivotOnScreen(*copy), PivotOnScreen(*icon)) << "it waits at the icon";
    const Vector2 start = PivotOnScreen(*icon);
    // Taken after the first 0.2 s, in which the target was already sliding; it is the reference
    // for how far the flight had to follow.
    const Vector2 targetAtStart = PivotOnScreen(target);
    Vector2 lastCopyPoint;
    float lastGap = 0;
    float worstSine = 0;
    ASSERT_TRUE(host.StepUntil(
        [&] {
            // The condition doubles as the probe and measures after a frame. Once the copy is
            // hidden the last point and gap stay frozen, so they describe the final visible frame.
            if (copy->sceneObject().activeSelf()) {
                lastCopyPoint = PivotOnScreen(*copy);
                const Vector2 toTarget = PivotOnScreen(target) - start;
                const Vector2 toCopy = lastCopyPoint - start;
                lastGap = (PivotOnScreen(target) - lastCopyPoint).Magnitude();
                // Every frame the copy lies on the line from the icon to where the target is now.
                if (toCopy.Magnitude() > 1) {
                    const float cross = toTarget.x * toCopy.y - toTarget.y * toCopy.x;
                    // The cross product over both lengths is the sine of the angle between the two
                    // directions: 0 means the copy is exactly on the line to the target.
                    worstSine =
                        std::max(worstSine, std::fabs(cross) / (toTarget.Magnitude() * toCopy.Magnitude()));
                }
            }
            return callbacks > 0;
        },
        120));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(calledWith, &target.transform());
    EXPECT_TRUE(hiddenAtCallback);
    EXPECT_LT(worstSine, 1e-3f);
    // It ended on the target where it had moved to (it slid one more frame since), not where it was.
    EXPECT_LE(lastGap, 600.0f / 60.0f * 2 + 0.01f);
    // At 600 pixels a second the target needs a third of a second for 200 pixels, so a copy sent
    // to the old position would fail here.
    EXPECT_GT((lastCopyPoint - targetAtStart).Magnitude(), 200);

    host.StepSeconds(1.1);
    EXPECT_TRUE(gold->FlyingIcons().empty()) << "destroyed a second after arrival";
    host.StepSeconds(2);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(ResourceControllerFlightTest, APaymentWhoseTargetGoesOnTheWayNeverCallsBack) {
    gold->AddResource(10);
    RectTransform& target = Element("Target", canvasRect->transform(), {0, 0}, {0, 0}, {60, 300}, {80, 80});
    int callbacks = 0;
    ASSERT_TRUE(gold->TrySpendResource(
        10, &target.transform(), [&](Transform*) { ++callbacks; }, false));
    EXPECT_EQ(LabelOf(*gold->FlyingIcons()[0])->text(), "");
    host.StepSeconds(0.4);
    // The target goes while the copy is on its way. The copy still has to leave the flying list,
    // but the callback must not run with a target that no longer exists.
    Destroy(&target.sceneObject());
    host.StepSeconds(2);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(gold->FlyingIcons().empty());
    EXPECT_EQ(gold->GetResource(), 0) << "the payment itself stands";
}

TEST_F(ResourceControllerFlightTest, AFinishedCopyFliesAgainAsANewCopyOfTheIconAsItIsNow) {
    gold->AddResource(25, {0, 0, 0}, true);
    // The handle turns false once its object is destroyed, so it can tell a copy that waits hidden
    // from one that is gone; a raw pointer could not.
    const Ref<RectTransform> first(gold->FlyingIcons()[0]);
    ASSERT_EQ(LabelOf(*first)->text(), "+25");
    host.StepSeconds(2.5); // arrived, shrunk, and its flight over
    EXPECT_TRUE(gold->FlyingIcons().empty());
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->sceneObject().activeSelf()) << "hidden while it waits";
    EXPECT_EQ(FindObjectsOfType<Image>().size(), 1u);

    // The icon and its parent change after the copy was made; the next copy follows them.
    auto* iconImage = icon->GetComponent<Image>();
    iconImage->sprite = "gem";
    iconImage->SetColor({1, 0.5f, 0.25f, 1});
    icon->SetSizeDelta({70, 70});
    Transform& bar = *icon->transform().parent();
    // This becomes the last child of the bar, behind which the waiting copy would be drawn. The
    // sibling check below passes only if the copy is moved to the end again.
    Element("AddedLater", bar, {0, 0}, {0, 0}, {0, 0}, {10, 10});

    gold->AddScatteredResource(5, {0, 0, 0}, 1, 1.0f);
    ASSERT_EQ(gold->FlyingIcons().size(), 1u);
    RectTransform* again = gold->FlyingIcons()[0];
    EXPECT_EQ(again, first.Get()) << "the waiting copy, not a new object";
    EXPECT_TRUE(again->sceneObject().activeInHierarchy());
    EXPECT_EQ(again->transform().GetSiblingIndex(), bar.childCount() - 1) << "drawn above its siblings";
    EXPECT_EQ(again->GetComponent<Image>()->sprite, "gem");
    EXPECT_EQ(again->GetComponent<Image>()->color(), iconImage->color());
    // A flying copy must not catch pointer input meant for the HUD beneath it.
    EXPECT_FALSE(again->GetComponent<Image>()->raycastTarget);
    EXPECT_EQ(again->sizeDelta(), icon->sizeDelta());
    EXPECT_EQ(LabelOf(*again)->text(), "") << "the icon's own label, not the last flight's amount";
    EXPECT_EQ(LabelOf(*again)->color(), label->color());
    EXPECT_EQ(again->transform().localScale(), Vector3::Zero()) << "it pops from nothing";
    EXPECT_NEAR(PivotOnScreen(*again).x, 540, 0.01f);
    EXPECT_NEAR(PivotOnScreen(*again).y, 960, 0.01f);

    host.StepSeconds(2);
    EXPECT_EQ(gold->GetResource(), 30) << "it flew home and credited";
    Destroy(&gold->sceneObject());
    host.Step();
    EXPECT_EQ(FindObjectsOfType<Image>(true).size(), 1u) << "waiting copies go with their controller";
}

TEST_F(ResourceControllerFlightTest, AnIconThatChangedItsShapeGetsANewCopy) {
    gold->AddResource(5, {0, 0, 0}, false);
    const Ref<RectTransform> first(gold->FlyingIcons()[0]);
    host.StepSeconds(2.5);
    ASSERT_TRUE(gold->FlyingIcons().empty());

    // A child added to the icon means the waiting copy no longer matches it object for object.
    // Taking over sprite, colour and size is not enough then, so the icon has to be copied afresh.
    Element("Badge", icon->transform(), {1, 1}, {1, 1}, {0, 0}, {20, 20})
        .sceneObject()
        .AddComponent<Image>()
        ->sprite = "star";
    gold->AddResource(5, {0, 0, 0}, false);
    ASSERT_EQ(gold->FlyingIcons().size(), 1u);
    RectTransform* copy = gold->FlyingIcons()[0];
    std::vector<std::string> sprites;
    for (const Image* image : copy->sceneObject().GetComponentsInChildren<Image>(true)) {
        sprites.push_back(image->sprite);
    }
    EXPECT_EQ(sprites, (std::vector<std::string>{"coin", "star"}));
    // The outdated copy is destroyed rather than kept, which shows after one more frame.
    host.Step();
    EXPECT_FALSE(first) << "the copy of the old shape is gone";
}

} // namespace

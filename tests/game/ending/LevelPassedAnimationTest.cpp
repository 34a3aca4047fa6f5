/*
 * Checks the staged reveal at the end of a level: when the title, texts, notice and button appear,
 * how they shrink to normal size, when the confetti starts, and how the pulse of the notice text
 * begins and ends. The fixture builds the panel parts and the animation component with short,
 * fixed durations. The tests call Animation() once and then step frames, watching from outside
 * what has changed.
 */
#include "game/ending/LevelPassedAnimation.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ending/UiParticleEffect.h"
#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace engine;
using namespace game;

namespace {

/// An end panel with the four parts, a pulsing notice text and a confetti effect.
struct LevelPassedAnimationTest : ::testing::Test {
    // First member, because the canvas in the next initialiser already needs a running host.
    HeadlessHost host;
    Canvas* canvas = ui_test::MakeCanvas("Panel", 50);
    LevelPassedAnimation* animation = nullptr;
    UiParticleEffect* confetti = nullptr;
    std::map<std::string, SceneObject*> parts;

    LevelPassedAnimationTest() {
        for (const char* name : {"Title", "Texts", "Notice", "Button"}) {
            parts[name] = &ui_test::MakeImage(name, canvas->transform(), {0, 0, 100, 100})->sceneObject();
        }
        SceneObject* noticeText =
            &ui_test::MakeElement("NoticeText", parts["Notice"]->transform(), {0, 0, 80, 40}).sceneObject();
        confetti = SceneObject::Create("Confetti", &canvas->transform())->AddComponent<UiParticleEffect>();
        // Built inactive so that the first enable comes once the fields are set, as in a scene build.
        SceneObject* holder = SceneObject::Create("Animation");
        holder->SetActive(false);
        animation = holder->AddComponent<LevelPassedAnimation>();
        animation->levelPassedHolder = parts["Title"];
        animation->textHolder = parts["Texts"];
        animation->mapUnlockHolder = parts["Notice"];
        animation->button = parts["Button"]->AddComponent<Button>();
        // The text is a child of the notice holder, so its pulse does not disturb the holder's own
        // scale, which has to settle at 1.
        animation->textRect = noticeText->GetComponent<RectTransform>();
        animation->confetti = confetti;
        // With these values the title, texts and notice take their turns at 0, 0.3 and 0.6
        // seconds, and each becomes visible about 0.1 seconds into its turn.
        animation->duration = 0.2f;
        animation->scaleMultiplier = 1.5f;
        animation->animationSecond = 0.3f;
        holder->SetActive(true);
        host.Step();
    }
};

TEST_F(LevelPassedAnimationTest, PartsPopInOneAfterAnotherWithConfettiOnceTheTitleHasSettled) {
    // Enabling the component in the fixture must already have hidden the four parts.
    for (const auto& [name, part] : parts) {
        EXPECT_FALSE(part->activeSelf()) << name << " shows before the reveal";
    }
    std::map<std::string, double> shownAt;
    std::map<std::string, float> scaleWhenShown;
    double confettiAt = -1;
    double pulseAt = -1;
    const double start = Time::time();
    animation->Animation();
    for (int frame = 0; frame < 120; ++frame) {
        host.Step();
        const double now = Time::time() - start;
        for (const auto& [name, part] : parts) {
            // Notes only the first frame in which a part is visible; later frames leave the entry
            // alone.
            if (part->activeSelf() && !shownAt.count(name)) {
                shownAt[name] = now;
                scaleWhenShown[name] = part->transform().localScale().x;
            }
        }
        if (confettiAt < 0 && confetti->isPlaying()) {
            confettiAt = now;
        }
        if (pulseAt < 0 && animation->levelUnlock.IsPlaying()) {
            pulseAt = now;
        }
    }
    // Must hold before the lookups below, since indexing a map with a missing name would quietly
    // insert a zero.
    ASSERT_EQ(shownAt.size(), 4u);
    // Each wait resumes on a frame boundary, so the reveals drift by a frame or so per step.
    const double slack = 4 * host.frameTime();
    EXPECT_NEAR(shownAt["Title"], 0.1, slack);
    EXPECT_NEAR(shownAt["Texts"], 0.3 + 0.1, slack);
    EXPECT_NEAR(shownAt["Notice"], 0.6 + 0.1, slack);
    // The pulse starts after the notice's turn has begun but before its holder is visible.
    EXPECT_GT(pulseAt, 0.6);
    EXPECT_LT(pulseAt, shownAt["Notice"]);
    // Counted from the observed start of the pulse, so drift from the earlier steps does not add
    // up here.
    EXPECT_NEAR(shownAt["Button"], pulseAt + 0.3 + 0.1, slack);
    // The title shows at 0.1 and takes 0.2 to settle, so the confetti is due at about 0.3.
    EXPECT_NEAR(confettiAt, 0.1 + 0.2, slack);
    for (const auto& [name, part] : parts) {
        // The scale is read after the frame has run, when the part may already have shrunk a
        // little from 1.5.
        EXPECT_NEAR(scaleWhenShown[name], 1.5f, 0.1f) << name << " does not settle from the multiplier";
        EXPECT_FLOAT_EQ(part->transform().localScale().x, 1.0f) << name;
    }
    // The notice is still pulsing between 1 and 1.2.
    const float pulse = animation->textRect->transform().localScale().x;
    EXPECT_TRUE(animation->levelUnlock.IsPlaying());
    EXPECT_GE(pulse, 1.0f);
    EXPECT_LE(pulse, 1.2f);
}

TEST_F(LevelPassedAnimationTest, PressingTheButtonDuringTheRevealStopsThePulse) {
    animation->Animation();
    // The button comes last, so by now the pulse is already running.
    ASSERT_TRUE(host.StepUntil([&] { return parts["Button"]->activeSelf(); }, 120));
    EXPECT_TRUE(animation->levelUnlock.IsPlaying());
    animation->button->onClick.Invoke();
    EXPECT_FALSE(animation->levelUnlock.IsActive());
    // The text keeps the scale it had at the moment of the press; it does not return to 1.
    const float frozen = animation->textRect->transform().localScale().x;
    host.StepSeconds(0.5);
    EXPECT_EQ(animation->textRect->transform().localScale().x, frozen);
}

} // namespace

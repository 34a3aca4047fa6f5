/*
 * Mirrors the state of the piggy bank on its HUD button by polling it each frame. Awake sets the
 * not-full look and makes a tap open the bank; Update copies the fill and swaps the bar for the
 * label when the bank becomes full, and back once it is emptied. The effectsPlaying flag remembers
 * which look is on.
 */
#include "game/popups/PiggyBankPopupOpener.h"

#include "engine/tween/Tween.h"
#include "engine/tween/UiTweens.h"
#include "game/popups/PiggyBankPopUp.h"

namespace game {

PiggyBankPopupOpener::PiggyBankPopupOpener(const Parts& parts)
    : button(parts.button), fillImage(parts.fillImage), shineFX(parts.shineFX), barHolder(parts.barHolder),
      maxText(parts.maxText) {}

void PiggyBankPopupOpener::Awake() {
    if (engine::Button* open = button.Get()) {
        open->onClick.Subscribe(this, [] {
            if (PiggyBankPopUp* bank = PiggyBankPopUp::instance.Get()) {
                bank->Show();
            }
        });
    }
    if (engine::RectTransform* label = maxText.Get()) {
        label->sceneObject().SetActive(false);
        // Started once and repeated without end: half a second from 0.8 to 1.2, then half a second
        // back. Update only switches the label's object on and off.
        engine::Tween::Scale(*label, 1.2f, 0.5f)
            .From(0.8f)
            .SetEase(engine::Ease::InOutCubic)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    if (engine::SceneObject* bar = barHolder.Get()) {
        bar->SetActive(true);
    }
}

void PiggyBankPopupOpener::Update() {
    const PiggyBankPopUp* bank = PiggyBankPopUp::instance.Get();
    if (bank == nullptr) {
        return;
    }
    if (engine::Image* fill = fillImage.Get()) {
        fill->SetFillAmount(bank->CalculateFillAmount());
    }
    const bool full = bank->IsFull();
    // Acts on the change alone, so the shine is not restarted every frame. The flag starts false,
    // so a bank that was saved full switches to the label on the first Update that finds it.
    if (full && !effectsPlaying) {
        effectsPlaying = true;
        if (ShineEffect* shine = shineFX.Get()) {
            shine->Play();
        }
        if (engine::SceneObject* bar = barHolder.Get()) {
            bar->SetActive(false);
        }
        if (engine::RectTransform* label = maxText.Get()) {
            label->sceneObject().SetActive(true);
        }
    } else if (!full && effectsPlaying) {
        effectsPlaying = false;
        if (ShineEffect* shine = shineFX.Get()) {
            shine->Stop();
        }
        if (engine::RectTransform* label = maxText.Get()) {
            label->sceneObject().SetActive(false);
        }
        if (engine::SceneObject* bar = barHolder.Get()) {
            bar->SetActive(true);
        }
    }
}

} // namespace game

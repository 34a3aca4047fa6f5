/*
 * Ties the button on its own object to the settings popup, which is looked up anew at each tap.
 */
#include "game/settings/SettingPopUpOpener.h"

#include "engine/ui/Button.h"
#include "game/settings/SettingsPopUp.h"

namespace game {

void SettingPopUpOpener::OnEnable() {
    // OnEnable can run again after a disable; without the flag each run would add another
    // subscription to the same button.
    if (subscribed_) {
        return;
    }
    subscribed_ = true;
    button = GetComponent<engine::Button>();
    if (engine::Button* b = button.Get()) {
        b->onClick.Subscribe(this, [this] { OnTap(); });
    }
}

void SettingPopUpOpener::OnTap() {
    if (SettingsPopUp* settings = SettingsPopUp::instance.Get()) {
        settings->Show();
    }
}

} // namespace game

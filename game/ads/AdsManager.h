#pragma once

#include "game/toolkit/SingletonComponent.h"

#include <string_view>

namespace game {

/// Writes every line of the advertising code with its "AdsIntegration | " prefix.
struct AdsLogger {
    static void Log(std::string_view message);
};

/// The one front for advertisements. The providers that show them come later; until one is in the
/// scene, the static operations take their no-instance paths.
class AdsManager : public SingletonComponent<AdsManager> {
public:
    /// Shows or hides the banner; without an instance it logs that the request is ignored.
    static void SetBanner(bool active);

protected:
    void Awake() override;
};

} // namespace game

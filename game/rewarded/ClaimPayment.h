#pragma once

#include <functional>
#include <string>

namespace game {

/// Pays for a claim: one Ticket when the player holds one (granted at once), else a rewarded ad at
/// `placement` (granted on Success; on Fail `onFailed` runs and nothing is granted).
void PayForClaim(const std::string& placement, std::function<void()> grant, std::function<void()> onFailed);

} // namespace game

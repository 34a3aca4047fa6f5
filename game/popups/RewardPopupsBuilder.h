#pragma once

namespace engine {
class Scene;
class Transform;
} // namespace engine

namespace game {

class FreeVehiclePopup;
class MergePopUp;
class NewMapUnlockPopUp;
class PiggyBankPopUp;
class PiggyBankPopupOpener;
class ProgressBarManager;
class ProgressRewardPopup;
struct PopupsContent;

/// The reward popups, each a panel under the popup canvas `canvas`.
MergePopUp* BuildMergePopUp(engine::Scene& scene, engine::Transform& canvas);
NewMapUnlockPopUp* BuildNewMapUnlockPopUp(engine::Scene& scene, engine::Transform& canvas,
                                          const PopupsContent& content);
FreeVehiclePopup* BuildFreeVehiclePopup(engine::Scene& scene, engine::Transform& canvas,
                                        const PopupsContent& content);
ProgressRewardPopup* BuildProgressRewardPopup(engine::Scene& scene, engine::Transform& canvas,
                                              const PopupsContent& content);
PiggyBankPopUp* BuildPiggyBankPopUp(engine::Scene& scene, engine::Transform& canvas,
                                    const PopupsContent& content);

/// The HUD's progress bar under the top bar of `hud`, with its manager.
ProgressBarManager* BuildProgressBar(engine::Scene& scene, engine::Transform& hud,
                                     const PopupsContent& content);
/// The HUD's piggy bank button at the left under the gold counter of `hud`.
PiggyBankPopupOpener* BuildPiggyBankOpener(engine::Scene& scene, engine::Transform& hud);

} // namespace game

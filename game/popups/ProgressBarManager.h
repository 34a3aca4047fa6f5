#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/popups/PopupRecords.h"
#include "game/popups/PopupsContent.h"
#include "game/toolkit/SingletonComponent.h"

#include <cstdint>
#include <vector>

namespace game {

/// The HUD bar that counts the gold earned on this map (station and coin income) towards a target; once
/// the target is reached it opens the progress reward popup, whose closing moves on to the next, larger
/// target (the last one repeats). Its record lives in the map's progress.
class ProgressBarManager : public SingletonComponent<ProgressBarManager> {
public:
    static constexpr const char* SAVE_NAME = "progress_Bar";

    ProgressBarManager(engine::Image* fill, engine::Text* target, std::vector<ProgressPair> pairs);

    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Text> targetText;
    /// The targets in order; never empty (a built-in one stands in for an empty list).
    std::vector<ProgressPair> progressPairs;
    ProgressBarData saveData{};

    /// The gold the reward of the current target pays.
    int32_t GetRewardAmount() const;
    /// The gold the current target asks for.
    int32_t GetTargetAmount() const;
    /// On to the next target (or the same last one), counting from 0 again.
    void UpdateTargetAmount();
    /// Counts income towards the target, saves and redraws.
    void GetGoldAmount(int32_t addedGold);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    const ProgressPair& Current() const;
    void Draw();
    void WriteTargetText();
};

} // namespace game

#pragma once

#include "engine/serialize/JsonFault.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FileSystem;
}

namespace game {

/// One target of the progress bar: the gold to earn on the map, and the gold its reward pays.
struct ProgressPair {
    int32_t targetAmount = 0;
    int32_t rewardAmount = 0;
    bool operator==(const ProgressPair&) const = default;
};

/// One level of the piggy bank: its capacity, which is also what it pays out when full.
struct PiggyBankLevelConditions {
    int32_t maxGold = 0;
    bool operator==(const PiggyBankLevelConditions&) const = default;
};

/// The designer values of the reward popups and the progress bar (content/popups.json).
struct PopupsContent {
    /// Gold the new-map popup grants, and the tickets that come with it.
    int32_t goldCost = 500;
    int32_t newMapTickets = 1;
    /// Merges that open the free-vehicle popup.
    int32_t requiredMergeLevel = 4;
    /// Factor of the progress reward when claimed with an ad (or a ticket), the tickets every progress
    /// reward pays besides its gold, and the targets in order (the last repeats).
    int32_t multiplier = 3;
    int32_t progressTickets = 1;
    std::vector<ProgressPair> progressPairs{
        {300, 150}, {900, 400}, {2500, 1000}, {6000, 2500}, {12000, 5000}};
    /// Share of every gold income that goes into the piggy bank, in percent, and its levels (the last
    /// repeats).
    int32_t percent = 10;
    std::vector<PiggyBankLevelConditions> levelConditions{{500}, {1500}, {4000}, {8000}};

    /// What was wrong with the file; each faulty value was left at its built-in default.
    std::vector<engine::JsonFault> faults{};
};

/// The built-in values, as a missing file gives them.
PopupsContent BuiltInPopupsContent();
/// Reads popups.json text strictly: every member is optional; a value of the wrong type or out of range
/// keeps its default with a fault naming it; an unknown member is a fault. Each fault ends with what play
/// goes on with (the built-in value, or values).
PopupsContent ParsePopupsContent(std::string_view text, const std::string& file);
/// <folder>/popups.json through `files`; a missing file gives the built-in values without a fault, one
/// that cannot be read the built-in values with a fault.
PopupsContent LoadPopupsContent(const std::string& path, engine::FileSystem& files);

} // namespace game

#pragma once

#include "engine/serialize/JsonFault.h"
#include "game/upgrades/UpgradeButtonAnimationValueSO.h"
#include "game/upgrades/UpgradeEconomyDataSO.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FileSystem;
}

namespace game {

/// The names of the four economy records, one per upgrade button.
namespace EconomyRecordNames {
inline constexpr std::string_view ADD = "AddEconomy";
inline constexpr std::string_view MERGE = "MergeEconomy";
inline constexpr std::string_view SPEED = "SpeedEconomy";
inline constexpr std::string_view CAPACITY = "CapacityEconomy";
inline constexpr std::array<std::string_view, 4> ALL{ADD, MERGE, SPEED, CAPACITY};
} // namespace EconomyRecordNames

/// content/economy.json as read: the four economy records and the buttons' shared press feedback, with
/// the faults found. Always usable: whatever the file could not give comes from the built-in values.
struct EconomyContent {
    /// One record per name of EconomyRecordNames::ALL, in that order.
    std::vector<UpgradeEconomyDataSO> records{};
    UpgradeButtonAnimationValueSO buttonAnimation{};
    /// Each with its file and place; empty when the file gave everything.
    std::vector<engine::JsonFault> faults{};

    bool ok() const { return faults.empty(); }
    /// The record of that name, or null.
    const UpgradeEconomyDataSO* Find(std::string_view name) const;
};

/// The built-in values, the same numbers as the shipped file: what play goes on with when the file is
/// missing or broken.
EconomyContent BuiltInEconomyContent();
/// Reads and checks the text of an economy file; `file` names it in the faults. A broken record (a field
/// missing, unknown, of the wrong type or out of range) is left out and the built-in one of its name kept;
/// a broken feedback field keeps its built-in value.
EconomyContent ParseEconomyContent(std::string_view text, const std::string& file);
/// Reads and checks an economy file through `files`; a file that cannot be read is a fault, with every
/// value built in.
EconomyContent LoadEconomyContent(const std::string& path, engine::FileSystem& files);
/// As LoadEconomyContent(path, files) on the real file system.
EconomyContent LoadEconomyContent(const std::string& path);

} // namespace game

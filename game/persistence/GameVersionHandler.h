#pragma once

#include "game/persistence/SaveData.h"
#include "game/services/Logger.h"
#include "game/toolkit/SingletonComponent.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace game {

// --- Records of the save-format converters ---

/// The piggy bank as save format 0 wrote it.
struct PiggyBankData_Version0 : SaveData {
    std::int32_t currentGold = 0;
    bool operator==(const PiggyBankData_Version0&) const = default;
    RECORD_FIELDS_WITH_BASE(PiggyBankData_Version0, SaveData, currentGold)
};

/// The piggy bank as save format 1 writes it.
struct PiggyBankData_Version1 : SaveData {
    std::int32_t currentGold = 0;
    std::int32_t level = 0;
    std::int32_t watchCount = 0;
    bool operator==(const PiggyBankData_Version1&) const = default;
    RECORD_FIELDS_WITH_BASE(PiggyBankData_Version1, SaveData, currentGold, level, watchCount)
};

// --- The handler ---

/// Runs once when the game starts: recognises the first start on a device (and then clears every stored
/// setting and save file), records the install date, stores the current save-format version and runs
/// the converters for saves of older formats.
class GameVersionHandler : public SingletonComponent<GameVersionHandler> {
public:
    /// What the start found.
    struct Info {
        bool wasUpdated = false;
        bool firstInstall = false;
        std::int32_t loadedVersion = 1;
        std::int32_t currentVersion = 1;
        bool operator==(const Info&) const = default;
    };

    /// A converter lifts the saves of one format version to the next.
    using Converter = void (*)();

    static constexpr std::int32_t CURRENT_VERSION = 1;
    /// Stored-settings integer: the save-format version of the last start (absent: 0).
    static constexpr std::string_view VERSION_KEY = "dt_game_version";
    /// Stored-settings string: the local date and time of the first start.
    static constexpr std::string_view INSTALL_DATE = "dt_install_date";
    /// The save name of the piggy bank of format 0.
    static constexpr std::string_view PIGGY_BANK_SAVE_NAME = "PiggyBank";
    /// The most gold a converted piggy bank keeps.
    static constexpr std::int32_t CONVERTED_GOLD_CAP = 5000;

    /// Returns the registered handler's start information; without one, a start of the current version
    /// that was neither an update nor a first install.
    static Info GetVersionInfo();
    /// Returns the stored install date read back, or the current time when none is stored (or the stored
    /// text cannot be read, which is logged).
    static std::chrono::system_clock::time_point GetInstallDate();
    /// Rewrites a format-0 "PiggyBank" save in format 1: gold capped at 5000, level and watch count 0.
    /// Does nothing when there is no such save or it cannot be read.
    static void ConvertFrom_0_To_1();

    /// Formats a point in time as the install-date text: local "MM/dd/yyyy HH:mm:ss".
    static std::string FormatInstallDate(std::chrono::system_clock::time_point when);

    /// This handler's start information.
    const Info& versionInfo() const { return versionInfo_; }

protected:
    /// Registers, then runs the start-up checks described on the class.
    void Awake() override;

private:
    /// Deletes every stored setting and save file, then records the install date.
    void WipeForFirstStart();
    /// Runs each converter from the loaded version up to the current one, logging each step.
    void RunConverters();

    NamedLogger logger{"GameVersionHandler"};
    Info versionInfo_{};
    std::map<std::int32_t, Converter> converterDict{{0, &GameVersionHandler::ConvertFrom_0_To_1}};
};

} // namespace game

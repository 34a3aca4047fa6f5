#include "game/persistence/GameVersionHandler.h"

#include "game/persistence/SaveUtility.h"

#include "engine/core/Engine.h"
#include "engine/settings/StoredSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>

namespace game {

namespace {

/// Reads the install-date text back as local time; none when it is not of the form that
/// FormatInstallDate writes or names no real date.
std::optional<std::chrono::system_clock::time_point> ParseInstallDate(const std::string& text) {
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &month, &day, &year, &hour, &minute, &second,
                    &rest) != 6) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1970 || hour > 23 || minute > 59 ||
        second > 59 || hour < 0 || minute < 0 || second < 0) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1; // let the time zone say whether summer time applied on that date
    const std::tm asked = local;
    const std::time_t seconds = std::mktime(&local);
    // mktime normalises 02/31 into March; a date that moved was not a real one.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_mday != asked.tm_mday ||
        local.tm_mon != asked.tm_mon) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(seconds);
}

} // namespace

// --- Start-up ---

void GameVersionHandler::Awake() {
    SingletonComponent<GameVersionHandler>::Awake();
    if (IsStray()) {
        return;
    }
    engine::StoredSettings& settings = engine::Engine::Current().settings();
    versionInfo_.loadedVersion = settings.GetInt(std::string(VERSION_KEY), 0);
    versionInfo_.currentVersion = CURRENT_VERSION;
    versionInfo_.wasUpdated = versionInfo_.loadedVersion < CURRENT_VERSION;
    versionInfo_.firstInstall = !settings.HasKey(std::string(INSTALL_DATE));

    if (versionInfo_.firstInstall) {
        WipeForFirstStart();
    }
    settings.SetInt(std::string(VERSION_KEY), CURRENT_VERSION);
    if (!versionInfo_.wasUpdated) {
        return;
    }
    logger.LogWarning("Update detected, we'll try to convert saves...");
    RunConverters();
    logger.LogWarning(
        fmt::format("Saves converted from {} to {}.", versionInfo_.loadedVersion, CURRENT_VERSION));
}

void GameVersionHandler::WipeForFirstStart() {
    engine::StoredSettings& settings = engine::Engine::Current().settings();
    // Settings that live in memory only forget the install date at every start, so every start would
    // look like the first and wipe the player's saves. Without a lasting store we cannot tell a first
    // start from a broken one: keep the files.
    const bool canTellFirstStart = settings.IsPersistent();
    settings.DeleteAll();
    if (canTellFirstStart) {
        SaveUtility::EraseAllData();
    } else if (SaveUtility::HasDataFolder()) {
        logger.LogError("Stored settings are not persistent (" + settings.OpenError() +
                        "); save files are kept instead of being cleared for a first start");
    }
    settings.SetString(std::string(INSTALL_DATE), FormatInstallDate(std::chrono::system_clock::now()));
}

void GameVersionHandler::RunConverters() {
    // Walks the registered converters, not every integer in between: a damaged version setting (say a
    // large negative number) must not spin.
    for (const auto& [version, converter] : converterDict) {
        if (version < versionInfo_.loadedVersion || version >= CURRENT_VERSION) {
            continue;
        }
        logger.LogWarning(fmt::format("Running converter for version {}...", version));
        try {
            converter();
        } catch (const std::exception& e) {
            // The new version is already stored, so this converter is not retried; say so loudly.
            logger.LogError(fmt::format("Converter for version {} failed: {}", version, e.what()));
        }
    }
}

// --- Queries ---

GameVersionHandler::Info GameVersionHandler::GetVersionInfo() {
    if (const GameVersionHandler* handler = instance.Get()) {
        return handler->versionInfo_;
    }
    return Info{.wasUpdated = false, .firstInstall = false, .loadedVersion = 1, .currentVersion = 1};
}

std::chrono::system_clock::time_point GameVersionHandler::GetInstallDate() {
    const engine::StoredSettings& settings = engine::Engine::Current().settings();
    const std::string key(INSTALL_DATE);
    if (!settings.HasKey(key)) {
        return std::chrono::system_clock::now();
    }
    const std::string text = settings.GetString(key);
    if (std::optional<std::chrono::system_clock::time_point> parsed = ParseInstallDate(text)) {
        return *parsed;
    }
    NamedLogger("GameVersionHandler")
        .LogError("The stored install date '" + text + "' cannot be read; using the current date and time");
    return std::chrono::system_clock::now();
}

std::string GameVersionHandler::FormatInstallDate(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
}

// --- Converters ---

void GameVersionHandler::ConvertFrom_0_To_1() {
    const std::string saveName(PIGGY_BANK_SAVE_NAME);
    const std::optional<PiggyBankData_Version0> old =
        SaveUtility::LoadFromDisk<PiggyBankData_Version0>(saveName);
    if (!old) {
        return;
    }
    PiggyBankData_Version1 converted;
    converted.currentGold = std::min(old->currentGold, CONVERTED_GOLD_CAP);
    converted.level = 0;
    converted.watchCount = 0;
    SaveUtility::SaveToDisk(converted, saveName);
}

} // namespace game

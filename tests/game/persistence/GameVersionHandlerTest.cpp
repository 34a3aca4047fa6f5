/*
 * Checks what a start of the game does to stored settings and save files, depending on the install
 * date and version number found in the settings. Each test prepares that state in a fresh data
 * folder, then either adds the handler component, whose work is done by the time it is added, or
 * calls one of its static functions directly. Results are read back from settings, raw files, the
 * handler's version info and the captured log. The order matters: settings and saves must be in
 * place before the handler is created, and the log capture must be opened just before the action
 * under test.
 */
#include "game/persistence/GameVersionHandler.h"

#include "game/persistence/SaveUtility.h"
#include "tests/game/persistence/PersistenceFixture.h"

#include "engine/settings/MemorySettingsBackend.h"
#include "engine/settings/StoredSettings.h"

#include <chrono>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using Info = GameVersionHandler::Info;

class GameVersionHandlerTest : public test::PersistenceTest {
protected:
    engine::StoredSettings& settings() { return host.engine().settings(); }

    /// Settings of a device that has started this version before.
    void MarkKnownDevice(int version) {
        // A stored install date is what separates a known device from a first install. With the
        // date present and the version absent, the start counts as an update from format 0 and no
        // wipe takes place.
        settings().SetString("dt_install_date", "01/02/2024 03:04:05");
        settings().SetInt("dt_game_version", version);
    }

    GameVersionHandler* Start() {
        // No frame is stepped here, and the callers check results straight after this returns. The
        // handler therefore has to finish its work while the component is being added, not in a
        // later update.
        return engine::SceneObject::Create("GameVersionHandler")->AddComponent<GameVersionHandler>();
    }

    /// The warning lines, in order.
    static std::vector<std::string> Warnings(const LogCapture& log) {
        std::vector<std::string> warnings;
        for (const engine::LogLine& line : log.Lines()) {
            if (line.level == LogLevel::Warning) {
                warnings.push_back(line.message);
            }
        }
        return warnings;
    }
};

TEST_F(GameVersionHandlerTest, FirstStartClearsSettingsAndSavesAndRecordsTheInstall) {
    settings().SetInt("n_lastPlayedStage", 4);
    settings().SetString("_tutorialIndex", "2");
    // These two saves are here to be deleted. One is a piggy bank and the other a level progress
    // file, so the check below shows that a first start clears save files of either kind.
    SaveUtility::SaveToDisk(PiggyBankData_Version1{{}, 300, 2, 1}, "PiggyBank_v2");
    SaveUtility::SaveToDisk(PiggyBankData_Version0{{}, 10}, "LevelProgressSave_CarController");
    WriteRaw("crash.log", "kept");
    LogCapture log;
    // The install date is stored as text in whole seconds, so reading it back drops the fraction.
    // A start at 10:00:00.7 reads back as 10:00:00, which is earlier than the real start; the one
    // second of slack absorbs that.
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);

    GameVersionHandler* handler = Start();

    EXPECT_FALSE(settings().HasKey("n_lastPlayedStage"));
    EXPECT_FALSE(settings().HasKey("_tutorialIndex"));
    EXPECT_EQ(disk.List(folder.Path(), "*.pelko").size(), 0u);
    // The wipe is limited to save files, so a file with another extension in the same folder must
    // survive it.
    EXPECT_TRUE(FileExists("crash.log"));
    EXPECT_EQ(settings().GetInt("dt_game_version"), 1);
    ASSERT_TRUE(settings().HasKey("dt_install_date"));
    const auto installed = GameVersionHandler::GetInstallDate();
    EXPECT_GE(installed, before);
    EXPECT_LE(installed, std::chrono::system_clock::now());
    // Formatting the parsed date must give the stored text again, which shows that writing and
    // reading agree on one format and on local time.
    EXPECT_EQ(GameVersionHandler::FormatInstallDate(installed), settings().GetString("dt_install_date"));

    EXPECT_EQ(handler->versionInfo(),
              (Info{.wasUpdated = true, .firstInstall = true, .loadedVersion = 0, .currentVersion = 1}));
    EXPECT_EQ(GameVersionHandler::GetVersionInfo(), handler->versionInfo());
    // A first install still goes through the converters, starting from version 0. They find no
    // piggy bank to convert because the wipe has removed the saves by then.
    EXPECT_EQ(Warnings(log), (std::vector<std::string>{
                                 "GameVersionHandler | Update detected, we'll try to convert saves...",
                                 "GameVersionHandler | Running converter for version 0...",
                                 "GameVersionHandler | Saves converted from 0 to 1.",
                             }));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(GameVersionHandlerTest, KnownDeviceOnTheCurrentVersionRunsNothingAndLogsNothing) {
    MarkKnownDevice(1);
    settings().SetInt("n_lastPlayedStage", 4);
    // 12000 is above the 5000 that the converter allows, so a conversion run by mistake would
    // change this file and be caught by the raw comparison below.
    SaveUtility::SaveToDisk(PiggyBankData_Version0{{}, 12000}, "PiggyBank");
    const std::string piggyBank = ReadRaw("PiggyBank.pelko");
    LogCapture log;

    GameVersionHandler* handler = Start();

    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(settings().GetInt("n_lastPlayedStage"), 4);
    EXPECT_EQ(settings().GetString("dt_install_date"), "01/02/2024 03:04:05");
    EXPECT_EQ(ReadRaw("PiggyBank.pelko"), piggyBank);
    EXPECT_EQ(handler->versionInfo(),
              (Info{.wasUpdated = false, .firstInstall = false, .loadedVersion = 1, .currentVersion = 1}));
}

TEST_F(GameVersionHandlerTest, UpdateFromFormatZeroConvertsThePiggyBankAndKeepsTheRest) {
    struct Case {
        int storedGold;
        int convertedGold;
    };
    // The converter caps the gold at 5000. 12000 is cut to 5000, exactly 5000 stays, and 4999 and
    // 0 lie below the cap and pass through unchanged.
    for (const Case& c : {Case{12000, 5000}, Case{5000, 5000}, Case{4999, 4999}, Case{0, 0}}) {
        SCOPED_TRACE(c.storedGold);
        // The round before left version 1 in the settings. Without clearing it, the next start
        // would see the current version and convert nothing.
        settings().DeleteAll();
        settings().SetString("dt_install_date", "01/02/2024 03:04:05"); // version absent: format 0
        settings().SetInt("n_lastPlayedStage", 6);
        SaveUtility::SaveToDisk(PiggyBankData_Version0{{}, c.storedGold}, "PiggyBank");
        LogCapture log;

        GameVersionHandler* handler = Start();

        // The raw text is compared so that the new shape of the file is checked as well as the
        // amount: level and watchCount are added by the conversion and start at 0.
        EXPECT_EQ(ReadRaw("PiggyBank.pelko"),
                  "{\"currentGold\":" + std::to_string(c.convertedGold) + ",\"level\":0,\"watchCount\":0}");
        EXPECT_EQ(settings().GetInt("n_lastPlayedStage"), 6);
        EXPECT_EQ(settings().GetInt("dt_game_version"), 1);
        EXPECT_EQ(handler->versionInfo(),
                  (Info{.wasUpdated = true, .firstInstall = false, .loadedVersion = 0, .currentVersion = 1}));
        EXPECT_EQ(Warnings(log).size(), 3u);
        // Remove this round's handler and let a frame pass, so that the next round starts its own
        // handler with the old one gone.
        engine::Destroy(&handler->sceneObject());
        host.Step();
    }
}

TEST_F(GameVersionHandlerTest, ConverterWithoutAnOldPiggyBankWritesNothing) {
    // The converter is static and needs no handler. With no old record to read it must not create
    // a file filled with default values.
    GameVersionHandler::ConvertFrom_0_To_1();
    EXPECT_FALSE(FileExists("PiggyBank.pelko"));
}

TEST_F(GameVersionHandlerTest, ConverterLeavesAnUnreadablePiggyBankAsItIs) {
    WriteRaw("PiggyBank.pelko", "{\"currentGold\":");
    LogCapture log;

    GameVersionHandler::ConvertFrom_0_To_1();

    EXPECT_TRUE(HasErrorStartingWith(log, "LoadFromDisk errored out: "));
    // A failed load must not be followed by a save, since that would replace the player's damaged
    // file with an empty record.
    EXPECT_EQ(ReadRaw("PiggyBank.pelko"), "{\"currentGold\":");
}

TEST_F(GameVersionHandlerTest, DamagedVersionSettingStillRunsTheConvertersItCovers) {
    // The lowest int stands for a version number far below the first real format. The start must
    // still run the converter for version 0, so 9000 gold ends as 5000, while the log reports the
    // number as it was stored.
    MarkKnownDevice(INT_MIN);
    SaveUtility::SaveToDisk(PiggyBankData_Version0{{}, 9000}, "PiggyBank");
    LogCapture log;

    Start();

    EXPECT_EQ(SaveUtility::LoadFromDisk<PiggyBankData_Version1>("PiggyBank"),
              (PiggyBankData_Version1{{}, 5000, 0, 0}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Saves converted from -2147483648 to 1."));
}

TEST_F(GameVersionHandlerTest, SettingsThatCannotLastDoNotWipeTheSavesOnEveryStart) {
    // Replaces the fixture's settings database with settings held in memory. Such settings are
    // empty on each start, so each start looks like a first install, and wiping then would cost
    // the player every save each time.
    host.engine().SetSettings(
        std::make_unique<engine::StoredSettings>(std::make_unique<engine::MemorySettingsBackend>()));
    SaveUtility::SaveToDisk(PiggyBankData_Version1{{}, 300, 2, 1}, "PiggyBank_v2");
    LogCapture log;

    Start();

    EXPECT_TRUE(FileExists("PiggyBank_v2.pelko"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "GameVersionHandler | Stored settings are not persistent"));
    // The date is still recorded for the current run, so later reads within it find one.
    EXPECT_TRUE(settings().HasKey("dt_install_date"));
}

TEST_F(GameVersionHandlerTest, VersionInfoWithoutAHandlerIsAPlainStartOfTheCurrentVersion) {
    EXPECT_EQ(GameVersionHandler::GetVersionInfo(),
              (Info{.wasUpdated = false, .firstInstall = false, .loadedVersion = 1, .currentVersion = 1}));
}

TEST_F(GameVersionHandlerTest, InstallDateReadsBackAsTheStoredLocalDateAndTime) {
    settings().SetString("dt_install_date", "03/14/2024 15:09:26");

    const std::time_t seconds = std::chrono::system_clock::to_time_t(GameVersionHandler::GetInstallDate());
    // The stored text is local time, so it is broken down with the local time zone too. tm_year
    // counts from 1900 and tm_mon from 0, which is why both are adjusted before they are compared.
    std::tm local{};
    localtime_r(&seconds, &local);

    EXPECT_EQ(local.tm_year + 1900, 2024);
    EXPECT_EQ(local.tm_mon + 1, 3);
    EXPECT_EQ(local.tm_mday, 14);
    EXPECT_EQ(local.tm_hour, 15);
    EXPECT_EQ(local.tm_min, 9);
    EXPECT_EQ(local.tm_sec, 26);
    EXPECT_EQ(GameVersionHandler::FormatInstallDate(GameVersionHandler::GetInstallDate()),
              "03/14/2024 15:09:26");
}

TEST_F(GameVersionHandlerTest, MissingOrUnreadableInstallDateGivesTheCurrentTime) {
    // The text has to be a real date as well as the right shape: February 30 and month 13 must be
    // refused rather than rolled over into a neighbouring month, and text after a valid date makes
    // the whole value unreadable.
    const std::vector<std::string> unreadable = {"yesterday", "02/30/2024 10:00:00", "13/01/2024 10:00:00",
                                                 "03/14/2024 15:09:26 extra", ""};
    for (const std::string& text : unreadable) {
        SCOPED_TRACE(text);
        settings().SetString("dt_install_date", text);
        LogCapture log;
        const auto before = std::chrono::system_clock::now();

        EXPECT_GE(GameVersionHandler::GetInstallDate(), before);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "GameVersionHandler | The stored install date"));
    }
    // A missing date is a normal state and gives the current time without a log line, unlike a
    // date that is present but unreadable.
    settings().DeleteKey("dt_install_date");
    LogCapture quiet;
    const auto before = std::chrono::system_clock::now();
    EXPECT_GE(GameVersionHandler::GetInstallDate(), before);
    EXPECT_TRUE(quiet.Lines().empty());
}

} // namespace
} // namespace game

#pragma once

#include "engine/backend/HeadlessHost.h"
#include "engine/files/FaultInjectingFileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/log/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace game::test {

/// A headless engine on a fresh data folder (real files, SQLite settings) whose file system can be
/// made to fail.
class PersistenceTest : public ::testing::Test {
protected:
    PersistenceTest() {
        auto injecting = std::make_unique<engine::FaultInjectingFileSystem>(disk);
        faults = injecting.get();
        host.engine().SetFileSystem(std::move(injecting));
    }

    /// The raw content of a file in the data folder.
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Puts a file into the data folder behind the game's back (a planted or damaged save).
    void WriteRaw(const std::string& name, std::string_view text) const {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    bool FileExists(const std::string& name) const { return std::filesystem::exists(folder / name); }

    /// Whether an error line begins with prefix.
    static bool HasErrorStartingWith(const engine::LogCapture& log, std::string_view prefix) {
        for (const engine::LogLine& line : log.Lines()) {
            if (line.level == engine::LogLevel::Error && line.message.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // Declared in this order so the engine (and its settings database) closes before the folder goes.
    engine::test::TempFolder folder;
    engine::RealFileSystem disk;
    engine::HeadlessHost host{engine::HeadlessHostConfig{.dataFolder = folder.Path()}};
    engine::FaultInjectingFileSystem* faults = nullptr;
};

} // namespace game::test

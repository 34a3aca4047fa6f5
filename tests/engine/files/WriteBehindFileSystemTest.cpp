#include "engine/files/WriteBehindFileSystem.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include "engine/files/DataFolder.h"
#include "engine/files/FaultInjectingFileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "engine/log/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace engine {
namespace {

using test::TempFolder;

// Forwards to another file system, recording each write, and can hold writes at a gate until opened.
class GatedFileSystem : public FileSystem {
public:
    explicit GatedFileSystem(FileSystem& inner) : inner(inner) {}

    void Close() {
        const std::lock_guard lock(mutex);
        open = false;
    }
    void Open() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    /// Waits until a write is held at the closed gate.
    void WaitForHeldWrite() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held > 0; });
    }
    std::vector<std::pair<std::string, std::string>> Writes() {
        const std::lock_guard lock(mutex);
        return writes;
    }
    /// Waits until count writes have passed the gate; false after five seconds without.
    bool WaitForWrites(std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return writes.size() >= count; });
    }
    /// Waits until the last write to pass the gate is text of path; false after five seconds without.
    bool WaitForWrite(const std::string& path, const std::string& text) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] {
            return !writes.empty() && writes.back() == std::make_pair(path, text);
        });
    }

    std::string ReadAllText(const std::string& path) override { return inner.ReadAllText(path); }
    void WriteAllText(const std::string& path, std::string_view data) override {
        {
            std::unique_lock lock(mutex);
            ++held;
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
            --held;
            writes.emplace_back(path, std::string(data));
        }
        changed.notify_all();
        inner.WriteAllText(path, data);
    }
    bool Exists(const std::string& path) override { return inner.Exists(path); }
    void Delete(const std::string& path) override { inner.Delete(path); }
    std::vector<std::string> List(const std::string& folder, const std::string& pattern) override {
        return inner.List(folder, pattern);
    }
    void CreateFolder(const std::string& path) override { inner.CreateFolder(path); }

private:
    FileSystem& inner;
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int held = 0;
    std::vector<std::pair<std::string, std::string>> writes;
};

using Writes = std::vector<std::pair<std::string, std::string>>;

// The queue's view over a gate over the disk; `disk` reads the folder as it really is. The write interval
// is an hour, so that only a Flush ends it within a test; a test that wants it to end by itself sets a
// short one with Restart.
class WriteBehindFileSystemTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return JoinPath(folder.Path(), name); }
    void Restart(std::chrono::milliseconds interval) {
        files.reset();
        auto inner = std::make_unique<GatedFileSystem>(disk);
        gate = inner.get();
        files = std::make_unique<WriteBehindFileSystem>(std::move(inner), interval);
    }

    TempFolder folder;
    RealFileSystem disk;
    GatedFileSystem* gate = nullptr;
    std::unique_ptr<WriteBehindFileSystem> files = [&] {
        auto inner = std::make_unique<GatedFileSystem>(disk);
        gate = inner.get();
        return std::make_unique<WriteBehindFileSystem>(std::move(inner), std::chrono::hours(1));
    }();
};

TEST_F(WriteBehindFileSystemTest, AQueuedFileReadsListsAndExistsAsWrittenBeforeItReachesTheDisk) {
    gate->Close();
    files->WriteAllText(PathOf("old.pelko"), "first");
    gate->WaitForHeldWrite(); // "old" is under way, "new" waits behind it
    files->WriteAllText(PathOf("new.pelko"), "{\"gold\":3}");

    for (const char* name : {"old.pelko", "new.pelko"}) {
        EXPECT_TRUE(files->Exists(PathOf(name))) << name;
        EXPECT_FALSE(disk.Exists(PathOf(name))) << name;
    }
    EXPECT_EQ(files->ReadAllText(PathOf("new.pelko")), "{\"gold\":3}");
    EXPECT_EQ(files->ReadAllText(PathOf("old.pelko")), "first");
    EXPECT_EQ(files->List(folder.Path(), "*.pelko"),
              (std::vector<std::string>{PathOf("new.pelko"), PathOf("old.pelko")}));
    EXPECT_TRUE(files->List(folder.Path(), "n*.txt").empty());
    EXPECT_EQ(files->PendingCount(), 2u);

    gate->Open();
    files->Flush();
    EXPECT_EQ(files->PendingCount(), 0u);
    EXPECT_EQ(disk.ReadAllText(PathOf("new.pelko")), "{\"gold\":3}");
    EXPECT_EQ(disk.ReadAllText(PathOf("old.pelko")), "first");
}

TEST_F(WriteBehindFileSystemTest, OnlyTheNewestTextOfAFileWaitingBehindAWriteIsWritten) {
    Restart(std::chrono::milliseconds(0));
    gate->Close();
    files->WriteAllText(PathOf("a"), "a1");
    gate->WaitForHeldWrite();
    files->WriteAllText(PathOf("a"), "a2");
    files->WriteAllText(PathOf("b"), "b1");
    files->WriteAllText(PathOf("a"), "a3");
    EXPECT_EQ(files->ReadAllText(PathOf("a")), "a3");
    gate->Open();
    files->Flush();

    // "a" keeps its place in the queue ahead of "b"; "a2" was never written.
    EXPECT_EQ(gate->Writes(), (Writes{{PathOf("a"), "a1"}, {PathOf("a"), "a3"}, {PathOf("b"), "b1"}}));
    EXPECT_EQ(disk.ReadAllText(PathOf("a")), "a3");
}

TEST_F(WriteBehindFileSystemTest, AFileSavedAgainWithinItsIntervalWaitsWithItsNewestTextWhileOthersGoOn) {
    files->WriteAllText(PathOf("a"), "a0"); // a first write goes at once
    ASSERT_TRUE(gate->WaitForWrites(1));
    for (int i = 1; i <= 50; ++i) {
        files->WriteAllText(PathOf("a"), "a" + std::to_string(i));
    }
    files->WriteAllText(PathOf("b"), "b0"); // another file does not wait for a's interval
    ASSERT_TRUE(gate->WaitForWrites(2));

    EXPECT_EQ(disk.ReadAllText(PathOf("a")), "a0");
    EXPECT_EQ(files->ReadAllText(PathOf("a")), "a50");
    EXPECT_TRUE(files->Exists(PathOf("a")));
    EXPECT_EQ(files->List(folder.Path(), "a"), (std::vector<std::string>{PathOf("a")}));

    files->Flush(); // writes at once, interval or not
    EXPECT_EQ(disk.ReadAllText(PathOf("a")), "a50");
    EXPECT_EQ(gate->Writes(), (Writes{{PathOf("a"), "a0"}, {PathOf("b"), "b0"}, {PathOf("a"), "a50"}}));

    // The flush's write began a new interval; the destructor's flush ends it.
    files->WriteAllText(PathOf("a"), "last");
    EXPECT_EQ(files->PendingCount(), 1u);
    files.reset();
    EXPECT_EQ(disk.ReadAllText(PathOf("a")), "last");
}

TEST_F(WriteBehindFileSystemTest, AWaitingTextIsWrittenByItselfOnceItsIntervalHasPassed) {
    Restart(std::chrono::milliseconds(50));
    files->WriteAllText(PathOf("a"), "a0");
    ASSERT_TRUE(gate->WaitForWrites(1));
    for (int i = 1; i <= 20; ++i) {
        files->WriteAllText(PathOf("a"), "a" + std::to_string(i));
    }
    // No flush: the thread wakes for the waiting text when its interval ends.
    ASSERT_TRUE(gate->WaitForWrite(PathOf("a"), "a20"));
    EXPECT_LT(gate->Writes().size(), 21u);
    files->Flush();
    EXPECT_EQ(disk.ReadAllText(PathOf("a")), "a20");
}

TEST_F(WriteBehindFileSystemTest, DeletingAQueuedFileDropsItsWriteAndWaitsForOneUnderWay) {
    disk.WriteAllText(PathOf("kept"), "on disk");
    gate->Close();
    files->WriteAllText(PathOf("busy"), "under way");
    gate->WaitForHeldWrite();
    files->WriteAllText(PathOf("kept"), "queued");
    files->Delete(PathOf("kept"));
    EXPECT_FALSE(files->Exists(PathOf("kept")));
    EXPECT_FALSE(disk.Exists(PathOf("kept")));

    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate->Open();
    });
    files->Delete(PathOf("busy")); // returns after the write under way, then removes its file
    opener.join();
    files->Flush();
    EXPECT_FALSE(disk.Exists(PathOf("busy")));
    EXPECT_FALSE(disk.Exists(PathOf("kept")));
}

TEST_F(WriteBehindFileSystemTest, FlushingOnDestructionPutsEveryQueuedTextOnTheDisk) {
    for (int i = 0; i < 50; ++i) {
        files->WriteAllText(PathOf("f" + std::to_string(i % 5)), "text " + std::to_string(i));
    }
    files.reset();
    for (int i = 45; i < 50; ++i) {
        EXPECT_EQ(disk.ReadAllText(PathOf("f" + std::to_string(i % 5))), "text " + std::to_string(i));
    }
}

// Saves a batch of records when the app is suspended, as the level-progress saver does.
class PauseSaver : public Component {
public:
    std::string folder;

protected:
    void OnApplicationPause(bool paused) override {
        for (int i = 0; paused && i < 40; ++i) {
            Engine::Current().files().WriteAllText(JoinPath(folder, "r" + std::to_string(i)), "record");
        }
    }
};

TEST(WriteBehindHost, WhatThePauseHandlersSaveIsOnTheDiskWhenThePausedFrameGoesOn) {
    TempFolder folder;
    HeadlessHost host({.dataFolder = folder.Path(), .backgroundWrites = true});
    auto* saver = SceneObject::Create("Saver")->AddComponent<PauseSaver>();
    saver->folder = folder.Path();
    host.Step();
    host.engine().SetApplicationPause(true);
    host.Step();
    RealFileSystem disk;
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(disk.ReadAllText(JoinPath(folder.Path(), "r" + std::to_string(i))), "record") << i;
    }
}

// --- Failures ---

class WriteBehindFailureTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return JoinPath(folder.Path(), name); }

    TempFolder folder;
    RealFileSystem disk;
    FaultInjectingFileSystem faults{disk};
    WriteBehindFileSystem files{std::make_unique<GatedFileSystem>(faults)};
};

TEST_F(WriteBehindFailureTest, AFailedWriteKeepsTheOldFileIsToldToTheNextWriterAndIsTriedAgain) {
    disk.WriteAllText(PathOf("gold.pelko"), "old");
    faults.FailWritesMatching("gold.pelko", Fault::DiskFull);
    files.WriteAllText(PathOf("gold.pelko"), "new");
    while (faults.Counts().injectedFailures == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(disk.ReadAllText(PathOf("gold.pelko")), "old");
    EXPECT_EQ(files.ReadAllText(PathOf("gold.pelko")), "new"); // still the newest, waiting for its retry

    // The next writer of the file hears of the failure; its own text is queued all the same.
    try {
        files.WriteAllText(PathOf("gold.pelko"), "newer");
        ADD_FAILURE() << "the earlier failure was not reported";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Code(), std::errc::no_space_on_device);
        EXPECT_EQ(e.Path(), PathOf("gold.pelko"));
    }
    faults.Clear();
    files.Flush();
    EXPECT_EQ(disk.ReadAllText(PathOf("gold.pelko")), "newer");
}

TEST_F(WriteBehindFailureTest, AFailureNobodyHeardOfIsLoggedByTheFlushWhichTriesItOnceMore) {
    disk.WriteAllText(PathOf("grid.pelko"), "old");
    faults.FailWritesMatching("grid.pelko", Fault::PermissionDenied);
    LogCapture log;
    files.WriteAllText(PathOf("grid.pelko"), "new");
    files.Flush(); // tried at least twice, without waiting for the retry delay
    EXPECT_GE(faults.Counts().injectedFailures, 1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "A queued write failed: Could not write '" + PathOf("grid.pelko")));
    EXPECT_EQ(disk.ReadAllText(PathOf("grid.pelko")), "old");

    faults.Clear();
    files.Flush();
    EXPECT_EQ(disk.ReadAllText(PathOf("grid.pelko")), "new");
}

} // namespace
} // namespace engine

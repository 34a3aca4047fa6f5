// An SDK's queue file (sdk/<name>.jsonl of the data folder), as a delivery queue reads it on start.
#include "engine/log/Log.h"
#include "fuzz/FuzzTarget.h"
#include "sdk/delivery/DeliveryQueue.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "queue file: %s\n", what);
        std::abort();
    }
}

const std::string& QueueFile() {
    static const std::string file = [] {
        // Memory-backed where there is such a folder: a damaged file is rewritten with an fsync each time.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        const auto folder = base / ("demolition_fuzz_queue_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        static const std::string remove = folder.string();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(remove, ignored);
        });
        return (folder / "sdk" / "fuzz.jsonl").string();
    }();
    return file;
}

std::atomic<int> errorLines{0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    static const engine::LogSinkId listener =
        engine::Log::AddListener([](engine::LogLevel level, std::string_view) {
            if (level == engine::LogLevel::Error) {
                ++errorLines;
            }
        });
    (void)listener;
    const std::string& file = QueueFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const sdk::DeliveryQueueSettings settings{.sdkName = "fuzz", .file = file, .maxFileBytes = 48 << 10};
    std::size_t kept = 0;
    {
        sdk::DeliveryQueue queue(settings);
        kept = queue.PendingCount();
        Require(kept <= settings.maxPending, "more records kept than the queue holds");
        // A record pushed after whatever the file held is there when the queue is read again, last, and
        // reading the queue a second time finds nothing more to complain about.
        queue.Push(nlohmann::ordered_json{{"name", "pushed"}});
    }
    errorLines = 0;
    sdk::DeliveryQueue again(settings);
    const auto pending = again.Pending();
    Require(errorLines == 0, "the queue's own file is damaged when read again");
    Require(pending.size() == std::min(kept + 1, settings.maxPending), "a record was lost or made up");
    Require(!pending.empty() && pending.back().value("name", "") == "pushed",
            "the pushed record is not last");
    return 0;
}

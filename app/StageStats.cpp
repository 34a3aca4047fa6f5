/*
 * Takes snapshots of process memory and engine counts and writes them out as JSON lines, so that
 * growth from stage to stage shows up. A scene load only raises a flag; the next AfterFrame turns
 * it into the opening snapshot, which Record later writes beside a fresh one. The log listener
 * tallies errors and warnings under the mutex, and Record empties those tallies under the same
 * mutex, so a line covers only what was logged since the line before.
 */
#include "app/StageStats.h"

#include "app/bot/AutoplayBot.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/toolkit/PoolingManager.h"

#include <cxxabi.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <typeinfo>
#include <utility>

namespace app {

namespace {

// The second field counts pages, so it is scaled by the page size: 2560 pages of 4096 bytes give
// 2560 * 4 = 10240 KiB. A failed read yields -1, which reaches the JSON as it is and can't be
// mistaken for a real size.
int64_t ResidentKiB() {
    // /proc/self/statm: total and resident pages, first two fields.
    std::ifstream statm("/proc/self/statm");
    int64_t total = 0;
    int64_t resident = 0;
    if (!(statm >> total >> resident)) {
        return -1;
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string TypeName(const engine::Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    // Given no output buffer, the demangler allocates one with malloc, so the text is copied into
    // the string before the buffer is freed. On failure the pointer is null, the mangled name is
    // used and the free does nothing.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

int64_t HeapKiB() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps separately are counted in hblkhd, not in uordblks, so both are
    // added before converting to KiB.
    return static_cast<int64_t>((info.uordblks + info.hblkhd) / 1024);
}

} // namespace

StageFigures MeasureStage() {
    engine::Engine& engine = engine::Engine::Current();
    StageFigures figures;
    figures.residentKiB = ResidentKiB();
    figures.heapKiB = HeapKiB();
    figures.objects = engine.ObjectCount();
    figures.components = engine.ComponentCount();
    figures.delayedDestroys = engine.DelayedDestroyCount();
    // Without a tween module both counts stay at their default of 0.
    if (const auto* tweens = engine.GetModule<engine::TweenManager>()) {
        figures.tweens = tweens->TweenCount();
        figures.sequences = tweens->SequenceCount();
    }
    figures.routines = engine.routines().RunningCount();
    for (const engine::Component* owner : engine.routines().RunningOwners()) {
        // A missing key starts at 0, so two running routines owned by the same type end up as one
        // entry with the value 2.
        ++figures.routineOwners[owner != nullptr ? TypeName(*owner) : "engine"];
    }
    for (const game::PoolingManager* pools : engine.FindObjectsOfType<game::PoolingManager>(true)) {
        figures.pooled += pools->PooledCount();
        for (const auto& recipe : pools->GetPoolRecipes()) {
            // A null recipe, or one that has no pool, adds nothing to the queued count.
            if (const game::Pool* pool = recipe ? pools->GetPool(*recipe) : nullptr) {
                figures.pooledQueued += pool->queuedCount();
            }
        }
    }
    return figures;
}

// Append mode keeps the lines of earlier runs. If the file can't be opened, nothing is subscribed
// and both ids stay 0, which is how the destructor knows there is nothing to undo.
StageStatsRecorder::StageStatsRecorder(const std::string& path)
    : out_(path, std::ios::app), engine_(&engine::Engine::Current()) {
    if (!out_.is_open()) {
        engine::Log::Error("The stage statistics file '{}' cannot be opened", path);
        return;
    }
    sceneSubscription_ =
        engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene&) { sceneOpened_ = true; });
    // Log lines may come from any thread (the SDKs' callbacks, the HTTP worker).
    listener_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view message) {
        const std::lock_guard lock(mutex_);
        if (level == engine::LogLevel::Error) {
            ++errors_;
            // Later errors still raise the count: seven errors give a count of 7 with five lines
            // of text.
            if (errorLines_.size() < KEPT_ERRORS) {
                errorLines_.emplace_back(message);
            }
        } else if (level == engine::LogLevel::Warning) {
            ++warnings_;
        }
    });
}

StageStatsRecorder::~StageStatsRecorder() {
    if (listener_ != 0) {
        engine::Log::RemoveListener(listener_);
    }
    // A window host drops its engine context, and the subscription with it, before the session goes.
    if (sceneSubscription_ != 0 && engine::Engine::TryCurrent() == engine_) {
        engine::SceneManager::sceneLoaded().Unsubscribe(sceneSubscription_);
    }
}

void StageStatsRecorder::AfterFrame() {
    // Reading and clearing the flag in one step gives one measurement per raised flag, even if
    // several scenes loaded since the last call. Until a load has been seen, opened_ holds zeros.
    if (std::exchange(sceneOpened_, false)) {
        opened_ = MeasureStage();
    }
}

namespace {

nlohmann::ordered_json CountsOf(const StageFigures& figures) {
    return {
        {"rss_kib", figures.residentKiB},
        {"heap_kib", figures.heapKiB},
        {"objects", figures.objects},
        {"components", figures.components},
        {"delayed_destroys", figures.delayedDestroys},
        {"tweens", figures.tweens},
        {"sequences", figures.sequences},
        {"routines", figures.routines},
        {"routine_owners", figures.routineOwners},
        {"pooled", figures.pooled},
        {"pooled_queued", figures.pooledQueued},
    };
}

} // namespace

void StageStatsRecorder::Record(size_t ordinal, const StageSummary& summary) {
    if (!ok()) {
        return;
    }
    const StageFigures figures = MeasureStage();
    nlohmann::ordered_json line{
        {"stage", ordinal},
        {"build_index", summary.buildIndex},
        {"name", summary.name},
        {"stage_seconds", summary.seconds},
        {"simulated_seconds", engine::Time::timeAsDouble()},
        {"breakables", summary.destroyedBreakables},
    };
    // The closing figures join the summary's keys at the top level, while the opening ones are
    // nested under their own key because they use the same names.
    line.update(CountsOf(figures));
    line["opened"] = CountsOf(opened_);
    {
        // Copying and resetting under one lock means a message from another thread lands either in
        // this line or in the next, never in neither.
        const std::lock_guard lock(mutex_);
        line["errors"] = errors_;
        line["warnings"] = warnings_;
        line["error_lines"] = errorLines_;
        errors_ = 0;
        warnings_ = 0;
        errorLines_.clear();
    }
    out_ << line.dump() << '\n';
    out_.flush();
}

} // namespace app

/*
 * Writes scene openings and a periodic status line to the stream given in the options. Openings
 * arrive through the scene-load subscription, whereas the status line depends on AfterFrame being
 * called regularly. A null stream silences both, and turning off status lines leaves the opening
 * messages in place.
 */
#include "app/StatusReporter.h"

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/flow/GameManager.h"

#include <fmt/format.h>

namespace app {

// The callback captures this object, so the subscription must not outlive it; the engine pointer
// is kept so that the destructor can tell whether that context is still current.
StatusReporter::StatusReporter(Options options)
    : options_(std::move(options)), engine_(&engine::Engine::Current()) {
    subscription_ =
        engine::SceneManager::sceneLoaded().Subscribe([this](engine::Scene& scene) { Opened(scene); });
}

StatusReporter::~StatusReporter() {
    // The scene loads outlive this reporter in a headless run; a window host drops its engine context, and
    // the subscription with it, before the reporter goes.
    if (engine::Engine::TryCurrent() == engine_) {
        engine::SceneManager::sceneLoaded().Unsubscribe(subscription_);
    }
}

void StatusReporter::AfterFrame() {
    if (!options_.statusLines || options_.out == nullptr ||
        engine::Time::timeAsDouble() + 1e-9 < nextReport_) {
        return;
    }
    // Stepping by one instead of restarting from the current time keeps reports on whole seconds.
    // After a jump from 0.9 to 3.2 the next three calls each print a line.
    nextReport_ += 1;
    const engine::Scene& scene = engine::SceneManager::GetActiveScene();
    const char* level = !game::GameManager::instance                 ? "none"
                        : game::GameManager::instance->isLevelActive ? "running"
                                                                     : "waiting for a tap";
    *options_.out << fmt::format("[game] t={:.2f}s frame={} scene={} '{}' objects={} level={}\n",
                                 engine::Time::time(), engine::Time::frameCount(), scene.buildIndex(),
                                 scene.name(), engine_->ObjectCount(), level);
    options_.out->flush();
}

void StatusReporter::Opened(const engine::Scene& scene) {
    if (options_.out == nullptr) {
        return;
    }
    const int index = scene.buildIndex();
    // Index 0 is the entry scene, so stage files are shifted by one: with two files, index 2 reads
    // element 1, while 3 or -1 falls to the last branch.
    if (index == 0) {
        *options_.out << "[game] entry scene opened\n";
    } else if (index > 0 && index <= static_cast<int>(options_.stageFiles.size())) {
        *options_.out << fmt::format("[game] opened stage {} '{}' from {}\n", index, scene.name(),
                                     options_.stageFiles[static_cast<size_t>(index - 1)]);
    } else {
        *options_.out << fmt::format("[game] opened '{}' outside the build list\n", scene.name());
    }
    options_.out->flush();
}

} // namespace app

/*
 * Raises a test fault along one of three routes and then looks for it among the crash reporter's
 * recent reports. Fire writes a new marker into the status slot of its probe, sends that text down
 * the chosen route and ends with one Refresh; later Refresh calls keep searching until the marker
 * turns up. The marker is the only link between a fault and its report, so firing the same probe
 * again gives up the search for the earlier one.
 */
#include "app/dev/CrashReportTester.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/services/FirebaseManager.h"

#include <fmt/format.h>

#include <stdexcept>

namespace app::dev {

namespace {

/// Throws from its first Update, as a faulty component would, then removes its object.
class CrashTesterFault : public engine::Component {
public:
    explicit CrashTesterFault(std::string message) : message_(std::move(message)) {}

protected:
    void Update() override {
        // Destroy has to come first, since nothing after the throw runs and the object would
        // otherwise be left behind.
        engine::Destroy(&sceneObject());
        throw std::runtime_error(message_);
    }

private:
    std::string message_;
};

} // namespace

std::string_view CrashProbeName(CrashProbe probe) {
    switch (probe) {
    case CrashProbe::ErrorLine:
        return "error line";
    case CrashProbe::NonFatalReport:
        return "non-fatal report";
    case CrashProbe::ComponentException:
        return "exception in a component";
    case CrashProbe::Count:
        break;
    }
    return "?";
}

bool CrashReportTester::ReporterAvailable() {
    const game::FirebaseManager* manager = game::FirebaseManager::instance.Get();
    return manager != nullptr && manager->crashReporter() != nullptr;
}

void CrashReportTester::Fire(CrashProbe probe) {
    Status& status = statuses_[static_cast<size_t>(probe)];
    // A refused press leaves fired, marker and reached as the last accepted press set them, so
    // fired counts accepted presses only.
    if (!ReporterAvailable()) {
        status.refused = "no crash reporter is running (the services have not started)";
        return;
    }
    status.refused.clear();
    ++status.fired;
    status.reached = false;
    status.reportKind.clear();
    // Each press carries its own marker: the error listener lets a repeated text through once a minute.
    status.marker = fmt::format("crash-report test {} [#{}]", CrashProbeName(probe), ++serial_);
    switch (probe) {
    case CrashProbe::ErrorLine:
        engine::Log::Error("DevTools | {}", status.marker);
        break;
    case CrashProbe::NonFatalReport:
        game::FirebaseManager::RecordNonFatal(status.marker);
        break;
    case CrashProbe::ComponentException: {
        engine::SceneObject* object = engine::Engine::Current().CreateObject("Crash Tester Fault", nullptr);
        object->AddComponent<CrashTesterFault>(status.marker);
        break;
    }
    case CrashProbe::Count:
        break;
    }
    // This first look can miss the component's exception, which is thrown only once its Update
    // runs; a later Refresh finds it.
    Refresh();
}

void CrashReportTester::Refresh() {
    const game::FirebaseManager* manager = game::FirebaseManager::instance.Get();
    if (manager == nullptr || manager->crashReporter() == nullptr) {
        return;
    }
    const auto reports = manager->crashReporter()->RecentReports();
    for (Status& status : statuses_) {
        // A slot never fired has an empty marker, which find would match in any report.
        if (status.fired == 0 || status.reached) {
            continue;
        }
        for (const auto& report : reports) {
            // A substring search is needed because the log route puts a prefix before the marker.
            // The closing bracket keeps [#1] from matching [#12].
            if (report.message.find(status.marker) != std::string::npos) {
                status.reached = true;
                status.reportKind = report.kind;
                break;
            }
        }
    }
}

} // namespace app::dev

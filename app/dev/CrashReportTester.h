#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace app::dev {

/// The three ways a fault reaches the crash reporter, which the tester's buttons raise.
enum class CrashProbe : std::uint8_t {
    ErrorLine,          ///< an error line in the engine log (forwarded by the error listener)
    NonFatalReport,     ///< a non-fatal exception report handed to the reporter directly
    ComponentException, ///< an exception thrown by a component's Update (the engine logs it as an error)
    Count,
};

std::string_view CrashProbeName(CrashProbe probe);

/// Raises a fault of each kind on request and watches the crash reporter of the services manager
/// (FirebaseManager) until a report carrying that fault's marker has arrived there.
class CrashReportTester {
public:
    /// What became of the last fault of one kind.
    struct Status {
        /// Times the button was pressed.
        int fired = 0;
        /// The text the fault carries, unique per press.
        std::string marker;
        /// A report carrying the marker reached the crash reporter.
        bool reached = false;
        /// Its kind there ("log" or "exception").
        std::string reportKind;
        /// Why the fault could not be raised (no crash reporter yet), when it could not.
        std::string refused;
    };

    /// Raises the fault now (the component's exception is thrown in its Update of the next frame); needs a
    /// current engine context, outside a component callback.
    void Fire(CrashProbe probe);
    /// Looks for the markers of the faults not yet seen among the reporter's recent reports.
    void Refresh();
    const Status& status(CrashProbe probe) const { return statuses_[static_cast<size_t>(probe)]; }
    /// Whether a crash reporter is running to test.
    static bool ReporterAvailable();

private:
    std::array<Status, static_cast<size_t>(CrashProbe::Count)> statuses_;
    int serial_ = 0;
};

} // namespace app::dev

#include "app/dev/CrashReportTester.h"

#include "engine/log/LogCapture.h"
#include "game/services/FirebaseManager.h"
#include "sdk/ServicesTestSupport.h"
#include "sdk/delivery/QueuedSdk.h"

#include <gtest/gtest.h>

using namespace engine;
using app::dev::CrashProbe;
using app::dev::CrashReportTester;
using services_test::StepUntilWithin;

namespace {

/// A run with the services manager forwarding error lines to its crash reporter, which sends them to the
/// emulator; `errorsAsExceptions` is the remote switch that turns error lines into exception reports.
class CrashTester : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        sdk::NetworkStatus::SetReachable(true);
        manager = SceneObject::Create("Firebase")->AddComponent<game::FirebaseManager>();
        ASSERT_TRUE(StepUntilWithin(*host, [&] { return manager->remoteValuesFetched; }));
    }

    services_test::EmulatorFixture services{GetParam() ? R"({"errors_as_exceptions": true})"
                                                       : R"({"errors_as_exceptions": false})"};
    test::TempFolder data;
    std::unique_ptr<HeadlessHost> host =
        services_test::CurlHost({.frameTime = 1.0 / 60.0, .seed = 1, .dataFolder = data.Path()});
    game::FirebaseManager* manager = nullptr;
    CrashReportTester tester;
};

TEST_P(CrashTester, EachFaultReachesTheCrashReporterAsItsKind) {
    const std::string forwarded = GetParam() ? "exception" : "log";
    LogCapture capture; // the faults' error lines are expected
    for (const CrashProbe probe :
         {CrashProbe::ErrorLine, CrashProbe::NonFatalReport, CrashProbe::ComponentException}) {
        tester.Fire(probe);
        ASSERT_TRUE(StepUntilWithin(*host, [&] {
            tester.Refresh();
            return tester.status(probe).reached;
        })) << app::dev::CrashProbeName(probe);
        EXPECT_EQ(tester.status(probe).fired, 1);
        EXPECT_EQ(tester.status(probe).reportKind,
                  probe == CrashProbe::NonFatalReport ? "exception" : forwarded)
            << app::dev::CrashProbeName(probe);
    }
    // A second press is a new fault with a marker of its own, which the repeat filter lets through.
    const std::string first = tester.status(CrashProbe::ErrorLine).marker;
    tester.Fire(CrashProbe::ErrorLine);
    EXPECT_NE(tester.status(CrashProbe::ErrorLine).marker, first);
    EXPECT_TRUE(tester.status(CrashProbe::ErrorLine).reached);
    // Delivered: the reporter's queue drains into the emulator.
    EXPECT_TRUE(StepUntilWithin(*host, [&] { return manager->crashReporter()->QueuedCount() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(ErrorsAsExceptions, CrashTester, ::testing::Bool());

TEST(CrashTesterWithoutServices, RefusesAndSaysWhy) {
    HeadlessHost host;
    CrashReportTester tester;
    EXPECT_FALSE(CrashReportTester::ReporterAvailable());
    tester.Fire(CrashProbe::ComponentException);
    host.Step();
    EXPECT_EQ(tester.status(CrashProbe::ComponentException).fired, 0);
    EXPECT_FALSE(tester.status(CrashProbe::ComponentException).refused.empty());
}

} // namespace

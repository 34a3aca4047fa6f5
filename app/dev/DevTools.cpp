/*
 * Sets up the development tools from the run's options and steps the ones that need it after each
 * frame.
 */
#include "app/dev/DevTools.h"

#include "engine/physics/Physics.h"

namespace app::dev {

DevTools::DevTools(Options options) {
    console_.Listen();
    console_.SetOpen(options.consoleOpen);
    console_.SetTextFilter(std::move(options.consoleFilter));
    if (options.gizmos) {
        gizmos_ = GizmoToggles::All();
    }
}

void DevTools::AfterFrame() {
    joystick_.Apply();
    crashTester_.Refresh();
    engine::PhysicsWorld& world = engine::Physics::world();
    const size_t wanted = gizmos_.NeedsQueryRecording() ? QUERIES_RECORDED : 0;
    // Compared first, so SetQueryRecording runs only when the wanted capacity changes.
    if (world.queryRecordingCapacity() != wanted) {
        world.SetQueryRecording(wanted);
    }
}

} // namespace app::dev

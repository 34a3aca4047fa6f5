#pragma once

#include "engine/core/Engine.h"
#include "engine/net/HttpModule.h"
#include "engine/net/ScriptedHttpClient.h"
#include "engine/scene/Scene.h"
#include "game/services/Analytics.h"
#include "game/services/GameServicesManager.h"
#include "game/services/InternetReachabilityManager.h"
#include "sdk/services/ServicesConfig.h"

#include <memory>

namespace game::test {

/// The online services for a test that is about something else: the services at a URL nothing listens
/// on, and the engine's HTTP answered at once by a script that says 200 to every request (the remote
/// configuration an empty document, so every value keeps its default). Puts the services back to their
/// public state when it goes.
class AnsweringServices {
public:
    explicit AnsweringServices(engine::Engine& engine) {
        sdk::ServicesConfig::UseUrl("http://services.test");
        engine::Http::Install(engine,
                              std::make_unique<engine::ScriptedHttpClient>(
                                  [](const engine::HttpRequest&) { return engine::HttpResponse::Ok("{}"); }));
    }
    AnsweringServices(const AnsweringServices&) = delete;
    AnsweringServices& operator=(const AnsweringServices&) = delete;
    ~AnsweringServices() { sdk::ServicesConfig::Reset(); }
};

/// What analytics waits for in an entry scene: the services core and the network probe. Returns the
/// services core, for Analytics::gameServices.
inline GameServicesManager* AddEntryServices(engine::Scene& scene) {
    scene.Create("InternetReachabilityManager")->AddComponent<InternetReachabilityManager>();
    return scene.Create("GameServicesManager")->AddComponent<GameServicesManager>();
}

} // namespace game::test

#pragma once

#include "engine/scene/Scene.h"
#include "game/ads/AdsBuilder.h"
#include "game/scenes/GameContent.h"
#include "game/scenes/StageBuild.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

/// What the entry scene is built with.
struct EntryOptions {
    /// Development build: the services' sandbox, a fetch on every start, the debug payload keys.
    bool dev = false;
    /// The public addresses the network probe uses when the services have no URL of their own.
    std::vector<std::string> probeServers{};
    /// The provider of the game's ads.
    AdsProviderKind ads = AdsProviderKind::Mediation;
};

/// The entry scene (build index 0): first-start and save-format handling; the online services (the
/// services core, the network probe and its no-connection prompt, the remote configuration and its two
/// payload fetchers, the notification-permission requester it asks for push messaging); the ads object
/// (provider, ads manager, ad reporting); analytics, whose start waits for the services and the first good
/// probe and starts the mediation SDK; and the handler that opens the last played stage once analytics has
/// launched.
engine::SceneBuilder MakeEntrySceneBuilder(const EntryOptions& options = {});

/// The build list of the game: the entry scene, then one scene per stage file.
struct GameBuild {
    std::vector<engine::SceneBuilder> scenes;
    /// The stage files in build order (build index = position + 1).
    std::vector<std::string> stageFiles;
    /// Whether every stage file was good; broken ones are left out of the build with their faults logged.
    bool complete = true;
    /// The content the build was made from, read once for the run.
    std::shared_ptr<const GameContent> content;
    /// The economy tables every stage of the run is priced from (the content's).
    std::shared_ptr<const EconomyContent> economy;
    /// The reward popups' values of every stage of the run (the content's).
    std::shared_ptr<const PopupsContent> popups;
    /// The rewarded offers every stage of the run shows (the content's).
    std::shared_ptr<const OffersContent> offers;
};

/// A build-list entry that builds one stage with the game's installers; it keeps its own copies.
/// `offers` null: the built-in rewarded offers.
engine::SceneBuilder MakeStageSceneBuilder(StageDef stage, BreakableCatalog breakables,
                                           std::shared_ptr<const EconomyContent> economy,
                                           const StageOptions& options = {},
                                           std::shared_ptr<const PopupsContent> popups = nullptr,
                                           std::shared_ptr<const OffersContent> offers = nullptr);

/// Reads the content folder once (LoadGameContent: breakables, economy, every stage file in stages/ sorted
/// by name), logs its faults as errors, and makes the build list of its good stages.
GameBuild MakeGameBuild(const std::string& contentFolder, const StageOptions& options = {},
                        AdsProviderKind ads = AdsProviderKind::Mediation);

/// A scene outside the build list that opens one stage file, priced like `build`'s stages; refused (false,
/// faults logged) when broken.
bool MakeSingleStageScene(const std::string& stageFile, const GameBuild& build, engine::SceneBuilder& out,
                          const StageOptions& options = {});

/// The content folder: $DEMOLITION_CONTENT when set, else the content/ folder of the source tree.
std::string DefaultContentFolder();

} // namespace game

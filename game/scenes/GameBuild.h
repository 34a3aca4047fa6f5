#pragma once

#include "engine/scene/Scene.h"
#include "game/scenes/StageScene.h"

#include <string>
#include <vector>

namespace game {

/// The entry scene (build index 0): first-start and save-format handling, analytics, and the handler
/// that opens the last played stage once analytics has launched.
engine::SceneBuilder MakeEntrySceneBuilder();

/// Switches of a development build that change what a stage scene carries.
struct StageOptions {
    /// Development build: the D key knocks down the outermost breakable beside the road.
    bool dev = false;
    /// Seconds between automatic knock-downs (development); 0 for none.
    float autoDemolishInterval = 0;
};

/// The managers every stage scene carries, in install order.
std::vector<StageManagerInstaller> StageManagers(const StageOptions& options = {});

/// The build list of the game: the entry scene, then one scene per stage file.
struct GameBuild {
    std::vector<engine::SceneBuilder> scenes;
    /// The stage files in build order (build index = position + 1).
    std::vector<std::string> stageFiles;
    /// Whether every stage file was good; broken ones are left out of the build with their faults logged.
    bool complete = true;
};

/// Reads every stage file in `stagesFolder` (sorted by name) with its breakables file.
GameBuild MakeGameBuild(const std::string& stagesFolder, const StageOptions& options = {});

/// A scene outside the build list that opens one stage file; refused (false, faults logged) when broken.
bool MakeSingleStageScene(const std::string& stageFile, engine::SceneBuilder& out,
                          const StageOptions& options = {});

/// The content folder: $DEMOLITION_CONTENT when set, else the content/ folder of the source tree.
std::string DefaultContentFolder();

} // namespace game

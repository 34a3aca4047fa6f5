#pragma once

#include "game/grid/BreakableKindDef.h"
#include "game/popups/PopupsContent.h"
#include "game/rewarded/OffersContent.h"
#include "game/scenes/StageDef.h"
#include "game/scenes/StageLoader.h"
#include "game/upgrades/EconomyContent.h"
#include "sdk/ads/MediationConfig.h"

#include <string>
#include <vector>

namespace engine {
class FileSystem;
}

namespace game {

// The game's content is read once per run, from one folder, into one record that is passed down to
// whatever builds the stages: no installer reads a content file of its own, and `--content DIR` is the
// only folder anything is read from.

/// One good stage file of the content folder.
struct StageContent {
    /// The stage file's path.
    std::string file{};
    StageDef stage{};
};

/// A content folder as read: its breakables, its economy and its good stages, with every fault found.
struct GameContent {
    /// The folder everything was read from.
    std::string folder{};
    /// <folder>/breakables.json; usable only when the faults name no fault of that file (then every stage
    /// is left out, as its legend cannot be judged).
    BreakableCatalog breakables{};
    /// <folder>/economy.json; always usable: whatever it could not give is built in. Its faults name that
    /// file and are also listed in faults.
    EconomyContent economy{};
    /// <folder>/offers.json: the rewarded offers' designer values; always usable, as the economy (a missing
    /// file gives the built-in values without a fault, a broken value its built-in one with a fault).
    OffersContent offers{};
    /// <folder>/ads.json: how the mediation stand-in behaves; always usable, as the economy (a missing
    /// file, a broken one or a value that makes no sense gives the built-in values, its faults listed).
    sdk::ads::MediationConfig ads{};
    /// <folder>/popups.json: the reward popups' and the progress bar's values; always usable, as the
    /// economy (a missing file gives the built-in values; each bad value keeps its default, its fault
    /// listed).
    PopupsContent popups{};
    /// The good files of <folder>/stages, sorted by file name (the build order of the stage scenes).
    std::vector<StageContent> stages{};
    /// Every fault found, in reading order: breakables.json, economy.json, then each stage file's (a broken
    /// stage file's faults are why it is left out).
    std::vector<ContentFault> faults{};
    /// Whether there is at least one stage and every stage file was good. Economy faults do not count:
    /// play goes on with the built-in values.
    bool complete = true;
};

// --- Reading ---

/// The breakables file of a content folder: <folder>/breakables.json.
std::string BreakablesPathIn(const std::string& folder);
/// The economy file of a content folder: <folder>/economy.json.
std::string EconomyPathIn(const std::string& folder);
/// The network probe's public addresses of a content folder: <folder>/probe_servers.json.
std::string ProbeServersPathIn(const std::string& folder);
/// The remote configuration the embedded services serve: <folder>/remote_config.json.
std::string RemoteConfigPathIn(const std::string& folder);
/// The rewarded offers' designer values of a content folder: <folder>/offers.json.
std::string OffersPathIn(const std::string& folder);
/// The mediation stand-in's behaviour of a content folder: <folder>/ads.json.
std::string AdsPathIn(const std::string& folder);
/// The reward popups' values of a content folder: <folder>/popups.json.
std::string PopupsPathIn(const std::string& folder);
/// The stage files' folder of a content folder: <folder>/stages.
std::string StagesFolderIn(const std::string& folder);

/// Reads the content folder through `files`: breakables.json once, economy.json once, offers.json once,
/// ads.json once, and
/// every stages/*.json in name order, each checked against those breakables; never throws.
GameContent LoadGameContent(const std::string& folder, engine::FileSystem& files);
/// As LoadGameContent(folder, files) on the real file system.
GameContent LoadGameContent(const std::string& folder);

/// A stage file outside the record's stage list (`--stage FILE`), read and checked as LoadStage does:
/// against the breakables file above its folder (BreakableCatalogPathFor), which is not read again when it
/// is the record's own (its faults are then repeated in the result, as LoadStage would report them).
StageLoadResult LoadExtraStage(const GameContent& content, const std::string& path,
                               engine::FileSystem& files);
/// As LoadExtraStage(content, path, files) on the real file system.
StageLoadResult LoadExtraStage(const GameContent& content, const std::string& path);

} // namespace game

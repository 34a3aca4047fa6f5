/*
 * Turns one content folder into a GameContent record and opens single stage files against it.
 * Breakables are read first because every stage is checked against them; economy, offers, ads and
 * popups follow, then the stages in listing order. Problems are gathered as faults in the record
 * while reading goes on, and broken stages are dropped from it. LoadExtraStage later rebuilds the
 * catalog and its faults from the record, so a stage beside the same breakables file needs no
 * second read of it.
 */
#include "game/scenes/GameContent.h"

#include "engine/files/DataFolder.h"
#include "engine/files/FileSystem.h"
#include "engine/files/RealFileSystem.h"
#include "game/toolkit/ContentFile.h"

#include <filesystem>

namespace game {

namespace {

/// Whether two paths name the same file as written (no file system look-up: "a/./b" is "a/b").
bool SamePath(const std::string& a, const std::string& b) {
    // A relative and an absolute spelling of one file compare as different here. LoadExtraStage
    // then takes its other branch and lets LoadStage find the breakables itself.
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

/// The record's breakables as LoadBreakableCatalog gave them: the catalog with the faults of its file.
BreakableCatalogLoadResult RecordCatalog(const GameContent& content) {
    BreakableCatalogLoadResult catalog{.catalog = content.breakables};
    const std::string path = BreakablesPathIn(content.folder);
    // The record's list mixes the faults of all files, so those of the breakables are picked out
    // by path; economy or stage faults must not count against the catalog.
    for (const ContentFault& fault : content.faults) {
        if (SamePath(fault.file, path)) {
            catalog.faults.push_back(fault);
        }
    }
    return catalog;
}

void AddFaults(std::vector<ContentFault>& into, const std::vector<ContentFault>& faults) {
    into.insert(into.end(), faults.begin(), faults.end());
}

} // namespace

// --- Reading ---

std::string BreakablesPathIn(const std::string& folder) {
    // The load and the later fault filtering both build the path here, which is what lets the
    // recorded faults be matched to this file.
    return engine::JoinPath(folder, "breakables.json");
}

std::string EconomyPathIn(const std::string& folder) {
    return engine::JoinPath(folder, "economy.json");
}

std::string ProbeServersPathIn(const std::string& folder) {
    // LoadGameContent does not read this file; MakeGameBuild hands the path to the network probe's
    // own loader.
    return engine::JoinPath(folder, "probe_servers.json");
}

std::string RemoteConfigPathIn(const std::string& folder) {
    return engine::JoinPath(folder, "remote_config.json");
}

std::string OffersPathIn(const std::string& folder) {
    return engine::JoinPath(folder, "offers.json");
}

std::string AdsPathIn(const std::string& folder) {
    return engine::JoinPath(folder, "ads.json");
}

std::string PopupsPathIn(const std::string& folder) {
    return engine::JoinPath(folder, "popups.json");
}

std::string StagesFolderIn(const std::string& folder) {
    return engine::JoinPath(folder, "stages");
}

GameContent LoadGameContent(const std::string& folder, engine::FileSystem& files) {
    GameContent content;
    content.folder = folder;

    const std::string breakablesPath = BreakablesPathIn(folder);
    BreakableCatalogLoadResult catalog = LoadBreakableCatalog(breakablesPath, files);
    // Copied, not moved: the stage loop below still needs the catalog together with its faults.
    content.faults = catalog.faults;

    content.economy = LoadEconomyContent(EconomyPathIn(folder), files);
    AddFaults(content.faults, content.economy.faults);

    // The optional files: absent, the built-in values; broken, the built-in values for what they could not
    // give, each fault named.
    content.offers = LoadOffersContent(OffersPathIn(folder), files);
    AddFaults(content.faults, content.offers.faults);

    sdk::ads::MediationConfigLoadResult ads =
        ReadContentFile(AdsPathIn(folder), files, ContentPresence::Optional,
                        sdk::ads::MediationConfigLoadResult{.config = sdk::ads::BuiltInMediationConfig()},
                        [](std::string_view text, const std::string& path) {
                            sdk::ads::MediationConfigLoadResult read =
                                sdk::ads::ParseMediationConfig(text, path);
                            NoteBuiltInValuesUsed(read.faults);
                            return read;
                        });
    content.ads = std::move(ads.config);
    AddFaults(content.faults, ads.faults);

    content.popups = LoadPopupsContent(PopupsPathIn(folder), files);
    AddFaults(content.faults, content.popups.faults);

    const std::string stagesFolder = StagesFolderIn(folder);
    std::vector<std::string> stageFiles;
    // A folder that cannot be listed leaves stageFiles empty, so it yields two faults: the file
    // error here and the missing stage files below.
    try {
        stageFiles = files.List(stagesFolder, "*.json");
    } catch (const engine::FileError& error) {
        content.faults.push_back({stagesFolder, "", error.what()});
    }
    if (stageFiles.empty()) {
        content.faults.push_back({stagesFolder, "", "no stage files (*.json)"});
        content.complete = false;
    }
    for (const std::string& file : stageFiles) {
        StageLoadResult loaded = LoadStage(file, catalog, files);
        // A stage with no fault of its own still gets one when the breakables are broken, since
        // its legend was checked against an unreliable catalog.
        if (loaded.faults.empty() && !catalog.ok()) {
            loaded.faults.push_back(UncheckedLegendFault(file, breakablesPath));
        }
        if (!loaded.ok()) {
            content.faults.insert(content.faults.end(), loaded.faults.begin(), loaded.faults.end());
            content.complete = false;
            // Reading goes on after a broken stage: with three files and the second broken, two
            // stages are kept, the second's faults are listed and complete is false.
            continue;
        }
        content.stages.push_back({.file = file, .stage = std::move(loaded.stage)});
    }
    // Moved only after the loop, because each LoadStage call above checks against this catalog.
    content.breakables = std::move(catalog.catalog);
    return content;
}

GameContent LoadGameContent(const std::string& folder) {
    engine::RealFileSystem files;
    return LoadGameContent(folder, files);
}

StageLoadResult LoadExtraStage(const GameContent& content, const std::string& path,
                               engine::FileSystem& files) {
    const std::string catalogPath = BreakableCatalogPathFor(path);
    if (!SamePath(catalogPath, BreakablesPathIn(content.folder))) {
        return LoadStage(path, files);
    }
    const BreakableCatalogLoadResult catalog = RecordCatalog(content);
    StageLoadResult result = LoadStage(path, catalog, files);
    // Put in front so that the breakables' faults come before the stage's own, the reading order
    // used in the record. They report a broken catalog by themselves, so no UncheckedLegendFault
    // is added here.
    result.faults.insert(result.faults.begin(), catalog.faults.begin(), catalog.faults.end());
    return result;
}

StageLoadResult LoadExtraStage(const GameContent& content, const std::string& path) {
    engine::RealFileSystem files;
    return LoadExtraStage(content, path, files);
}

} // namespace game

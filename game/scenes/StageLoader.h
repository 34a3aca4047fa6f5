#pragma once

#include "game/grid/BreakableKindDef.h"
#include "game/scenes/StageDef.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FileSystem;
}

namespace game {

// Content files are checked completely: every fault is reported with its file, its place and what was
// expected, and a broken file never throws or crashes. See content/README.md for the formats.

/// content/breakables.json as read, with its faults (the catalog is usable only when there are none).
struct BreakableCatalogLoadResult {
    BreakableCatalog catalog{};
    std::vector<ContentFault> faults{};

    bool ok() const { return faults.empty(); }
};

/// A stage file as read, with its faults and those of the breakables file it was checked against (the
/// stage is usable only when there are none).
struct StageLoadResult {
    StageDef stage{};
    BreakableCatalog breakables{};
    std::vector<ContentFault> faults{};

    bool ok() const { return faults.empty(); }
};

// --- Limits of a stage ---

/// The road's first loop runs round the inside of the centre square and must be longer than 10 cells.
inline constexpr int32_t MIN_CENTRE_SIDE = 4;
/// Keeps a map readable and a stage loadable in a frame.
inline constexpr int32_t MAX_GRID_SIDE = 99;
/// Map cells reported one by one before the rest are only counted.
inline constexpr size_t MAX_MAP_FAULTS = 20;

// --- Text ---

/// Reads and checks the text of a breakables file; `file` names it in the faults.
BreakableCatalogLoadResult ParseBreakableCatalog(std::string_view text, const std::string& file);
/// Reads and checks the text of a stage file against `breakables` (null: legend kinds are not checked).
StageLoadResult ParseStage(std::string_view text, const std::string& file,
                           const BreakableCatalog* breakables);

// --- Definitions ---

/// The faults of a breakables catalog built in code or read from a file.
std::vector<ContentFault> ValidateBreakableCatalog(const BreakableCatalog& catalog, const std::string& file);
/// The faults of a stage definition: its geometry, its map against its legend, its legend against
/// `breakables` (null: kinds not checked) and its theme, and its layer table.
std::vector<ContentFault> ValidateStage(const StageDef& stage, const BreakableCatalog* breakables,
                                        const std::string& file);

// --- Files ---

/// The breakables file that belongs to a stage file: breakables.json in the folder above the stage's.
std::string BreakableCatalogPathFor(const std::string& stagePath);
/// Reads and checks a breakables file through `files`; a file that cannot be read is a fault.
BreakableCatalogLoadResult LoadBreakableCatalog(const std::string& path, engine::FileSystem& files);
/// As LoadBreakableCatalog(path, files) on the real file system.
BreakableCatalogLoadResult LoadBreakableCatalog(const std::string& path);
/// Reads and checks a stage file through `files` against a breakables file already read: the result holds
/// its catalog and the stage file's own faults (a faulty catalog leaves the legend's kinds unchecked, see
/// UncheckedLegendFault).
StageLoadResult LoadStage(const std::string& path, const BreakableCatalogLoadResult& catalog,
                          engine::FileSystem& files);
/// Reads and checks a stage file and its breakables file (BreakableCatalogPathFor) through `files`; the
/// breakables file's faults come first.
StageLoadResult LoadStage(const std::string& path, engine::FileSystem& files);
/// As LoadStage(path, files) on the real file system.
StageLoadResult LoadStage(const std::string& path);
/// The fault that says a stage's legend was not checked because its breakables file has faults.
ContentFault UncheckedLegendFault(const std::string& stagePath, const std::string& catalogPath);
/// The stage files ("*.json") directly in `folder`, sorted by name; empty for a missing folder.
std::vector<std::string> ListStageFiles(const std::string& folder);
/// Loads every stage file and prints "OK <file>" for each good one and one line per fault otherwise (the
/// faults of a shared breakables file once); true when every file is good.
bool ValidateStageFiles(const std::vector<std::string>& paths, std::ostream& out);

} // namespace game

// A stage file, checked against the shipped breakables as the game loads content/stages.
#include "engine/log/Log.h"
#include "fuzz/FuzzTarget.h"
#include "game/scenes/StageLoader.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

game::BreakableCatalog ShippedCatalog() {
    std::ifstream in(std::string(DEMOLITION_SOURCE_DIR) + "/content/breakables.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return game::ParseBreakableCatalog(text.str(), "breakables.json").catalog;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    static const game::BreakableCatalog catalog = ShippedCatalog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const game::StageLoadResult result = game::ParseStage(text, "stage.json", &catalog);
    (void)game::ParseStage(text, "stage.json", nullptr);
    if (result.ok()) {
        // A stage that passes the checks must describe a grid the game can lay out.
        (void)result.stage.Bounds();
        for (int32_t row = 0; row < result.stage.gridSide; ++row) {
            (void)result.stage.CharAt(result.stage.CellAt(row, row));
        }
    }
    return 0;
}

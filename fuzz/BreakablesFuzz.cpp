// content/breakables.json.
#include "engine/log/Log.h"
#include "fuzz/FuzzTarget.h"
#include "game/scenes/StageLoader.h"

// The view passes the bytes with their length, as they have no terminating zero, and the parsed
// catalog is validated however damaged the input was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const game::BreakableCatalogLoadResult result = game::ParseBreakableCatalog(text, "breakables.json");
    (void)game::ValidateBreakableCatalog(result.catalog, "breakables.json");
    return 0;
}

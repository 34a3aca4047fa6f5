// content/economy.json.
#include "engine/log/Log.h"
#include "fuzz/FuzzTarget.h"
#include "game/upgrades/EconomyContent.h"

// The parsed result is dropped, so what counts is that the parse returns normally, with no
// escaping exception, whatever the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)game::ParseEconomyContent(text, "economy.json");
    return 0;
}

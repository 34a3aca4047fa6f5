// The remote configuration document (content/remote_config.json as the services serve it): parsed as the
// client parses a fetch, taken in as values, and every value read in each of its forms.
#include "engine/log/Log.h"
#include "engine/serialize/JsonText.h"
#include "fuzz/FuzzTarget.h"
#include "sdk/remoteconfig/RemoteConfig.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::ordered_json document;
    try {
        document = engine::ParseJsonText(text);
    } catch (const std::exception&) {
        return 0; // the client's fetch fails with the message
    }
    if (!document.is_object()) {
        return 0;
    }
    sdk::RemoteConfig config;
    config.SetDefaultsAsync(document);
    for (const auto& [key, value] : document.items()) {
        const sdk::RemoteConfigValue read = config.GetValue(key);
        (void)read.DoubleValue();
        (void)read.LongValue();
        (void)read.BooleanValue();
    }
    return 0;
}

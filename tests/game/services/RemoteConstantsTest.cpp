#include "game/services/RemoteConstants.h"

#include "engine/serialize/JsonText.h"
#include "game/scenes/GameBuild.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string_view>

namespace {

// The served values are the designers' tuning and may differ from the built-in defaults (which play until
// the first fetch), but every key is served, in the defaults' order, with the default's type.
TEST(RemoteConstants, TheShippedRemoteConfigurationHoldsEveryKeyInOrderWithItsDefaultsType) {
    std::ifstream in(game::DefaultContentFolder() + "/remote_config.json");
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::ordered_json shipped = engine::ParseJsonText(text.str());
    const nlohmann::ordered_json defaults = game::RemoteConstants::DefaultsAsJson();
    ASSERT_EQ(shipped.size(), defaults.size());
    auto served = shipped.begin();
    for (auto held = defaults.begin(); held != defaults.end(); ++held, ++served) {
        EXPECT_EQ(served.key(), held.key());
        EXPECT_EQ(served->type_name(), std::string_view(held->type_name())) << held.key();
    }
    EXPECT_EQ(game::RemoteConstants::defaultValues().size(), 15u);
    EXPECT_EQ(game::RemoteConstants::defaultValues().front().first, "interstitial_delay");
    EXPECT_EQ(std::get<bool>(*game::RemoteConstants::DefaultOf("errors_as_exceptions")), false);
    EXPECT_EQ(game::RemoteConstants::DefaultOf("no_such_key"), nullptr);
}

} // namespace

#include "game/services/RemoteConstants.h"

#include "engine/serialize/JsonText.h"
#include "game/scenes/GameBuild.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(RemoteConstants, TheShippedRemoteConfigurationHoldsEveryKeyAtItsDefaultInOrder) {
    std::ifstream in(game::DefaultContentFolder() + "/remote_config.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(engine::ParseJsonText(text.str()), game::RemoteConstants::DefaultsAsJson());
    EXPECT_EQ(game::RemoteConstants::defaultValues().size(), 15u);
    EXPECT_EQ(game::RemoteConstants::defaultValues().front().first, "interstitial_delay");
    EXPECT_EQ(std::get<bool>(*game::RemoteConstants::DefaultOf("errors_as_exceptions")), false);
    EXPECT_EQ(game::RemoteConstants::DefaultOf("no_such_key"), nullptr);
}

} // namespace

/*
 * Checks how a table of debris kinds answers requests for meshes. Each test fills the public list
 * by hand under a headless host and reads it back by kind, with a log capture showing what was
 * reported. The lookup table comes from that list on the first request, so the list has to be
 * complete by then.
 */
#include "game/collect/CollectableMeshDatabase.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

using namespace engine;
using game::CollectableMeshDatabase;
using game::CollectableMeshType;

namespace {

TEST(CollectableMeshDatabase, GivesEachKindItsMeshesAndAnErrorWithNothingForAMissingKind) {
    HeadlessHost host;
    const auto a = MeshBuilder::Box({1, 1, 1});
    const auto b = MeshBuilder::Box({2, 1, 1});
    const auto c = MeshBuilder::Box({3, 1, 1});
    CollectableMeshDatabase database;
    database.data = {{CollectableMeshType::TreeGreen, {a, b}},
                     {CollectableMeshType::TreeGreen, {c}},
                     {CollectableMeshType::Set5_Rock, {c}}};

    // Opened before the first request, because that request builds the table and reports the
    // duplicate kind.
    LogCapture log;
    EXPECT_EQ(database.GetCollectableMeshes(CollectableMeshType::TreeGreen),
              (std::vector<std::shared_ptr<Mesh>>{a, b}))
        << "a kind listed twice keeps its first entry";
    EXPECT_EQ(database.GetCollectableMeshes(CollectableMeshType::Set5_Rock).size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "TreeGreen is listed twice"));

    EXPECT_TRUE(database.GetCollectableMeshes(CollectableMeshType::BuildingBlue).empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no meshes for debris kind BuildingBlue"));
}

TEST(CollectableMeshDatabase, BuildsItsTableOnTheFirstRequest) {
    HeadlessHost host;
    CollectableMeshDatabase database;
    database.data = {{CollectableMeshType::StoneGray, {MeshBuilder::Box({1, 1, 1})}}};
    ASSERT_EQ(database.GetCollectableMeshes(CollectableMeshType::StoneGray).size(), 1u);

    // The table already exists here, so the late entry stays unseen: StoneBrown yields an empty
    // list and one error, although the list now holds it.
    database.data.push_back({CollectableMeshType::StoneBrown, {MeshBuilder::Box({1, 1, 1})}});
    LogCapture log;
    EXPECT_TRUE(database.GetCollectableMeshes(CollectableMeshType::StoneBrown).empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

} // namespace

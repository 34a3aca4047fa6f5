/*
 * Checks how the manager finds the controller for a resource type among the children of its own
 * object, and what it answers when there is none. Each test builds a small object tree under a
 * headless host, adds the manager either after or before the controllers, and then asks for them
 * by type.
 */
#include "game/economy/ResourceManager.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/SceneObject.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

using namespace engine;
using game::ResourceController;
using game::ResourceManager;
using game::ResourceType;

namespace {

TEST(ResourceManager, FindsChildControllersByTypeInactiveOnesIncludedAndTheLaterDuplicateWins) {
    HeadlessHost host;
    SceneObject* root = SceneObject::Create("Resources");
    auto* gold =
        SceneObject::Create("Gold", &root->transform())->AddComponent<ResourceController>(ResourceType::Gold);
    SceneObject* ticketObject = SceneObject::Create("Ticket", &root->transform());
    auto* ticket = ticketObject->AddComponent<ResourceController>(ResourceType::Ticket);
    // Switched off before the manager is added, so finding the ticket controller below proves that
    // the search takes in inactive children.
    ticketObject->SetActive(false);
    auto* laterGold = SceneObject::Create("Gold2", &root->transform())
                          ->AddComponent<ResourceController>(ResourceType::Gold);
    root->AddComponent<ResourceManager>();

    EXPECT_NE(gold, laterGold);
    EXPECT_EQ(ResourceManager::instance->GetResource(ResourceType::Gold), laterGold);
    EXPECT_EQ(ResourceManager::instance->GetResource(ResourceType::Ticket), ticket);

    LogCapture log;
    // A type without a controller gives null plus an error that names the type, so callers have to
    // cope with null.
    EXPECT_EQ(ResourceManager::instance->GetResource(ResourceType::Diamond), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ResourceManager | no controller for resource Diamond"));
}

TEST(ResourceManager, PicksUpAControllerAddedAfterItWoke) {
    HeadlessHost host;
    SceneObject* root = SceneObject::Create("Resources");
    auto* manager = root->AddComponent<ResourceManager>();
    // The reverse order of the test above: the manager already exists when its child appears.
    auto* money = SceneObject::Create("Money", &root->transform())
                      ->AddComponent<ResourceController>(ResourceType::Money);
    EXPECT_EQ(manager->GetResource(ResourceType::Money), money);
}

} // namespace

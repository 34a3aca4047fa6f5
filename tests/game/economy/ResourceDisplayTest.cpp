/*
 * Checks that the coin and ticket labels show the totals of their own currencies. A display finds
 * its controller through the resource registry and then follows its changes, so the tests vary the
 * order in which display and registry come up. In the first the displays are built before the
 * registry, in the second a display is enabled after the total has already changed. Once
 * connected, a label is up to date as soon as the change returns, with no frame in between.
 */
#include "game/economy/ResourceDisplay.h"
#include "engine/backend/HeadlessHost.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/economy/CoinDisplay.h"
#include "game/economy/ResourceManager.h"
#include "game/economy/TicketDisplay.h"

#include <gtest/gtest.h>

using namespace engine;
using game::CoinDisplay;
using game::ResourceController;
using game::ResourceManager;
using game::ResourceType;
using game::TicketDisplay;

namespace {

Text* Label(const char* name) {
    return SceneObject::Create(name)->AddComponent<Text>();
}

TEST(ResourceDisplay, CoinAndTicketDisplaysFollowTheirOwnTotalsEvenWhenBuiltBeforeTheRegistry) {
    HeadlessHost host;
    Text* coins = nullptr;
    Text* tickets = nullptr;
    ResourceController* gold = nullptr;
    ResourceController* ticket = nullptr;
    // One build, the displays first: they wake before the registry does.
    Instantiate(Template{
        "Hud", [&](SceneObject& root) {
            coins = Label("Coins");
            tickets = Label("Tickets");
            SceneObject::Create("CoinDisplay", &root.transform())->AddComponent<CoinDisplay>(coins);
            SceneObject::Create("TicketDisplay", &root.transform())->AddComponent<TicketDisplay>(tickets);
            SceneObject* registry = SceneObject::Create("Resources", &root.transform());
            gold = SceneObject::Create("Gold", &registry->transform())
                       ->AddComponent<ResourceController>(ResourceType::Gold);
            ticket = SceneObject::Create("Ticket", &registry->transform())
                         ->AddComponent<ResourceController>(ResourceType::Ticket);
            // Added once both controllers hang below this object, and last in the build, so the
            // displays above already exist when the registry appears.
            registry->AddComponent<ResourceManager>();
        }});
    // Gives the displays a frame to connect to the registry that came after them.
    host.Step();
    EXPECT_EQ(coins->text(), "0");
    EXPECT_EQ(tickets->text(), "0");

    gold->AddResource(1234567);
    EXPECT_EQ(coins->text(), "1234567") << "plain digits, at once";
    EXPECT_EQ(tickets->text(), "0");
    gold->TrySpendResource(67);
    // The persistent part counts towards the shown total too, and the change reaches the ticket
    // label alone.
    ticket->AddPersistentResource(2);
    EXPECT_EQ(coins->text(), "1234500");
    EXPECT_EQ(tickets->text(), "2");
}

TEST(ResourceDisplay, ADisplayEnabledLaterShowsTheCurrentTotalAndFollowsIt) {
    HeadlessHost host;
    SceneObject* registry = SceneObject::Create("Resources");
    auto* gold = SceneObject::Create("Gold", &registry->transform())
                     ->AddComponent<ResourceController>(ResourceType::Gold);
    registry->AddComponent<ResourceManager>();
    gold->AddResource(40);

    SceneObject* displayObject = SceneObject::Create("CoinDisplay");
    // Inactive before the component is added, so the display is not enabled until later and misses
    // the change from 40 to 42. It has to read the total when it is enabled, not wait for the next
    // event.
    displayObject->SetActive(false);
    auto* display = displayObject->AddComponent<CoinDisplay>(Label("Coins"));
    gold->AddResource(2);
    displayObject->SetActive(true);
    EXPECT_EQ(display->source(), gold);
    EXPECT_EQ(display->coinText->text(), "42");
    gold->ModifyResource(-2);
    EXPECT_EQ(display->coinText->text(), "40");
}

} // namespace

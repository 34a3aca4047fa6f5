#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/ResourceData.h"
#include "game/economy/ResourceType.h"

#include <cstdint>
#include <string>

namespace game {

/// Holds the player's count of one currency: changes it, shows it in the HUD counter, keeps it in its
/// save file (at most one write per SAVE_INTERVAL) and raises an event on every change. The transient
/// part is cleared when the level is about to change.
class ResourceController : public engine::Component {
public:
    /// Earliest gap, in game seconds, between two throttled writes.
    static constexpr float SAVE_INTERVAL = 0.2f;

    /// Length of the counter text's blend from the flash colour back to white.
    static constexpr float FLASH_SECONDS = 0.5f;
    /// Scale the HUD icon shrinks to when the counter flashes.
    static constexpr float FLASH_ICON_SCALE = 0.55f;

    /// A controller of resourceType; countText (optional) is the HUD counter it keeps up to date and
    /// icon (optional) the HUD icon that pulses with it.
    explicit ResourceController(ResourceType resourceType, engine::Text* countText = nullptr,
                                engine::RectTransform* icon = nullptr);

    /// Raised at once on every change of the count (also a refused spend through ModifyResource).
    engine::Event<ResourceController*> ResourceChangedEvent;
    /// Raised after each throttled write.
    engine::Event<ResourceController*> ResourceChangedDelayedEvent;

    /// The currency this controller holds.
    ResourceType resourceType() const { return resourceType_; }
    /// "n_" + the type's name + "_resc".
    const std::string& saveName() const { return saveName_; }
    /// The counts as they are now.
    const ResourceData& data() const { return data_; }

    /// The total count.
    int32_t GetResource() const;
    /// Adds a gain to the transient part, or takes a payment when the total covers it; any amount but 0
    /// refreshes the counter, marks a save and raises ResourceChangedEvent.
    void ModifyResource(int32_t amount);
    /// ModifyResource(amount), then the counter flash: green for a gain, red otherwise.
    void AddResource(int32_t amount);
    /// Adds amount to the persistent part, refreshes the counter, marks a save, raises the change event.
    void AddPersistentResource(int32_t amount);
    /// False with nothing changed or shown when the total is below amount; otherwise pays amount, flashes
    /// the counter red and returns true.
    bool TrySpendResource(int32_t amount);
    /// Marks the record for the next throttled write.
    void SaveCurrency();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void OnLevelAboutToChange();
    void RefreshCounterText();
    void FlashCounter(const engine::Color& flashColor);

    ResourceType resourceType_;
    engine::Ref<engine::Text> resourceCountText_;
    engine::Ref<engine::RectTransform> resourceIcon_;
    bool needsSave_ = false;
    float lastSaveTimestamp_ = 0;
    bool subscribedToLevelChange_ = false;
    std::string saveName_;
    ResourceData data_{};
};

} // namespace game

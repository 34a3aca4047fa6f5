#pragma once

#include "engine/serialize/JsonFault.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FileSystem;
}

namespace game {

/// One buff offer of the column as the designer sets it.
struct BuffOfferDef {
    /// Seconds the buff runs; a value > 0 is replaced by the remote "rw_buff_duration", one <= 0 makes a
    /// one-shot reward.
    float buffDuration = 120;
    /// Suffix of the offer's ad placement ("buff_button_" + this).
    std::string adPlacement{};
};

/// content/offers.json as read: the buff column, the bonus upgrade offers, with the faults found. Always
/// usable: a value the file could not give keeps its built-in one, a number out of its range is held at
/// the nearest bound.
struct OffersContent {
    /// Bounds of the values (beyond them a value is held at the bound, with a fault).
    static constexpr int32_t MAX_VISIBLE_BUFFS = 5;
    static constexpr float MAX_SECONDS = 86400;
    static constexpr float MAX_ELEMENT_HEIGHT = 400;
    static constexpr int32_t MAX_BONUS_COUNT = 20;

    /// Most buff offers on screen at once (0 to 5; 0 shows none).
    int32_t maxVisibleBuffs = 2;
    /// Seconds before each of the first offers.
    float initialAppearDelay = 20;
    /// Height of a row of the column, reference pixels.
    float elementHeight = 112;
    BuffOfferDef speed{.buffDuration = 120, .adPlacement = "speed"};
    BuffOfferDef damage{.buffDuration = 120, .adPlacement = "damage"};
    BuffOfferDef income{.buffDuration = 120, .adPlacement = "income"};
    BuffOfferDef capacity{.buffDuration = 120, .adPlacement = "capacity"};
    BuffOfferDef carPart{.buffDuration = 0, .adPlacement = "car_part"};
    /// The bonus upgrade offers: how long one stays, free levels per claim, the placement suffix.
    float bonusActiveDuration = 12;
    int32_t bonusCount = 3;
    std::string bonusAdPlacement = "bonus";

    /// Each with its file and place; empty when the file gave everything.
    std::vector<engine::JsonFault> faults{};

    bool ok() const { return faults.empty(); }
};

/// The built-in values, the same as the shipped file.
OffersContent BuiltInOffersContent();
/// Reads and checks the text of an offers file; `file` names it in the faults.
OffersContent ParseOffersContent(std::string_view text, const std::string& file);
/// Reads and checks an offers file through `files`: a missing file gives the built-in values without a
/// fault, one that cannot be read the built-in values with a fault.
OffersContent LoadOffersContent(const std::string& path, engine::FileSystem& files);

} // namespace game

#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace game {

/// Gives a scene object a stable identifier for save names. The identifier is authored with the scene
/// (content data or a tool calling GenerateRandomIdentifier) and only read while the game runs.
class PersistentIdentifier : public engine::Component {
public:
    /// What GetIdentifier puts in front of the identifier.
    enum class PrependType : std::int32_t {
        None = 0,
        CumulativeStageCount = 1,
        SceneName = 2,
        Custom = 3,
    };

    /// The designer-set values and the identifier stored with the scene.
    struct Def {
        bool lockIdentifier = false;
        PrependType prependType = PrependType::None;
        std::string identifier{};
        std::string customPrefix{};
    };

    static constexpr std::int32_t idLength = 10;
    static constexpr std::string_view validIdentifierChars = "abcdefghijklmnopqrstuvwxyz";
    /// The stored-settings integer read by PrependType::CumulativeStageCount.
    static constexpr std::string_view CUMULATIVE_STAGES_KEY = "n_cumulativeStages";

    PersistentIdentifier() = default;
    explicit PersistentIdentifier(Def def) : def_(std::move(def)) {}

    /// Returns the identifier with the prefix its prepend type asks for: none; the stored
    /// "n_cumulativeStages" (default 0) and "_"; the active scene's name and "_"; or the custom prefix
    /// and "_".
    std::string GetIdentifier() const;
    /// Returns whether the identifier may no longer be regenerated.
    bool IsIdentifierLocked() const { return def_.lockIdentifier; }
    /// Authoring step: unless locked, replaces the identifier by idLength characters drawn uniformly
    /// from validIdentifierChars (from the engine's random source) that no PersistentIdentifier of the
    /// loaded scenes, inactive ones and this one included, holds. The running game never calls it, since a
    /// regenerated identifier would orphan the saves named after the old one.
    void GenerateRandomIdentifier();

    /// The bare identifier, without prefix.
    const std::string& identifier() const { return def_.identifier; }
    PrependType prependType() const { return def_.prependType; }
    const std::string& customPrefix() const { return def_.customPrefix; }
    /// Sets what GetIdentifier puts in front of the identifier.
    void SetPrependType(PrependType value) { def_.prependType = value; }
    /// Sets the prefix used by PrependType::Custom.
    void SetCustomPrefix(std::string value) { def_.customPrefix = std::move(value); }
    /// Locks or unlocks the identifier against GenerateRandomIdentifier.
    void SetIdentifierLocked(bool value) { def_.lockIdentifier = value; }

private:
    Def def_;
};

} // namespace game

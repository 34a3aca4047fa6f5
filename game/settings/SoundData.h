#pragma once

#include "game/persistence/SaveData.h"

namespace game {

/// The sound switch's record, saved as "SoundVolume". JSON: {"soundVolumeState": true}. Between presses
/// the in-memory value holds the state the next press applies; the file always holds the state in force.
struct SoundData : SaveData {
    /// true: sound on.
    bool soundVolumeState = true;

    bool operator==(const SoundData&) const = default;
    RECORD_FIELDS_WITH_BASE(SoundData, SaveData, soundVolumeState)
};

} // namespace game

#pragma once

namespace engine {

/// The current engine context's listener, with the component engine's names: a global pause that
/// freezes every source (but those that ignore it) and a master volume.
namespace AudioListener {
bool pause();
/// Pauses or resumes all playback; positions hold while paused.
void SetPause(bool value);
/// Master gain in [0, 1].
float volume();
void SetVolume(float value);
} // namespace AudioListener

} // namespace engine

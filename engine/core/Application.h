#pragma once

namespace engine {

/// Application-wide switches of the current engine context, with the component engine's names. A window
/// host reads them each frame: the frame-rate cap, vertical sync and whether the screen may sleep.
namespace Application {
/// Frames per second the game asks for; -1 means the platform default. Headless hosts ignore it.
int targetFrameRate();
void SetTargetFrameRate(int framesPerSecond);
/// 0: no vertical sync; n: wait for n display refreshes per frame.
int vSyncCount();
void SetVSyncCount(int count);
/// True while the game asks the screen never to dim or sleep.
bool neverSleep();
void SetNeverSleep(bool value);
} // namespace Application

} // namespace engine

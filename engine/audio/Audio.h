#pragma once
// Audio: advances every playing AudioSource once per frame on the main thread and, when a sound device is
// open, mixes the frame's samples into a ring that the device's callback thread reads. Without a device (or
// when it cannot be opened, e.g. SDL_AUDIODRIVER=dummy on a machine without sound) everything but the
// samples behaves the same.
//
// Playback follows the unscaled frame time: a device plays in real time whatever the time scale is, and
// under a fixed frame time (--fixed-dt S) every frame advances exactly S.

#include <functional>
#include <span>

namespace eng {

class AudioSource;

class Audio {
public:
    static constexpr int kOutputRate = 48000;  // Hz, stereo float

    // Hooks Update into the player loop (LoopPhase::PostLateUpdate, after every LateUpdate) and, with
    // openDevice, tries to open the default sound device; failing that logs one warning and goes on without.
    // Calling it again replaces the earlier hook.
    static void Install(bool openDevice = true);
    // Removes the hook and closes the device (sources keep their state).
    static void Uninstall();
    static bool deviceOpen();

    // Advances every playing source by `seconds` and mixes their samples when a device or a capture wants
    // them. Negative or NaN steps count as 0.
    static void Update(float seconds);

    // Receives every mixed block (interleaved stereo at kOutputRate) as well as, or instead of, the device.
    // Tests and tools use it; an empty function removes it.
    static void SetCapture(std::function<void(std::span<const float>)> capture);

    // Every source that exists, in creation order (valid until a source is created or destroyed).
    static std::span<AudioSource* const> sources();

    // Engine side: sources register themselves while they exist.
    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
};

}  // namespace eng

#pragma once
// Short sound clips for the default world, synthesised from tones, noise and envelopes: mono float PCM at
// 44100 Hz, peaks at most 0.9. Every clip is the same on every run (fixed seeds). One-shots start and end in
// silence; loops join end to start without a step, so a looping source plays them without a click.

#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace content {

struct GeneratedSoundInfo {
    std::string_view name;  // the clip's name
    bool loop;              // made to loop seamlessly
    std::string_view use;   // which source plays it
};

class GeneratedSounds {
public:
    static constexpr int kFrequency = 44100;

    // Every clip this file makes, in a fixed order.
    static std::span<const GeneratedSoundInfo> All();
    // The clip with that name, made once and then shared; null (with an error logged) for an unknown name.
    static std::shared_ptr<eng::AudioClip> Get(std::string_view name);
    static void ClearCache();
    static std::size_t CachedCount();

    // --- the boat ---
    static std::shared_ptr<eng::AudioClip> MotorLoop();       // electric motor hum (loop)
    static std::shared_ptr<eng::AudioClip> WaterLoop();       // water rushing past the hull (loop)
    static std::shared_ptr<eng::AudioClip> SlurpStart();      // the collector starting to suck
    static std::shared_ptr<eng::AudioClip> SlurpLoop();       // gurgling while oil is taken in (loop)
    static std::shared_ptr<eng::AudioClip> SlurpEnd();        // the suction dying away
    static std::shared_ptr<eng::AudioClip> TankFull();        // three alarm beeps
    static std::shared_ptr<eng::AudioClip> CoinTicks();       // coins landing, tick after tick (loop)
    static std::shared_ptr<eng::AudioClip> UpgradeBought();   // rising arpeggio
    static std::shared_ptr<eng::AudioClip> NotEnoughMoney();  // low buzz
    static std::shared_ptr<eng::AudioClip> PickupPlop();      // plastic picked up
    static std::shared_ptr<eng::AudioClip> AnimalFreed();     // happy chirp

    // --- delivery, areas, quests ---
    static std::shared_ptr<eng::AudioClip> DeliveryStart();  // ding-dong at the delivery point
    static std::shared_ptr<eng::AudioClip> BarrelOpen();     // wooden thunk and creak
    static std::shared_ptr<eng::AudioClip> GateRumble();     // the barrier sinking
    static std::shared_ptr<eng::AudioClip> AreaClean();      // jingle when an area is clean
    static std::shared_ptr<eng::AudioClip> QuestReward();    // sparkle when a quest giver pays
    static std::shared_ptr<eng::AudioClip> Splash();         // something hitting the water

    // --- tools ---
    static std::shared_ptr<eng::AudioClip> SprayStart();   // water cannon opening
    static std::shared_ptr<eng::AudioClip> SprayLoop();    // water cannon held (loop)
    static std::shared_ptr<eng::AudioClip> SprayEnd();     // water cannon closing
    static std::shared_ptr<eng::AudioClip> MagnetBonk();   // metal hitting the magnet
    static std::shared_ptr<eng::AudioClip> MagnetChain();  // chain rattle

    // --- story, ambience, menus ---
    static std::shared_ptr<eng::AudioClip> Exclamation();       // the surprise bubble
    static std::shared_ptr<eng::AudioClip> EnemyMotorLoop();    // a petrol outboard (loop)
    static std::shared_ptr<eng::AudioClip> TankerEngineLoop();  // a big ship's slow engine (loop)
    static std::shared_ptr<eng::AudioClip> BirdsLoop();         // birdsong (loop)
    static std::shared_ptr<eng::AudioClip> RainLoop();          // rain (loop)
    static std::shared_ptr<eng::AudioClip> WindLoop();          // wind (loop)
    static std::shared_ptr<eng::AudioClip> ButtonPress();       // menu button pressed
    static std::shared_ptr<eng::AudioClip> ButtonSwitch();      // menu selection moved
    static std::shared_ptr<eng::AudioClip> HintAlert();         // a hint panel appears
};

}  // namespace content

#pragma once
// The coins that fly from the delivery point to the boat: pending coins are emitted one by one from the
// particle system on the same object, faster the more are pending, and every live coin is placed on an eased
// arc between this object and the boat by its age and its own seed, spinning in steps. While any coin is
// alive the boat is asked for coin sound.

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

#include <vector>

class BoatScript;

class CoinParticles : public eng::Behaviour {
    ENG_COMPONENT(CoinParticles)
public:
    // Set while any coin particle is alive; the boat reads and clears it every frame.
    static inline bool coinAudioRequested = false;

    // Seconds between coins when few are pending.
    float coinEmitTime = 0.2f;
    // How much each pending coin shortens the interval.
    float emitTimeBoostPerCoin = 0.01f;
    // Spin, turns per second.
    float rotationSpeed = 1.0f;
    // Spin angles per turn: the spin jumps in steps of 360 / rotationSteps degrees.
    int rotationSteps = 8;
    // Height of the flight arc at its middle, world units.
    float arcHeight = 3.0f;
    // Sideways spread of the arc at its middle, world units.
    float arcRandomMagnitude = 1.0f;
    // Coins still to be emitted; fractions accumulate until they make a whole coin.
    float coinsToEmitOverTime = 0.0f;

    CoinParticles() = default;
    // A copy keeps the settings; its particle system and boat are looked up again.
    CoinParticles(const CoinParticles& other);

    // The particle system of this object, looked up on first use and kept (null when there is none).
    eng::ParticleSystem* partSystem();

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Shows coinAudioRequested under "CoinParticles" in the state dump. Call once at start-up.
    static void RegisterStaticFields();

    // Where the coins fly to this frame, or false when they are to be left where they are: the save
    // manager's boat, and nothing while there is no save manager.
    bool FlightTarget(eng::Vector3& target) const;

private:
    void EmitPending(float deltaTime);
    void FlyCoins();

    float _emitTimer = 0.0f;
    eng::Ref<eng::ParticleSystem> _partSystem;
    std::vector<eng::Particle> _particles;
    eng::Ref<BoatScript> boatScript;
};

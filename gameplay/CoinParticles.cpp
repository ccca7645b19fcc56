/*
 * Turns a pending coin count into particles and then overrides the flight of the live ones. Other
 * code only adds to the count; each frame Update emits first and places the coins afterwards, so
 * the sound request also covers coins emitted in that frame. No flight state is kept per coin:
 * position and spin are worked out afresh from age and seed, and the particle buffer is only
 * scratch space between reading the system and writing it back.
 */
#include "gameplay/CoinParticles.h"

#include "common/EasingFunction.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "gameplay/BoatScript.h"
#include "gameplay/SaveProgress.h"

#include <algorithm>
#include <cmath>

// Pending coins are copied too, while the emit timer starts again from zero and the buffer starts
// empty.
CoinParticles::CoinParticles(const CoinParticles& other)
    : eng::Behaviour(other),
      coinEmitTime(other.coinEmitTime),
      emitTimeBoostPerCoin(other.emitTimeBoostPerCoin),
      rotationSpeed(other.rotationSpeed),
      rotationSteps(other.rotationSteps),
      arcHeight(other.arcHeight),
      arcRandomMagnitude(other.arcRandomMagnitude),
      coinsToEmitOverTime(other.coinsToEmitOverTime) {}

eng::ParticleSystem* CoinParticles::partSystem() {
    // A missing system is not remembered, so the lookup repeats on each call until one is found.
    if (!_partSystem) _partSystem = GetComponent<eng::ParticleSystem>();
    return _partSystem.get();
}

void CoinParticles::Start() {
    if (eng::GameObject* player = eng::GameObject::FindWithTag("Player"))
        boatScript = player->GetComponent<BoatScript>();
    if (eng::ParticleSystem* system = partSystem())
        _particles.resize(static_cast<size_t>(std::max(0, system->main.maxParticles)));
}

void CoinParticles::Update() {
    EmitPending(eng::Time::deltaTime());
    eng::ParticleSystem* system = partSystem();
    if (system && system->particleCount() > 0) FlyCoins();
    // The flag is shared by all instances, so it is only ever raised here; a plain assignment
    // would let an idle instance wipe out another's request.
    coinAudioRequested = coinAudioRequested || (system && system->particleCount() > 0);
}

void CoinParticles::EmitPending(float deltaTime) {
    // With the default settings, no pending coins give an interval of 0.2 s, and 100 give 0.2 /
    // (100 * 0.01 + 1) = 0.1 s.
    _emitTimer += deltaTime;
    // The interval is fixed for this frame from what was pending at its start.
    const float interval = coinEmitTime / (coinsToEmitOverTime * emitTimeBoostPerCoin + 1.0f);
    eng::ParticleSystem* system = partSystem();
    // A long frame can emit several coins: 0.35 s on the timer at an interval of 0.1 s gives
    // three. A fraction below one coin stays pending.
    while (system && _emitTimer >= interval && coinsToEmitOverTime >= 1.0f) {
        _emitTimer -= interval;
        system->Emit(1);
        coinsToEmitOverTime -= 1.0f;
        // A zero interval would never use the timer up; one coin per pending coin is all there is.
        if (!(interval > 0.0f) && coinsToEmitOverTime < 1.0f) break;
    }
    // Idle time is capped at one interval; otherwise a long wait would be paid out as a burst when
    // coins next arrive.
    _emitTimer = std::min(_emitTimer, interval);
}

bool CoinParticles::FlightTarget(eng::Vector3& target) const {
    SaveProgress* saveManager = SaveProgress::Instance.get();
    if (!saveManager) return false;
    // The save manager takes its boat at its start-up; until then the boat found on the first frame.
    const eng::GameObject* boat = saveManager->TrackedBoat();
    if (!boat && boatScript) boat = boatScript->gameObject();
    if (!boat) return false;
    target = boat->transform()->position();
    return true;
}

void CoinParticles::FlyCoins() {
    transform()->SetRotation(eng::Quaternion::identity());
    eng::Vector3 end;
    if (!FlightTarget(end)) return;
    eng::ParticleSystem* system = partSystem();
    // The limit may have grown since Start, or the system may have been found only later; the
    // buffer grows to fit and never shrinks.
    if (_particles.size() < static_cast<size_t>(std::max(0, system->main.maxParticles)))
        _particles.resize(static_cast<size_t>(std::max(0, system->main.maxParticles)));
    const int count = system->GetParticles(_particles);
    const eng::Vector3 start = transform()->position();
    const eng::Vector3 d = end - start;
    const eng::Quaternion along = eng::Quaternion::LookRotation(d);
    const float stepDegrees = 360.0f / static_cast<float>(std::max(1, rotationSteps));
    for (int i = 0; i < count; ++i) {
        eng::Particle& p = _particles[static_cast<size_t>(i)];
        const float t = p.startLifetime > 0.0f ? 1.0f - p.remainingLifetime / p.startLifetime : 1.0f;
        // Lift is 0 at both ends and 1 halfway. At t = 0.25 the inner value is 0.5, eased to 0.75,
        // so an arc height of 3 raises the coin by 2.25.
        const float lift = EasingFunction::EaseOutQuad(0.0f, 1.0f, 1.0f - std::fabs(2.0f * t - 1.0f));
        // Draws from the particle's seed repeat every frame, so a coin keeps its own side offset
        // and spin phase instead of jittering.
        const eng::Vector2 disc = eng::StatelessRandom::InsideUnitCircle(p.randomSeed, 0);
        const float phase = eng::StatelessRandom::Value01(p.randomSeed, 1);
        // The disc is turned to lie across the flight direction; scaling it by lift makes the
        // coins fan out midway and meet again at both ends.
        const eng::Vector3 sideways = along * eng::Vector3(disc.x, disc.y, 0.0f);
        p.position = start + d * eng::Mathf::Clamp(t, 0.0f, 1.0f) + eng::Vector3::up() * (lift * arcHeight) +
                     sideways * (lift * arcRandomMagnitude);
        const float age = p.startLifetime - p.remainingLifetime;
        // Eight steps are 45 degrees each: at one turn per second, age 0.3 s and phase 0, 108
        // degrees is rounded down to 90.
        const float spin =
            stepDegrees * std::floor((age * rotationSpeed * 360.0f + phase * 360.0f) / stepDegrees);
        p.rotation3D = eng::Vector3(90.0f, spin, 0.0f);
    }
    // Only the first count entries were read and changed this frame; anything beyond them is
    // stale.
    system->SetParticles(std::span<const eng::Particle>(_particles.data(), static_cast<size_t>(count)),
                         count);
}

void CoinParticles::Fields(eng::FieldVisitor& v) {
    v.Field("coinEmitTime", coinEmitTime);
    v.Field("emitTimeBoostPerCoin", emitTimeBoostPerCoin);
    v.Field("rotationSpeed", rotationSpeed);
    v.Field("rotationSteps", rotationSteps);
    v.Field("arcHeight", arcHeight);
    v.Field("arcRandomMagnitude", arcRandomMagnitude);
    v.Field("coinsToEmitOverTime", coinsToEmitOverTime);
    v.Field("_emitTimer", _emitTimer);
    v.Field("_partSystem", _partSystem);
    v.Value("_particles", static_cast<int>(_particles.size()));
    v.Field("boatScript", boatScript);
}

void CoinParticles::RegisterStaticFields() {
    eng::RegisterStatics("CoinParticles",
                         [](eng::FieldVisitor& v) { v.Field("coinAudioRequested", coinAudioRequested); });
}

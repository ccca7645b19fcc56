/*
 * Creates, moves and removes particles on the CPU, one step per frame for every registered system.
 * OnEnable puts a system in a shared registry, and the callback added by Install walks that
 * registry and calls Simulate. A step first ages and moves the live particles, then emits new
 * ones, so newborns keep their full lifetime until the next step. Births from the emission module
 * and from Emit both go through EmitInternal and MakeParticle, which derive a particle's values
 * from the cycle seed and a birth counter. Play resets that seed, the clock and the emission
 * remainders, but leaves live particles alone.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/core/PlayerLoop.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr int kParticleLimit = 1000000;
constexpr float kGravity = -9.81f;

// Indices of the quantities a particle draws from its own seed.
enum RandomSlot : std::uint32_t {
    // The slot numbers feed the hash, so renumbering them changes the particles a given randomSeed
    // produces.
    kLifetime = 0,
    kSpeed,
    kSize,
    kColor,
    kRotationX,
    kRotationY,
    kRotationZ,
    kShape0,
    kShape1,
    kShape2,
};

std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}

// 0 means that no callback is installed.
int& LoopToken() {
    static int token = 0;
    return token;
}

// Turns NaN and infinities from settings into 0, so that they don't spread into positions,
// lifetimes or the emission remainders.
float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

// Both constants are visited in either mode, although Evaluate reads constantMax only with
// TwoConstants.
void MinMaxFloat::Fields(FieldVisitor& v) {
    v.Field("mode", mode);
    v.Field("constantMin", constantMin);
    v.Field("constantMax", constantMax);
}

void MinMaxColor::Fields(FieldVisitor& v) {
    v.Field("mode", mode);
    v.Field("colorMin", colorMin);
    v.Field("colorMax", colorMax);
}

void ParticleSystem::MainModule::Fields(FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("playOnAwake", playOnAwake);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startColor", startColor);
    v.Field("startRotation3D", startRotation3D);
    v.Field("startRotationX", startRotationX);
    v.Field("startRotationY", startRotationY);
    v.Field("startRotationZ", startRotationZ);
    v.Field("gravityModifier", gravityModifier);
    v.Field("simulationSpace", simulationSpace);
    v.Field("simulationSpeed", simulationSpeed);
    v.Field("maxParticles", maxParticles);
}

void ParticleSystem::EmissionModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("rateOverTime", rateOverTime);
    v.Field("rateOverDistance", rateOverDistance);
}

void ParticleSystem::ShapeModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("shapeType", shapeType);
    v.Field("radius", radius);
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("scale", scale);
}

void ParticleSystem::VelocityOverLifetimeModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("x", x);
    v.Field("y", y);
    v.Field("z", z);
    v.Field("space", space);
}

void ParticleSystem::SizeOverLifetimeModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("start", start);
    v.Field("end", end);
}

void ParticleSystem::ColorOverLifetimeModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("start", start);
    v.Field("end", end);
}

float ParticleSystem::SizeAt(const Particle& particle) const {
    if (!sizeOverLifetime.enabled) return particle.startSize;
    // The clamp matters for particles written by SetParticles: a remaining lifetime of 3 with a
    // start lifetime of 2 gives an age of -0.5, which counts as 0 here.
    const float age = Mathf::Clamp01(particle.NormalizedAge());
    return particle.startSize *
           (sizeOverLifetime.start + (sizeOverLifetime.end - sizeOverLifetime.start) * age);
}

eng::Color ParticleSystem::ColorAt(const Particle& particle) const {
    const eng::Color start = particle.startColor;
    if (!colorOverLifetime.enabled) return start;
    const float age = Mathf::Clamp01(particle.NormalizedAge());
    const eng::Color factor = eng::Color::LerpUnclamped(colorOverLifetime.start, colorOverLifetime.end, age);
    // Alpha is multiplied like the other channels, so a fade from alpha 1 to 0 leaves a quarter of
    // the start alpha at three quarters of the life.
    return {start.r * factor.r, start.g * factor.g, start.b * factor.b, start.a * factor.a};
}

// Copies the settings only. The copy starts with no particles, not playing and with registered_
// false; a copied true would make OnEnable skip adding it to the registry.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      main(other.main),
      emission(other.emission),
      shape(other.shape),
      velocityOverLifetime(other.velocityOverLifetime),
      sizeOverLifetime(other.sizeOverLifetime),
      colorOverLifetime(other.colorOverLifetime),
      useAutoRandomSeed(other.useAutoRandomSeed),
      randomSeed(other.randomSeed) {}

// Removes the pointer from the registry even if OnDisable has not run; when it is already gone,
// the erase does nothing.
ParticleSystem::~ParticleSystem() {
    auto& list = Registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Lets Emit work on a system that was never played. The birth counter restarts with the seed,
// which is what makes a fixed randomSeed repeat the same sequence.
void ParticleSystem::EnsureSeed() {
    if (seeded_) return;
    cycleSeed_ = useAutoRandomSeed ? Random::NextUInt() : randomSeed;
    birthCounter_ = 0;
    seeded_ = true;
}

void ParticleSystem::StartCycle() {
    seeded_ = false;
    EnsureSeed();
    time_ = 0.0f;
    timeEmissionCarry_ = 0.0f;
    distanceEmissionCarry_ = 0.0f;
    // Forgets the old position so that distance covered while stopped emits nothing in the new
    // cycle.
    hasLastPosition_ = false;
}

void ParticleSystem::Play() {
    // A non-looping system that has finished emitting still counts as playing while its particles
    // live, so Play has no effect until the last one dies or Stop is called.
    if (playing_) return;
    StartCycle();
    playing_ = true;
    emitting_ = true;
}

// Particles left alive go on ageing, because Simulate moves them whether or not the system is
// playing.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    playing_ = false;
    emitting_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

int ParticleSystem::Emit(int count) {
    if (count <= 0) return 0;
    EnsureSeed();
    const std::size_t before = particles_.size();
    EmitInternal(count);
    return static_cast<int>(particles_.size() - before);
}

void ParticleSystem::EmitInternal(int count) {
    const int limit = std::clamp(main.maxParticles, 0, kParticleLimit);
    // Negative when maxParticles was lowered below the live count: a limit of 100 with 130 alive
    // gives -30, the loop doesn't run and the live ones stay.
    const int room = limit - static_cast<int>(particles_.size());
    const int n = std::min(count, room);
    for (int i = 0; i < n; ++i) particles_.push_back(MakeParticle());
}

Particle ParticleSystem::MakeParticle() {
    Particle p;
    // The counter gives successive births different hash inputs. Every quantity then has its own
    // slot, so the order of the draws doesn't matter, and turning on 3D rotation leaves a
    // particle's size or speed unchanged.
    p.randomSeed = StatelessRandom::Hash(cycleSeed_, birthCounter_++);
    const std::uint32_t seed = p.randomSeed;
    auto draw = [seed](std::uint32_t slot) { return StatelessRandom::Value01(seed, slot); };

    const float lifetime = Finite(main.startLifetime.Evaluate(draw(kLifetime)));
    // A lifetime of 0 or less still enters the buffer and is removed by the next Simulate.
    p.startLifetime = lifetime;
    p.remainingLifetime = lifetime;
    p.startSize = Finite(main.startSize.Evaluate(draw(kSize)));
    p.startColor = Color32(main.startColor.Evaluate(draw(kColor)));
    const float rz = Finite(main.startRotationZ.Evaluate(draw(kRotationZ)));
    if (main.startRotation3D) {
        p.rotation3D = {Finite(main.startRotationX.Evaluate(draw(kRotationX))),
                        Finite(main.startRotationY.Evaluate(draw(kRotationY))), rz};
    } else {
        p.rotation3D = {0.0f, 0.0f, rz};
    }

    // Where in the shape the particle is born, and which way it leaves.
    Vector3 position;
    Vector3 direction = Vector3::forward();
    if (shape.enabled) {
        const float u = draw(kShape0);
        const float v = draw(kShape1);
        const float w = draw(kShape2);
        switch (shape.shapeType) {
            case ShapeType::Point:
                break;
            case ShapeType::Sphere: {
                // A uniform height and a uniform angle spread directions evenly over the sphere;
                // drawing two angles instead would crowd them at the poles.
                const float z = 2.0f * u - 1.0f;
                const float phi = 2.0f * Mathf::PI * v;
                const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
                direction = {ring * std::cos(phi), ring * std::sin(phi), z};
                // The cube root spreads births evenly through the volume: the inner half of the
                // radius holds an eighth of it, and w = 0.125 gives exactly half the radius.
                position = direction * (shape.radius * std::cbrt(w));
                break;
            }
            case ShapeType::Box:
                position = {u - 0.5f, v - 0.5f, w - 0.5f};
                break;
            case ShapeType::Circle: {
                const Vector2 disc = StatelessRandom::InsideUnitCircle(seed, kShape0);
                position = Vector3{disc.x, disc.y, 0.0f} * shape.radius;
                // A point almost at the centre has no usable outward direction, so it leaves
                // upwards instead.
                direction =
                    disc.sqrMagnitude() > 1e-12f ? Vector3{disc.x, disc.y, 0.0f}.normalized() : Vector3::up();
                break;
            }
        }
        const Quaternion shapeRotation = Quaternion::Euler(shape.rotation);
        // Scale comes first, then rotation, then the offset, so the scale acts along the shape's
        // own axes. The direction is only rotated: stretching the shape moves birth points but
        // doesn't bend the paths.
        position = shapeRotation * Vector3::Scale(position, shape.scale) + shape.position;
        direction = shapeRotation * direction;
    }
    Vector3 velocity = direction.normalized() * Finite(main.startSpeed.Evaluate(draw(kSpeed)));

    // Everything so far is in the emitter's space. World particles are converted once, here, and
    // later moves of the emitter no longer affect them.
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
        const Transform* t = transform();
        position = t->TransformPoint(position);
        velocity = t->TransformDirection(velocity);
    }
    p.position = position;
    p.velocity = velocity;
    return p;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    const std::size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> particles, int size) {
    const int limit = std::clamp(main.maxParticles, 0, kParticleLimit);
    // A negative size counts as 0 and empties the buffer. A size of 50 with a span of 20 and a
    // limit of 1000 keeps 20.
    const std::size_t n =
        static_cast<std::size_t>(std::clamp(size, 0, std::min(limit, static_cast<int>(particles.size()))));
    particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParticleSystem::Simulate(float deltaTime) {
    // Neither factor can go below 0, so time never runs backwards; a simulationSpeed of 0 freezes
    // the particles and emission over time.
    const float dt = std::max(Finite(deltaTime), 0.0f) * std::max(Finite(main.simulationSpeed), 0.0f);
    const Transform* t = transform();
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;

    // 1. Live particles age, fall and move; the dead leave (the others keep their order).
    Vector3 gravity{0.0f, kGravity * Finite(main.gravityModifier) * dt, 0.0f};
    // The vector already holds the velocity change for this step. Local particles need it in the
    // emitter's space, so that they still fall down in the world when the emitter is tilted.
    if (!world) gravity = t->InverseTransformDirection(gravity);
    Vector3 extra;
    if (velocityOverLifetime.enabled) {
        extra = {Finite(velocityOverLifetime.x), Finite(velocityOverLifetime.y),
                 Finite(velocityOverLifetime.z)};
        // Converted only when the module's space differs from the simulation space.
        const bool extraWorld = velocityOverLifetime.space == ParticleSystemSimulationSpace::World;
        if (extraWorld && !world) extra = t->InverseTransformDirection(extra);
        if (!extraWorld && world) extra = t->TransformDirection(extra);
    }
    for (auto& p : particles_) {
        p.remainingLifetime -= dt;
        // Velocity changes before position: from rest with gravityModifier 1 and dt 0.1, the speed
        // becomes -0.981 and the particle drops 0.0981 in the same step. The extra velocity is
        // added to the movement only, so it doesn't build up in p.velocity.
        p.velocity += gravity;
        p.position += (p.velocity + extra) * dt;
    }
    // The negated test also removes a particle whose lifetime is NaN, which a plain <= 0 would
    // keep for good.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return !(p.remainingLifetime > 0.0f); }),
                     particles_.end());

    // 2. Emission over time and over distance, within the cycle.
    if (emitting_) {
        const float duration = std::max(Finite(main.duration), 0.0f);
        float emitTime = dt;
        // Only the part of the step inside the cycle emits over time. With a duration of 5, time_
        // at 4.9 and dt 0.25, that is 0.1 seconds.
        if (!main.looping) emitTime = std::clamp(duration - time_, 0.0f, dt);
        time_ += dt;
        const Vector3 here = t->position();
        float moved = 0.0f;
        if (hasLastPosition_) moved = Vector3::Distance(here, lastWorldPosition_);
        // Updated even while the emission module is disabled, so enabling it later doesn't emit
        // for the whole distance moved in between.
        lastWorldPosition_ = here;
        hasLastPosition_ = true;
        if (emission.enabled) {
            const int limit = std::clamp(main.maxParticles, 0, kParticleLimit);
            // The fraction of a particle is carried over between steps. At 10 per second and dt
            // 0.016 each step adds 0.16, so the seventh reaches 1.12, one particle is born and
            // 0.12 remains.
            timeEmissionCarry_ += std::max(Finite(emission.rateOverTime), 0.0f) * emitTime;
            distanceEmissionCarry_ += std::max(Finite(emission.rateOverDistance), 0.0f) * Finite(moved);
            // Births beyond the limit are dropped, not saved up.
            const float wholeTime = std::min(std::floor(timeEmissionCarry_), static_cast<float>(limit));
            const float wholeDistance =
                std::min(std::floor(distanceEmissionCarry_), static_cast<float>(limit));
            timeEmissionCarry_ -= std::floor(timeEmissionCarry_);
            distanceEmissionCarry_ -= std::floor(distanceEmissionCarry_);
            // Both counts were capped at the limit before the casts, so a huge rate can't overflow
            // int; EmitInternal then cuts their sum to the room left.
            EmitInternal(static_cast<int>(wholeTime) + static_cast<int>(wholeDistance));
        }
        if (main.looping) {
            // fmod keeps the overshoot, also for steps longer than a whole cycle: 5.1 with a
            // duration of 5 becomes 0.1. With a duration of 0 the time just keeps growing.
            if (duration > 0.0f && time_ >= duration) time_ = std::fmod(time_, duration);
        } else if (time_ >= duration) {
            // Births of this last step have already happened. A duration of 0 ends emission in the
            // first step, with nothing emitted over time.
            time_ = duration;
            emitting_ = false;
        }
    }
    // The end of a non-looping system: isPlaying stays true until its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnEnable() {
    // A second entry in the registry would simulate the system twice per frame.
    if (!registered_) {
        registered_ = true;
        Registry().push_back(this);
    }
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    auto& list = Registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    registered_ = false;
    // Stopping here is also what lets playOnAwake start a fresh cycle the next time the object is
    // enabled, since Play ignores a playing system.
    Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
}

const std::vector<ParticleSystem*>& ParticleSystem::registered() {
    return Registry();
}

void ParticleSystem::Install() {
    // Removes an earlier callback first, so calling Install twice doesn't step the systems twice.
    Uninstall();
    LoopToken() = PlayerLoop::AddCallback(
        LoopPhase::PreLateUpdate,
        [] {
            // Iterates over a copy, since enabling or disabling a system changes the registry. One
            // disabled during the loop is skipped by the registered_ check, and one enabled during
            // it waits for the next frame.
            const std::vector<ParticleSystem*> snapshot = Registry();
            const float dt = Time::deltaTime();
            for (ParticleSystem* s : snapshot) {
                if (!s->registered_) continue;
                RunGuarded("ParticleSystem", s->gameObject(), [&] { s->Simulate(dt); });
            }
        },
        0);
}

void ParticleSystem::Uninstall() {
    if (LoopToken() != 0) PlayerLoop::RemoveCallback(LoopToken());
    LoopToken() = 0;
}

void ParticleSystem::Fields(FieldVisitor& v) {
    v.Field("main", main);
    v.Field("emission", emission);
    v.Field("shape", shape);
    v.Field("velocityOverLifetime", velocityOverLifetime);
    v.Field("sizeOverLifetime", sizeOverLifetime);
    v.Field("colorOverLifetime", colorOverLifetime);
    v.Field("useAutoRandomSeed", useAutoRandomSeed);
    v.Field("randomSeed", randomSeed);
    // These two are runtime results, so they go through Value, unlike the settings above.
    v.Value("particleCount", particleCount());
    v.Value("isPlaying", playing_);
}

}  // namespace eng

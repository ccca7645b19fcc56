#pragma once
// ParticleSystem: a CPU particle emitter and simulator. Particles are born by the emission module (a rate per
// second of game time and per unit the emitter moves), by Emit(count), or written whole through SetParticles;
// every frame they age by the scaled frame time, fall with gravity and move by their velocity. The live
// buffer is readable and writable at any time (GetParticles / SetParticles), so game code can steer
// particles itself. Renderers read the buffer, the simulation space and the ParticleSystemRenderer beside it.
//
// Deterministic: every quantity a particle draws at birth comes from its own 32-bit random seed, and the
// seeds come from the system's seed (randomSeed, or one drawn from the global generator when
// useAutoRandomSeed is set), so the same seed and the same calls give the same particles.
//
// Playing systems on active objects register themselves; ParticleSystem::Install() simulates them in the
// player loop's PreLateUpdate phase (after every Update, before every LateUpdate).

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <span>
#include <vector>

namespace eng {

// A float that is a constant or drawn uniformly between two constants at each particle's birth.
struct MinMaxFloat {
    enum class Mode { Constant, TwoConstants };
    Mode mode = Mode::Constant;
    float constantMin = 0.0f;  // the constant in Constant mode
    float constantMax = 0.0f;

    constexpr MinMaxFloat() = default;
    constexpr MinMaxFloat(float constant) : constantMin(constant), constantMax(constant) {}
    constexpr MinMaxFloat(float min, float max)
        : mode(Mode::TwoConstants), constantMin(min), constantMax(max) {}

    float constant() const { return constantMin; }
    // The value for a uniform draw u in 0..1.
    float Evaluate(float u) const {
        return mode == Mode::Constant ? constantMin : constantMin + (constantMax - constantMin) * u;
    }
    void Fields(FieldVisitor& v);
};

// A colour that is a constant or blended at random between two colours at each particle's birth.
struct MinMaxColor {
    enum class Mode { Color, TwoColors };
    Mode mode = Mode::Color;
    eng::Color colorMin = eng::Color::white();  // the constant in Color mode
    eng::Color colorMax = eng::Color::white();

    MinMaxColor() = default;
    MinMaxColor(const eng::Color& c) : colorMin(c), colorMax(c) {}
    MinMaxColor(const eng::Color& a, const eng::Color& b) : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}

    eng::Color color() const { return colorMin; }
    eng::Color Evaluate(float u) const {
        return mode == Mode::Color ? colorMin : eng::Color::LerpUnclamped(colorMin, colorMax, u);
    }
    void Fields(FieldVisitor& v);
};

enum class ParticleSystemSimulationSpace {
    Local,  // positions and velocities are in the emitter's space and move with it
    World,  // positions and velocities are in world space; moving the emitter leaves particles behind
};

enum class ParticleSystemStopBehavior {
    StopEmitting,          // live particles go on until they die
    StopEmittingAndClear,  // live particles vanish at once
};

// One particle. Positions and velocities are in the simulation space; angles in degrees.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    // Seconds left; a particle with 0 or less is removed at the next simulation step.
    float remainingLifetime = 0.0f;
    float startLifetime = 0.0f;
    float startSize = 1.0f;
    Color32 startColor = {255, 255, 255, 255};
    // Euler angles; without 3D start rotation only z is used.
    Vector3 rotation3D;
    // The particle's own random seed: stable for its whole life.
    std::uint32_t randomSeed = 0;

    float rotation() const { return rotation3D.z; }
    // Age / start lifetime, 0 at birth.
    float NormalizedAge() const {
        return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f;
    }
};

class ParticleSystem : public Component {
    ENG_COMPONENT(ParticleSystem)

    struct MainModule {
        // Seconds of one emission cycle.
        float duration = 5.0f;
        bool looping = true;
        // Play() when the object becomes active.
        bool playOnAwake = true;
        MinMaxFloat startLifetime = 5.0f;  // seconds
        MinMaxFloat startSpeed = 5.0f;     // units per second along the shape's direction
        MinMaxFloat startSize = 1.0f;      // world units
        MinMaxColor startColor;
        // With startRotation3D each axis gets its own angle; otherwise only startRotationZ is used.
        bool startRotation3D = false;
        MinMaxFloat startRotationX = 0.0f;  // degrees
        MinMaxFloat startRotationY = 0.0f;
        MinMaxFloat startRotationZ = 0.0f;
        // Multiplies the world gravity (0, -9.81, 0).
        float gravityModifier = 0.0f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        // Multiplies the game time the system advances by.
        float simulationSpeed = 1.0f;
        // Live particles never exceed this; births beyond it are dropped. Clamped to 0..1,000,000.
        int maxParticles = 1000;
        void Fields(FieldVisitor& v);
    };

    struct EmissionModule {
        bool enabled = true;
        // Particles per second of (scaled) game time while the system emits.
        float rateOverTime = 10.0f;
        // Particles per world unit the emitter moves while the system emits.
        float rateOverDistance = 0.0f;
        void Fields(FieldVisitor& v);
    };

    enum class ShapeType {
        Point,   // at the origin, direction +Z
        Sphere,  // inside a sphere of `radius`, direction outwards
        Box,     // inside the unit box scaled by `scale`, direction +Z
        Circle,  // inside a disc of `radius` in the XY plane, direction outwards in the plane
    };
    struct ShapeModule {
        bool enabled = true;
        ShapeType shapeType = ShapeType::Point;
        float radius = 1.0f;
        // Placement of the shape in the emitter's space.
        Vector3 position;
        Vector3 rotation;  // Euler degrees
        Vector3 scale = Vector3::one();
        void Fields(FieldVisitor& v);
    };

    // A constant velocity added to every particle's own.
    struct VelocityOverLifetimeModule {
        bool enabled = false;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
        void Fields(FieldVisitor& v);
    };

    // A factor on each particle's start size that runs linearly from `start` at birth to `end` at death
    // (read by renderers through SizeAt).
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.0f;
        float end = 1.0f;
        void Fields(FieldVisitor& v);
    };

    // A colour that multiplies each particle's start colour, running linearly from `start` to `end` over its
    // life (read by renderers through ColorAt).
    struct ColorOverLifetimeModule {
        bool enabled = false;
        eng::Color start = eng::Color::white();
        eng::Color end = eng::Color::white();
        void Fields(FieldVisitor& v);
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    VelocityOverLifetimeModule velocityOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    ColorOverLifetimeModule colorOverLifetime;

    // A particle's current size and colour: its start values through the lifetime modules.
    float SizeAt(const Particle& particle) const;
    eng::Color ColorAt(const Particle& particle) const;

    // With useAutoRandomSeed the seed is drawn from the global generator at every fresh Play(); otherwise
    // randomSeed is used and each fresh Play() repeats the same particles.
    bool useAutoRandomSeed = true;
    std::uint32_t randomSeed = 0;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    // Starts emitting. From a stopped system this starts a new cycle (time 0, a fresh random sequence);
    // a playing system is left alone.
    void Play();
    // Stops emitting; with StopEmittingAndClear the live particles go too. isPlaying turns false at once.
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every live particle (emission state unchanged).
    void Clear();
    // Emits count particles now (playing or not), as the emission module would. Returns how many were born
    // (fewer when maxParticles is reached).
    int Emit(int count);

    // Playing: Play() was called and neither Stop() nor the end of a non-looping cycle with no particles left
    // has come since.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Not playing and no live particles.
    bool isStopped() const { return !playing_ && particles_.empty(); }
    // Seconds into the current cycle.
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Copies up to out.size() live particles (oldest first) into out; returns how many were copied.
    int GetParticles(std::span<Particle> out) const;
    int GetParticles(std::vector<Particle>& out) const { return GetParticles(std::span<Particle>(out)); }
    // Replaces the live particles with the first `size` of `particles` (size clamped to the span and to
    // maxParticles). Particles whose remaining lifetime is 0 or less are removed at the next step.
    void SetParticles(std::span<const Particle> particles, int size);
    void SetParticles(std::span<const Particle> particles) {
        SetParticles(particles, static_cast<int>(particles.size()));
    }
    // The live buffer itself, oldest first (renderers read it).
    std::span<const Particle> particles() const { return particles_; }

    // One simulation step of `deltaTime` seconds (already scaled; simulationSpeed is applied here):
    // live particles age, fall and move; dead ones are removed; then the emission module emits.
    void Simulate(float deltaTime);

    // Registers the per-frame step of every registered system (PreLateUpdate, by Time::deltaTime()).
    static void Install();
    static void Uninstall();
    // Systems on active objects, in the order they were enabled.
    static const std::vector<ParticleSystem*>& registered();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    Particle MakeParticle();
    void EmitInternal(int count);
    void StartCycle();
    void EnsureSeed();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float timeEmissionCarry_ = 0.0f;
    float distanceEmissionCarry_ = 0.0f;
    Vector3 lastWorldPosition_;
    bool hasLastPosition_ = false;
    std::uint32_t cycleSeed_ = 0;
    bool seeded_ = false;
    std::uint32_t birthCounter_ = 0;
    bool registered_ = false;
};

}  // namespace eng

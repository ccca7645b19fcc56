#pragma once
// Marker components: they carry values set on the scene's objects and have no behaviour of their own.

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/math/Vector2.h"

// A chunk of the world with its place on the chunk grid.
class ChunkScript : public eng::Behaviour {
    ENG_COMPONENT(ChunkScript)
public:
    eng::Vector2 position;
    bool activeState = false;
    void Fields(eng::FieldVisitor& v) override {
        v.Field("position", position);
        v.Field("activeState", activeState);
    }
};

// Marks oil lying on land.
class landOilScript : public eng::Behaviour {
    ENG_COMPONENT(landOilScript)
public:
    void Fields(eng::FieldVisitor& /*v*/) override {}
};

// The oil meter's and the coins' particle systems.
class ParticleManager : public eng::Behaviour {
    ENG_COMPONENT(ParticleManager)
public:
    ParticleManager() = default;
    ParticleManager(const ParticleManager& other) = default;
    eng::Ref<eng::ParticleSystem> oilMeterParticles;
    eng::Ref<eng::ParticleSystem> coinParticles;
    void Fields(eng::FieldVisitor& v) override {
        v.Field("oilMeterParticles", oilMeterParticles);
        v.Field("coinParticles", coinParticles);
    }
};

// Marks a piece of plastic.
class plasticScript : public eng::Behaviour {
    ENG_COMPONENT(plasticScript)
public:
    void Fields(eng::FieldVisitor& /*v*/) override {}
};

// Holds the pixel camera that targets are seen through.
class TargetManager : public eng::Behaviour {
    ENG_COMPONENT(TargetManager)
public:
    TargetManager() = default;
    TargetManager(const TargetManager& other) = default;
    eng::Ref<eng::Camera> pixelCamera;
    void Fields(eng::FieldVisitor& v) override { v.Field("pixelCamera", pixelCamera); }
};

#pragma once
// A particle system: emits particles from a shape, moves them for their lifetime, and keeps them
// for its ParticleSystemRenderer (or a UI drawer) to draw. The settings are the modules of
// ParticleModules.h, public members of the system.
//
// Every enabled system advances once a frame in the animation stage (one stage handler for all
// of them, on the engine that was current when the first was enabled), by the scaled frame time, or the unscaled one when main.useUnscaledTime,
// times main.simulationSpeed (the playback speed). Nothing advances them in update hooks.
//
// States: stopped (never played, stopped, or a finished cycle without looping), playing, paused.
// stop() ends emission; the particles live out their lives (still advancing) unless the stop
// clears them. simulate() advances by a given time at once and leaves the system paused, so that
// whoever drives it by hand (a UI drawer on unscaled time) is the only one moving it; play()
// resumes. The calls taking `withChildren` also act on every particle system below this one
// in the hierarchy (its sub-systems).
//
// Particles live in arrays of one field each, sized to main.maxParticles when the system
// starts, so a frame at steady state allocates nothing. With a fixed random seed (and
// useAutoRandomSeed false) a restart gives the same particles again.
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/render/ParticleModules.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace engine {

// One live particle as read by getParticles(). Positions and velocities are in the system's
// simulation space (its object's space, unscaled, for Local; the world for World).
struct Particle {
    Vector3 position, velocity;
    float rotation = 0;  // degrees
    float startSize = 0, size = 0;
    Color startColor, color;
    float remainingLifetime = 0, startLifetime = 0;
    // The texture-sheet frame it shows now, and its row (for single-row animation).
    int textureSheetFrame = 0, textureSheetRow = 0;
};

enum class ParticleStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public Component {
    QM_COMPONENT(ParticleSystem)
public:
    // The most particles a system may keep; larger maxParticles are refused by the setters and
    // held to this by the simulation.
    static constexpr int kParticleLimit = 1 << 20;

    ParticleSystem();
    ~ParticleSystem() override;

    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleVelocityOverLifetimeModule velocityOverLifetime;
    ParticleColorOverLifetimeModule colorOverLifetime;
    ParticleSizeOverLifetimeModule sizeOverLifetime;
    ParticleRotationOverLifetimeModule rotationOverLifetime;
    ParticleTextureSheetAnimationModule textureSheetAnimation;

    void play(bool withChildren = true);
    void stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void pause(bool withChildren = true);
    // Removes the particles; emission goes on as it was.
    void clear(bool withChildren = true);
    // Advances by `seconds` (in steps no longer than a frame's) and leaves the system paused;
    // with `restart`, from the start of a fresh cycle with no particles.
    void simulate(float seconds, bool withChildren = true, bool restart = true);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return emitting_ && state_ == State::Playing; }
    // Emitting or holding particles (this system, or one below it with `withChildren`).
    bool isAlive(bool withChildren = true) const;
    int particleCount() const { return particles_.count; }
    // Seconds into the current cycle.
    float time() const { return time_; }

    float playbackSpeed() const { return main.simulationSpeed; }
    void setPlaybackSpeed(float speed) { main.simulationSpeed = speed; }

    // The seed a restart takes when useAutoRandomSeed is false.
    uint32_t randomSeed = 0;
    bool useAutoRandomSeed = true;

    // Writes the live particles into `out`, which is grown to main.maxParticles when shorter
    // (so a caller that keeps it allocates once); returns how many were written.
    int getParticles(std::vector<Particle>& out) const;

    // Current values of the particle at `index` (0..particleCount()-1), as getParticles gives them.
    float sizeOf(int index) const;
    Color colorOf(int index) const;
    int frameOf(int index) const;
    int rowOf(int index) const;
    const Vector3& positionOf(int index) const { return particles_.position[static_cast<size_t>(index)]; }
    const Vector3& velocityOf(int index) const { return particles_.velocity[static_cast<size_t>(index)]; }
    float rotationOf(int index) const { return particles_.rotation[static_cast<size_t>(index)]; }

    // From simulation space to the world: the object's place, turn and (by the scaling mode)
    // scale for Local, the identity for World.
    Matrix4x4 simulationToWorld() const;
    // World-space box around the particles and their sizes (the object's place when empty);
    // particles drawn longer reach lengthScale x their size plus speedScale x their speed.
    Bounds bounds(float lengthScale = 1, float speedScale = 0) const;

    // One advance of the enabled systems by the frame's time (the animation stage's work).
    static void advanceAll(float deltaTime, float unscaledDeltaTime);

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    unsigned frameHooks() const override { return 0; }

private:
    enum class State { Stopped, Playing, Paused };
    // One array a field; `count` of them live, the rest spare room.
    struct Buffer {
        std::vector<Vector3> position, velocity;
        std::vector<float> rotation, startSize, startLifetime, remaining, random;
        std::vector<Color> startColor;
        int count = 0;
        void resize(size_t n);
        void moveTo(int from, int to);
    };

    // `f` on `self` and, with `withChildren`, on every system below it.
    template <class Self, class F>
    static void forTree(Self& self, bool withChildren, F&& f);
    void restart();
    void step(float seconds);
    void integrate(float seconds);
    void emitOver(float from, float to);
    void emit(int count);
    void sampleShape(Vector3& position, Vector3& direction);
    Vector3 shapeScale() const;
    int capacity() const;
    float age(size_t i) const;
    void unlist();

    Buffer particles_;
    Random random_;
    State state_ = State::Stopped;
    bool emitting_ = false;
    bool started_ = false;     // restarted at least once
    float time_ = 0;           // into the cycle
    float delayLeft_ = 0;      // of the start delay
    double rateCarry_ = 0;     // fractions of particles owed by the rates
    Vector3 lastWorldPosition_{};
    int listSlot_ = -1;
};

}  // namespace engine

#pragma once
// The settings of a particle system, one plain struct a module: the main module (what every
// particle starts with and how the system runs), emission, the shape particles leave from, the
// changes over a particle's lifetime, and texture-sheet animation. ParticleSystem reads them
// every step; changing a field takes effect from the next step.
//
// Values that may vary are ParticleCurve (a number) and ParticleGradient (a colour): a
// constant, a random pick between two constants, a curve, or a random pick between two curves.
// Start values are evaluated at the system's time over its duration (0..1) when a particle is
// born; "over lifetime" values at the particle's age over its lifetime (0..1).
#include "engine/base/AnimationCurve.h"
#include "engine/base/Math.h"

#include <vector>

namespace engine {

enum class ParticleCurveMode { Constant, Curve, TwoCurves, TwoConstants };

struct ParticleCurve {
    ParticleCurveMode mode = ParticleCurveMode::Constant;
    float constantMin = 0, constantMax = 0;  // Constant reads constantMax
    AnimationCurve curveMin, curveMax;       // Curve reads curveMax
    float curveMultiplier = 1;               // scales both curves

    ParticleCurve() = default;
    ParticleCurve(float constant) : constantMin(constant), constantMax(constant) {}  // NOLINT: a number is a curve
    static ParticleCurve between(float min, float max);
    static ParticleCurve curve(AnimationCurve c, float multiplier = 1);
    static ParticleCurve betweenCurves(AnimationCurve min, AnimationCurve max, float multiplier = 1);

    // `t` is the time along the curve (0..1); `random` (0..1) picks between the two values.
    float evaluate(float t, float random) const;
    // The largest value it can give (for bounds and buffer sizes).
    float maxValue() const;
};

enum class ParticleGradientMode { Color, Gradient, TwoColors, TwoGradients };

struct ParticleGradient {
    ParticleGradientMode mode = ParticleGradientMode::Color;
    Color colorMin = Color::white(), colorMax = Color::white();  // Color reads colorMax
    Gradient gradientMin, gradientMax;                            // Gradient reads gradientMax

    ParticleGradient() = default;
    ParticleGradient(Color c) : colorMin(c), colorMax(c) {}  // NOLINT: a colour is a gradient
    static ParticleGradient between(Color min, Color max);
    static ParticleGradient gradient(Gradient g);
    static ParticleGradient betweenGradients(Gradient min, Gradient max);

    Color evaluate(float t, float random) const;
};

enum class ParticleSimulationSpace { Local, World };
// How the object's scale reaches the particles: Hierarchy, the world scale of the object;
// Local, its own scale only; Shape, the world scale moves where particles are born and leaves
// their size alone.
enum class ParticleScalingMode { Hierarchy, Local, Shape };

struct ParticleMainModule {
    float duration = 5;  // seconds of one cycle of emission
    bool loop = true;
    bool prewarm = false;  // a looping system starts as if it had run a whole cycle
    ParticleCurve startDelay = 0;
    ParticleCurve startLifetime = 5;
    ParticleCurve startSpeed = 5;
    ParticleCurve startSize = 1;
    ParticleCurve startRotation = 0;  // degrees, about the direction the camera looks
    ParticleGradient startColor;
    float gravityModifier = 0;  // times 9.81 units a second squared, down the world's Y
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    ParticleScalingMode scalingMode = ParticleScalingMode::Local;
    float simulationSpeed = 1;  // the playback speed: every step is multiplied by it
    bool useUnscaledTime = false;
    bool playOnAwake = true;
    int maxParticles = 1000;
};

struct ParticleBurst {
    float time = 0;      // seconds into the cycle of the first burst
    int count = 30;      // particles per burst
    int cycles = 1;      // bursts in a cycle of the system; 0: every interval, for ever
    float interval = 0.01f;  // seconds between the bursts of one entry
};

struct ParticleEmissionModule {
    bool enabled = true;
    ParticleCurve rateOverTime = 10;     // particles a second, over the duration
    ParticleCurve rateOverDistance = 0;  // particles a unit the object moves (world space)
    std::vector<ParticleBurst> bursts;
};

enum class ParticleShapeType { Sphere, Hemisphere, Cone, Box, Circle, Edge };

// Particles leave from the shape around the object's origin, along +Z for the cone, outwards
// for the sphere, hemisphere (+Z half) and circle (in the XY plane), along +Z for the box, and
// up +Y from a line along X for the edge.
struct ParticleShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float radius = 1;
    float angle = 25;  // cone: degrees between the axis and its side
    float arc = 360;   // circle and cone: degrees of the circle used
    Vector3 boxSize{1, 1, 1};
    // 0: the shape's own direction; 1: a random one; between, a blend of the two.
    float randomDirectionAmount = 0;
};

struct ParticleVelocityOverLifetimeModule {
    bool enabled = false;
    ParticleCurve x = 0, y = 0, z = 0;  // units a second, added to the particle's own velocity
    ParticleSimulationSpace space = ParticleSimulationSpace::Local;
};

struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    ParticleGradient color;  // multiplies the start colour
};

struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    ParticleCurve size = 1;  // multiplies the start size
};

struct ParticleRotationOverLifetimeModule {
    bool enabled = false;
    ParticleCurve angularVelocity = 45;  // degrees a second
};

enum class ParticleAnimationKind { WholeSheet, SingleRow };

// The texture is a sheet of tilesX x tilesY frames, read left to right and row by row; a
// particle runs through them `cycleCount` times in its lifetime, at the pace of frameOverTime.
struct ParticleTextureSheetAnimationModule {
    bool enabled = false;
    int tilesX = 1, tilesY = 1;
    ParticleAnimationKind animation = ParticleAnimationKind::WholeSheet;
    bool useRandomRow = true;  // single row: each particle a row of its own
    int rowIndex = 0;          // single row without a random row
    ParticleCurve frameOverTime = ParticleCurve::curve(AnimationCurve::linear(0, 0, 1, 1));
    float cycleCount = 1;

    int frameCount() const { return tilesX * tilesY; }
    // The frame of a particle at `age` (0..1 of its lifetime) in `row` (single row only).
    int frameAt(float age, float random, int row) const;
};

}  // namespace engine

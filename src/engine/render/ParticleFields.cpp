/*
 * Registers the named fields through which particle systems and their renderers are read and
 * written, each a getter and a setter given to the component type builder. Small templates cover
 * the kinds of value: curves, gradients, numbers, enums, integers and plain values. A setter here
 * that refuses a value logs the reason and leaves the component as it was. Curves and gradients
 * are split over several fields that share one mode, so their setters work together: the constants
 * reset the mode, and a non-empty curve or gradient set afterwards raises it again.
 */
#include "engine/render/ParticleFields.h"

#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"

#include <cmath>
#include <string>

namespace engine {

namespace {

using PS = ParticleSystem;
using Builder = ComponentTypeBuilder<PS>;

// Returns nothing, so a setter can log and leave in one statement with "return refuse(...)".
void refuse(const std::string& field, const std::string& why) { log::error("ParticleSystem {}: {}", field, why); }

// Registers one ParticleCurve as four fields: name, name.curve, name.curveMin and name.multiplier.
// The accessor is called with a const system by the getters and a mutable one by the setters,
// which is why callers pass generic lambdas. It and the name are captured by value, because the
// setters run after this function has returned. With allowNegative false, constants below 0 are
// refused.
template <class Get>
void curveFields(Builder& b, const std::string& name, Get get, bool allowNegative = true) {
    b.field<std::vector<float>>(
        name,
        [get](const PS& ps) {
            const ParticleCurve& c = get(ps);
            // The number of values carries the mode: two for a range, one otherwise. In a curve
            // mode this still gives one constant, and the curve fields below carry the rest.
            return c.mode == ParticleCurveMode::TwoConstants ? std::vector<float>{c.constantMin, c.constantMax}
                                                             : std::vector<float>{c.constantMax};
        },
        [get, name, allowNegative](PS& ps, std::vector<float> v) {
            if (v.empty() || v.size() > 2)
                return refuse(
                    name, fmt::format("{} numbers given; one (a constant) or two (a range) are expected", v.size()));
            // The whole list is checked before anything is written, so a bad second number does
            // not leave the first one applied.
            for (float x : v)
                if (!std::isfinite(x) || (!allowNegative && x < 0))
                    return refuse(name,
                                  fmt::format("{} is not {}", x, allowNegative ? "a number" : "a number of 0 or more"));
            ParticleCurve& c = get(ps);
            // Setting constants also turns a curve back into constants. {2, 5} gives the range 2
            // to 5; {3} puts 3 in both ends, as front and back are then the same element. The two
            // are stored in the order given, not sorted.
            c.mode = v.size() == 1 ? ParticleCurveMode::Constant : ParticleCurveMode::TwoConstants;
            c.constantMin = v.front();
            c.constantMax = v.back();
        });
    b.field<std::vector<Vector4>>(
        name + ".curve",
        [get](const PS& ps) {
            const ParticleCurve& c = get(ps);
            bool curve = c.mode == ParticleCurveMode::Curve || c.mode == ParticleCurveMode::TwoCurves;
            // Empty outside the curve modes. The setter ignores an empty list, so writing back
            // what was read does not turn a constant into a curve.
            return curve ? c.curveMax.keysAsVectors() : std::vector<Vector4>{};
        },
        [get, name](PS& ps, std::vector<Vector4> keys) {
            if (keys.empty()) return;  // not a curve: what the constants say holds
            auto curve = AnimationCurve::fromVectors(keys);
            if (!curve) return refuse(name + ".curve", "a key is not made of finite numbers");
            ParticleCurve& c = get(ps);
            c.curveMax = std::move(*curve);
            // Two curves stay two curves, so the order of .curve and .curveMin does not matter.
            // Starting from a constant, .curve gives Curve and .curveMin then gives TwoCurves; the
            // other way round, .curveMin gives TwoCurves at once and this line keeps it.
            if (c.mode != ParticleCurveMode::TwoCurves) c.mode = ParticleCurveMode::Curve;
        });
    b.field<std::vector<Vector4>>(
        name + ".curveMin",
        [get](const PS& ps) {
            const ParticleCurve& c = get(ps);
            // A single curve reads as empty here even if curveMin holds keys; otherwise writing
            // the fields back would make it TwoCurves.
            return c.mode == ParticleCurveMode::TwoCurves ? c.curveMin.keysAsVectors() : std::vector<Vector4>{};
        },
        [get, name](PS& ps, std::vector<Vector4> keys) {
            if (keys.empty()) return;
            auto curve = AnimationCurve::fromVectors(keys);
            if (!curve) return refuse(name + ".curveMin", "a key is not made of finite numbers");
            ParticleCurve& c = get(ps);
            c.curveMin = std::move(*curve);
            c.mode = ParticleCurveMode::TwoCurves;
        });
    // Kept apart from the mode: the multiplier is read and written whether the value is a constant
    // or a curve.
    b.field<float>(
        name + ".multiplier", [get](const PS& ps) { return get(ps).curveMultiplier; },
        [get, name](PS& ps, float m) {
            if (!std::isfinite(m)) return refuse(name + ".multiplier", "not a finite number");
            get(ps).curveMultiplier = m;
        });
}

// The same scheme as curveFields for a ParticleGradient, in three fields: constants, .gradient and
// .gradientMin. A gradient travels as a plain list of colours, without the keys a curve has.
template <class Get>
void gradientFields(Builder& b, const std::string& name, Get get) {
    b.field<std::vector<Color>>(
        name,
        [get](const PS& ps) {
            const ParticleGradient& g = get(ps);
            return g.mode == ParticleGradientMode::TwoColors ? std::vector<Color>{g.colorMin, g.colorMax}
                                                             : std::vector<Color>{g.colorMax};
        },
        [get, name](PS& ps, std::vector<Color> v) {
            if (v.empty() || v.size() > 2)
                return refuse(
                    name, fmt::format("{} colours given; one (a constant) or two (a range) are expected", v.size()));
            ParticleGradient& g = get(ps);
            // One colour fills both ends, two make a range, and either replaces a gradient mode.
            // The gradients themselves stay stored, but their getters return empty lists until a
            // gradient is set again.
            g.mode = v.size() == 1 ? ParticleGradientMode::Color : ParticleGradientMode::TwoColors;
            g.colorMin = v.front();
            g.colorMax = v.back();
        });
    b.field<std::vector<Color>>(
        name + ".gradient",
        [get](const PS& ps) {
            const ParticleGradient& g = get(ps);
            bool gradient = g.mode == ParticleGradientMode::Gradient || g.mode == ParticleGradientMode::TwoGradients;
            return gradient ? g.gradientMax.evenColors() : std::vector<Color>{};
        },
        [get](PS& ps, std::vector<Color> v) {
            // Empty means "no gradient here", so the mode chosen by the constants stands. To go
            // back from a gradient, set the constants.
            if (v.empty()) return;
            ParticleGradient& g = get(ps);
            g.gradientMax = Gradient::fromEvenColors(v);
            // TwoGradients is kept, so .gradientMin may be set before or after this field.
            if (g.mode != ParticleGradientMode::TwoGradients) g.mode = ParticleGradientMode::Gradient;
        });
    b.field<std::vector<Color>>(
        name + ".gradientMin",
        [get](const PS& ps) {
            const ParticleGradient& g = get(ps);
            return g.mode == ParticleGradientMode::TwoGradients ? g.gradientMin.evenColors() : std::vector<Color>{};
        },
        [get](PS& ps, std::vector<Color> v) {
            if (v.empty()) return;
            ParticleGradient& g = get(ps);
            g.gradientMin = Gradient::fromEvenColors(v);
            g.mode = ParticleGradientMode::TwoGradients;
        });
}

// For values taken without a check. T has to be named by the caller, as it cannot be deduced from
// the accessor.
template <class T, class Get>
void plainField(Builder& b, const std::string& name, Get get) {
    b.field<T>(
        name, [get](const PS& ps) { return get(ps); }, [get](PS& ps, T v) { get(ps) = v; });
}

// A number that must be finite and at least `min` (above it, with `above`).
template <class Get>
void numberField(Builder& b, const std::string& name, Get get, float min, bool above = false) {
    b.field<float>(
        name, [get](const PS& ps) { return get(ps); },
        [get, name, min, above](PS& ps, float v) {
            // The finite test is needed for NaN, which compares false with everything and would
            // pass the other two. With min 0, a value of 0 is accepted, but refused when `above`
            // is set.
            if (!std::isfinite(v) || v < min || (above && v == min))
                return refuse(name, fmt::format("{} is not a number {} {}", v, above ? "above" : "of at least", min));
            get(ps) = v;
        });
}

// `count` is the number of enumerators, which must run from 0 without gaps: with 2, the values 0
// and 1 pass. An enumerator added to E needs a higher count at the call, or it is refused.
template <class E, class Get>
void enumField(Builder& b, const std::string& name, Get get, int count) {
    b.field<int>(
        name, [get](const PS& ps) { return static_cast<int>(get(ps)); },
        [get, name, count](PS& ps, int v) {
            if (v < 0 || v >= count) return refuse(name, fmt::format("{} is not one of 0..{}", v, count - 1));
            get(ps) = static_cast<E>(v);
        });
}

// Both ends are allowed: 1..1024 accepts 1 and 1024 and refuses 0 and 1025.
template <class Get>
void intField(Builder& b, const std::string& name, Get get, int min, int max) {
    b.field<int>(
        name, [get](const PS& ps) { return get(ps); },
        [get, name, min, max](PS& ps, int v) {
            if (v < min || v > max) return refuse(name, fmt::format("{} is not in {}..{}", v, min, max));
            get(ps) = v;
        });
}

}  // namespace

void particleSystemFields(Builder& b) {
    // A minimum so low that numberField in effect asks only for a finite number; used where
    // negative values make sense.
    constexpr float kAny = -1e30f;
    // main
    numberField(
        b, "main.duration", [](auto& p) -> auto& { return p.main.duration; }, 0, true);
    plainField<bool>(
        b, "main.loop", [](auto& p) -> auto& { return p.main.loop; });
    plainField<bool>(
        b, "main.prewarm", [](auto& p) -> auto& { return p.main.prewarm; });
    curveFields(
        b, "main.startDelay", [](auto& p) -> auto& { return p.main.startDelay; }, false);
    curveFields(
        b, "main.startLifetime", [](auto& p) -> auto& { return p.main.startLifetime; }, false);
    // Negative speeds are allowed, unlike the delay, lifetime and size around it.
    curveFields(
        b, "main.startSpeed", [](auto& p) -> auto& { return p.main.startSpeed; });
    curveFields(
        b, "main.startSize", [](auto& p) -> auto& { return p.main.startSize; }, false);
    curveFields(
        b, "main.startRotation", [](auto& p) -> auto& { return p.main.startRotation; });
    gradientFields(
        b, "main.startColor", [](auto& p) -> auto& { return p.main.startColor; });
    numberField(
        b, "main.gravityModifier", [](auto& p) -> auto& { return p.main.gravityModifier; }, kAny);
    enumField<ParticleSimulationSpace>(
        b, "main.simulationSpace", [](auto& p) -> auto& { return p.main.simulationSpace; }, 2);
    enumField<ParticleScalingMode>(
        b, "main.scalingMode", [](auto& p) -> auto& { return p.main.scalingMode; }, 3);
    numberField(
        b, "main.simulationSpeed", [](auto& p) -> auto& { return p.main.simulationSpeed; }, 0);
    plainField<bool>(
        b, "main.useUnscaledTime", [](auto& p) -> auto& { return p.main.useUnscaledTime; });
    plainField<bool>(
        b, "main.playOnAwake", [](auto& p) -> auto& { return p.main.playOnAwake; });
    intField(
        b, "main.maxParticles", [](auto& p) -> auto& { return p.main.maxParticles; }, 0, PS::kParticleLimit);
    // The seed is unsigned but the field is an int, so seeds from 2^31 up read as negative:
    // 4294967295 shows as -1, and setting -1 gives 4294967295 back. No seed is lost or refused.
    b.field<int>(
        "randomSeed", [](const PS& p) { return static_cast<int>(p.randomSeed); },
        [](PS& p, int seed) { p.randomSeed = static_cast<uint32_t>(seed); });
    plainField<bool>(
        b, "useAutoRandomSeed", [](auto& p) -> auto& { return p.useAutoRandomSeed; });

    // emission
    plainField<bool>(
        b, "emission.enabled", [](auto& p) -> auto& { return p.emission.enabled; });
    curveFields(
        b, "emission.rateOverTime", [](auto& p) -> auto& { return p.emission.rateOverTime; }, false);
    curveFields(
        b, "emission.rateOverDistance", [](auto& p) -> auto& { return p.emission.rateOverDistance; }, false);
    // Each burst is packed into one vector as (time, count, cycles, interval): (0.5, 30, 3, 1) is
    // 30 particles at time 0.5, with 3 cycles and an interval of 1.
    b.field<std::vector<Vector4>>(
        "emission.bursts",
        [](const PS& p) {
            std::vector<Vector4> out;
            for (const ParticleBurst& burst : p.emission.bursts)
                out.push_back(
                    {burst.time, static_cast<float>(burst.count), static_cast<float>(burst.cycles), burst.interval});
            return out;
        },
        [](PS& p, std::vector<Vector4> list) {
            // Built apart and moved in at the end, so one bad burst refuses the whole list and the
            // old bursts stay.
            std::vector<ParticleBurst> bursts;
            for (const Vector4& v : list) {
                // NaN fails this test, since it does not equal itself. Infinity passes it but is
                // caught by the upper limits below.
                bool whole = v.y == std::floor(v.y) && v.z == std::floor(v.z);
                if (!std::isfinite(v.x) || v.x < 0 || !whole || v.y < 0 || v.y > PS::kParticleLimit || v.z < 0 ||
                    v.z > 1e6f || !std::isfinite(v.w) || v.w < 0)
                    return refuse("emission.bursts",
                                  fmt::format("({}, {}, {}, {}) is not a burst: a time of 0 or more, whole counts of "
                                              "particles and cycles, an interval of 0 or more",
                                              v.x, v.y, v.z, v.w));
                // The casts rely on the checks above, as converting a float outside int's range is
                // undefined. The ceiling of 1e6 on cycles also lies below 2^24, up to which a
                // float holds every whole number exactly, so cycles read back unchanged.
                bursts.push_back({v.x, static_cast<int>(v.y), static_cast<int>(v.z), v.w});
            }
            p.emission.bursts = std::move(bursts);
        });

    // shape
    plainField<bool>(
        b, "shape.enabled", [](auto& p) -> auto& { return p.shape.enabled; });
    enumField<ParticleShapeType>(
        b, "shape.shapeType", [](auto& p) -> auto& { return p.shape.shapeType; }, 6);
    numberField(
        b, "shape.radius", [](auto& p) -> auto& { return p.shape.radius; }, 0);
    numberField(
        b, "shape.angle", [](auto& p) -> auto& { return p.shape.angle; }, 0);
    numberField(
        b, "shape.arc", [](auto& p) -> auto& { return p.shape.arc; }, 0);
    plainField<Vector3>(
        b, "shape.boxSize", [](auto& p) -> auto& { return p.shape.boxSize; });
    numberField(
        b, "shape.randomDirectionAmount", [](auto& p) -> auto& { return p.shape.randomDirectionAmount; }, 0);

    // over lifetime
    plainField<bool>(
        b, "velocityOverLifetime.enabled", [](auto& p) -> auto& { return p.velocityOverLifetime.enabled; });
    curveFields(
        b, "velocityOverLifetime.x", [](auto& p) -> auto& { return p.velocityOverLifetime.x; });
    curveFields(
        b, "velocityOverLifetime.y", [](auto& p) -> auto& { return p.velocityOverLifetime.y; });
    curveFields(
        b, "velocityOverLifetime.z", [](auto& p) -> auto& { return p.velocityOverLifetime.z; });
    enumField<ParticleSimulationSpace>(
        b, "velocityOverLifetime.space", [](auto& p) -> auto& { return p.velocityOverLifetime.space; }, 2);
    plainField<bool>(
        b, "colorOverLifetime.enabled", [](auto& p) -> auto& { return p.colorOverLifetime.enabled; });
    gradientFields(
        b, "colorOverLifetime.color", [](auto& p) -> auto& { return p.colorOverLifetime.color; });
    plainField<bool>(
        b, "sizeOverLifetime.enabled", [](auto& p) -> auto& { return p.sizeOverLifetime.enabled; });
    curveFields(
        b, "sizeOverLifetime.size", [](auto& p) -> auto& { return p.sizeOverLifetime.size; }, false);
    plainField<bool>(
        b, "rotationOverLifetime.enabled", [](auto& p) -> auto& { return p.rotationOverLifetime.enabled; });
    curveFields(
        b, "rotationOverLifetime.angularVelocity",
        [](auto& p) -> auto& { return p.rotationOverLifetime.angularVelocity; });

    // texture-sheet animation
    auto sheet = [](auto& p) -> auto& { return p.textureSheetAnimation; };
    plainField<bool>(
        b, "textureSheetAnimation.enabled", [sheet](auto& p) -> auto& { return sheet(p).enabled; });
    intField(
        b, "textureSheetAnimation.tilesX", [sheet](auto& p) -> auto& { return sheet(p).tilesX; }, 1, 1024);
    intField(
        b, "textureSheetAnimation.tilesY", [sheet](auto& p) -> auto& { return sheet(p).tilesY; }, 1, 1024);
    enumField<ParticleAnimationKind>(
        b, "textureSheetAnimation.animation", [sheet](auto& p) -> auto& { return sheet(p).animation; }, 2);
    plainField<bool>(
        b, "textureSheetAnimation.useRandomRow", [sheet](auto& p) -> auto& { return sheet(p).useRandomRow; });
    // The range follows the most rows tilesY allows (1024, so 0..1023), not its present value, so
    // the two fields can be set in either order.
    intField(
        b, "textureSheetAnimation.rowIndex", [sheet](auto& p) -> auto& { return sheet(p).rowIndex; }, 0, 1023);
    curveFields(
        b, "textureSheetAnimation.frameOverTime", [sheet](auto& p) -> auto& { return sheet(p).frameOverTime; });
    numberField(
        b, "textureSheetAnimation.cycleCount", [sheet](auto& p) -> auto& { return sheet(p).cycleCount; }, 0);
}

// Works through the renderer's public getters and setters, where the system's fields above are
// reached directly.
void particleSystemRendererFields(ComponentTypeBuilder<ParticleSystemRenderer>& b) {
    using R = ParticleSystemRenderer;
    b.field<int>(
        "renderMode", [](const R& r) { return static_cast<int>(r.renderMode()); },
        [](R& r, int mode) {
            // The limit is taken from Mesh as the last mode, while the 4 in the message is written
            // out; a mode added after Mesh needs both changed.
            if (mode < 0 || mode > static_cast<int>(ParticleRenderMode::Mesh))
                return log::error("ParticleSystemRenderer renderMode: {} is not one of 0..4", mode);
            r.setRenderMode(static_cast<ParticleRenderMode>(mode));
        });
    // These pass member functions straight on, so a check on the value, if wanted, belongs in the
    // setter. The mesh is read and written by its name, not as a pointer.
    b.field("lengthScale", &R::lengthScale, &R::setLengthScale)
        .field("speedScale", &R::speedScale, &R::setSpeedScale)
        .field("sortingFudge", &R::sortingFudge, &R::setSortingFudge)
        .field("mesh", &R::meshName, &R::setMeshName);
}

}  // namespace engine

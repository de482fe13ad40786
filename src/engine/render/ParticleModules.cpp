/*
 * Builds varying numbers and colours and turns them into single values. Each static builder sets a
 * mode and the fields that mode reads, and evaluate then switches on the mode. Nothing here draws
 * a random number: the caller passes both the time and the pick, so a particle that keeps its pick
 * gets a steady result. The texture-sheet frame is worked out from such a curve.
 */
#include "engine/render/ParticleModules.h"

#include <algorithm>
#include <cmath>

namespace engine {

ParticleCurve ParticleCurve::between(float min, float max) {
    ParticleCurve c;
    c.mode = ParticleCurveMode::TwoConstants;
    c.constantMin = min;
    c.constantMax = max;
    return c;
}

ParticleCurve ParticleCurve::curve(AnimationCurve curve, float multiplier) {
    ParticleCurve c;
    c.mode = ParticleCurveMode::Curve;
    c.curveMax = std::move(curve);
    c.curveMultiplier = multiplier;
    return c;
}

ParticleCurve ParticleCurve::betweenCurves(AnimationCurve min, AnimationCurve max, float multiplier) {
    ParticleCurve c;
    c.mode = ParticleCurveMode::TwoCurves;
    c.curveMin = std::move(min);
    c.curveMax = std::move(max);
    c.curveMultiplier = multiplier;
    return c;
}

float ParticleCurve::evaluate(float t, float random) const {
    switch (mode) {
        case ParticleCurveMode::Constant: return constantMax;
        case ParticleCurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * random;
        case ParticleCurveMode::Curve: return curveMax.evaluate(t) * curveMultiplier;
        case ParticleCurveMode::TwoCurves: {
            float a = curveMin.evaluate(t), b = curveMax.evaluate(t);
            return (a + (b - a) * random) * curveMultiplier;
        }
    }
    return constantMax;
}

float ParticleCurve::maxValue() const {
    auto curvePeak = [this](const AnimationCurve& c) {
        // Starting from the first key, not from 0, lets keys of -3 and -1 peak at -1.
        float peak = c.keys().empty() ? 0.0f : c.keys().front().value;
        for (const Keyframe& k : c.keys()) peak = std::max(peak, k.value);
        return peak * curveMultiplier;
    };
    switch (mode) {
        case ParticleCurveMode::Constant: return constantMax;
        case ParticleCurveMode::TwoConstants: return std::max(constantMin, constantMax);
        case ParticleCurveMode::Curve: return curvePeak(curveMax);
        case ParticleCurveMode::TwoCurves: return std::max(curvePeak(curveMin), curvePeak(curveMax));
    }
    return constantMax;
}

ParticleGradient ParticleGradient::between(Color min, Color max) {
    ParticleGradient g;
    g.mode = ParticleGradientMode::TwoColors;
    g.colorMin = min;
    g.colorMax = max;
    return g;
}

ParticleGradient ParticleGradient::gradient(Gradient gradient) {
    ParticleGradient g;
    g.mode = ParticleGradientMode::Gradient;
    g.gradientMax = std::move(gradient);
    return g;
}

ParticleGradient ParticleGradient::betweenGradients(Gradient min, Gradient max) {
    ParticleGradient g;
    g.mode = ParticleGradientMode::TwoGradients;
    g.gradientMin = std::move(min);
    g.gradientMax = std::move(max);
    return g;
}

Color ParticleGradient::evaluate(float t, float random) const {
    switch (mode) {
        case ParticleGradientMode::Color: return colorMax;
        // The pick blends, so colours between the two come out as well as the ends.
        case ParticleGradientMode::TwoColors: return Color::lerp(colorMin, colorMax, random);
        case ParticleGradientMode::Gradient: return gradientMax.evaluate(t);
        case ParticleGradientMode::TwoGradients:
            return Color::lerp(gradientMin.evaluate(t), gradientMax.evaluate(t), random);
    }
    return colorMax;
}

int ParticleTextureSheetAnimationModule::frameAt(float age, float random, int row) const {
    const int frames = frameCount();
    // Without this, a sheet with no tiles would divide by zero at the modulo below.
    if (frames <= 0) return 0;
    float progress = frameOverTime.evaluate(age, random) * cycleCount;
    // Keeps the fraction of the current cycle, also below zero: -0.25 becomes 0.75. On a 4 x 2
    // sheet a progress of 0.6 gives frame 4, or in row 1 column 2, frame 6.
    progress -= std::floor(progress);
    int frame = animation == ParticleAnimationKind::WholeSheet
                    ? static_cast<int>(std::floor(progress * static_cast<float>(frames)))
                    : static_cast<int>(std::floor(progress * static_cast<float>(tilesX))) + row * tilesX;
    // Folds a row outside the sheet back in: with 8 frames, 13 becomes 5 and -3 becomes 5.
    frame %= frames;
    return frame < 0 ? frame + frames : frame;
}

}  // namespace engine

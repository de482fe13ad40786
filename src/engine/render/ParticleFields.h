#pragma once
// The template fields of particle systems and their renderers. A module's setting is a field
// named "<module>.<setting>" ("main.startLifetime", "emission.bursts", "shape.radius").
//
// A varying number ("main.startSize") is a list of one number (a constant) or two (a random
// pick between them); "<name>.curve" (keys as (time, value, in tangent, out tangent)) makes it a
// curve, "<name>.curveMin" with it a random pick between two curves, and "<name>.multiplier"
// scales the curves. A varying colour ("main.startColor") is a list of one colour or two (a
// random pick); "<name>.gradient" (colours spread evenly from 0 to 1) makes it a gradient, and
// "<name>.gradientMin" with it a pick between two. Bursts are (time, count, cycles, interval).
// Enumerations are numbers in the order their C++ types declare them.
//
// A value that makes no sense (a negative duration or particle count, an unknown shape) is
// refused with an error line, and the setting keeps what it had.
#include "engine/scene/ComponentRegistry.h"

namespace engine {

class ParticleSystem;
class ParticleSystemRenderer;

void particleSystemFields(ComponentTypeBuilder<ParticleSystem>& b);
// Its own fields; the ones every renderer has come from rendererFields.
void particleSystemRendererFields(ComponentTypeBuilder<ParticleSystemRenderer>& b);

}  // namespace engine

// Particle systems for scripts: playing, stopping, pausing and simulating them (with their
// sub-systems unless told otherwise), what they hold, and the main settings as properties.
// Varying start values read and write as plain numbers (a constant); their ranges and curves
// come from templates.
#include "engine/lua/ClassBinder.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/render/bindings/ScriptEnums.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Gives Lua scripts the particle system, its renderer and three tables of named numbers. Numbers a
// script sets pass through a check first: checked for floats, enumFromScript for enumerations,
// range tests in place for the duration and the particle limit. A refused number throws before the
// setting is touched, so the old value stays. Settings are read and written directly in the
// system's main and emission blocks, while playback goes through its methods. The empty structs
// carry no data: the binder keys classes by C++ type, so each table needs a type of its own.
struct StopBehaviorNames {};
struct SimulationSpaceNames {};
struct RenderModeNames {};

// Returns v unchanged, so the test can wrap a value right where it is passed or assigned. The
// bound is inclusive: with a min of 0, 0 passes and -0.5 throws "... must be a finite number of at
// least 0, got -0.500000".
float checked(float v, float min, const char* what) {
    // NaN needs the isfinite test, because every comparison with it is false and v < min alone
    // would let it through.
    if (!std::isfinite(v) || v < min)
        throw std::invalid_argument(std::string(what) + " must be a finite number of at least " +
                                    std::to_string(static_cast<int>(min)) + ", got " + std::to_string(v));
    return v;
}

// A start value as a number: the constant (the top of a range or the curve's multiplier).
float numberOf(const ParticleCurve& c) {
    // The result is one number, so variation is lost on reading: a range of 2..5 reads as 5, and
    // writing that 5 back puts a plain constant in place of the range. Modes other than the two
    // curve modes read constantMax, so a plain constant has to be held there too.
    return c.mode == ParticleCurveMode::Curve || c.mode == ParticleCurveMode::TwoCurves ? c.curveMultiplier
                                                                                          : c.constantMax;
}

}  // namespace

// The names bound here are the five that addRenderBindings lists for this step. A class or table
// added here needs its name there as well, or using it first would not run the step.
void registerParticles(LuaState& lua) {
    // The numbers are taken from the C++ enumerators, so scripts that use the names follow along
    // if the values change.
    bindEnumeration<StopBehaviorNames>(
        lua, "ParticleSystemStopBehavior",
        {{"StopEmittingAndClear", static_cast<int>(ParticleStopBehavior::StopEmittingAndClear)},
         {"StopEmitting", static_cast<int>(ParticleStopBehavior::StopEmitting)}});
    bindEnumeration<SimulationSpaceNames>(lua, "ParticleSystemSimulationSpace",
                                          {{"Local", static_cast<int>(ParticleSimulationSpace::Local)},
                                           {"World", static_cast<int>(ParticleSimulationSpace::World)}});
    // Billboard and Mesh are also the bounds that the renderMode setter checks against, so the
    // other modes must keep values between them.
    bindEnumeration<RenderModeNames>(lua, "ParticleSystemRenderMode",
                                     {{"Billboard", static_cast<int>(ParticleRenderMode::Billboard)},
                                      {"Stretch", static_cast<int>(ParticleRenderMode::Stretch)},
                                      {"HorizontalBillboard", static_cast<int>(ParticleRenderMode::HorizontalBillboard)},
                                      {"VerticalBillboard", static_cast<int>(ParticleRenderMode::VerticalBillboard)},
                                      {"Mesh", static_cast<int>(ParticleRenderMode::Mesh)}});

    using PS = ParticleSystem;
    // For every method here that takes withChildren, leaving it out means true; a script passes
    // false to reach this system alone.
    ClassBinder<PS>(lua, "ParticleSystem", "Engine")
        .base<Component>()
        .function("play", [](PS& ps, std::optional<bool> withChildren) { ps.play(withChildren.value_or(true)); },
                  {"withChildren"})
        .function("stop",
                  [](PS& ps, std::optional<bool> withChildren, std::optional<int> behavior) {
                      // Without a behavior this stops with StopEmitting, not StopEmittingAndClear.
                      // The default takes the same path through enumFromScript as a script's own
                      // number. StopEmittingAndClear is given as the lower bound, so its value
                      // must not be above that of StopEmitting, or every number would be refused,
                      // the default included.
                      ps.stop(withChildren.value_or(true),
                              enumFromScript(behavior.value_or(static_cast<int>(ParticleStopBehavior::StopEmitting)),
                                             ParticleStopBehavior::StopEmittingAndClear,
                                             ParticleStopBehavior::StopEmitting, "ParticleSystemStopBehavior"));
                  },
                  {"withChildren", "stopBehavior"})
        .function("pause", [](PS& ps, std::optional<bool> withChildren) { ps.pause(withChildren.value_or(true)); },
                  {"withChildren"})
        .function("clear", [](PS& ps, std::optional<bool> withChildren) { ps.clear(withChildren.value_or(true)); },
                  {"withChildren"})
        .function("simulate",
                  [](PS& ps, float seconds, std::optional<bool> withChildren, std::optional<bool> restart) {
                      // A time of 0 is accepted, a negative one is refused before the system is
                      // touched. Restart is passed as true when left out, so a script that wants
                      // to go on from the current state must pass false.
                      ps.simulate(checked(seconds, 0, "the time to simulate"), withChildren.value_or(true),
                                  restart.value_or(true));
                  },
                  {"t", "withChildren", "restart"})
        .function("isAlive", [](PS& ps, std::optional<bool> withChildren) { return ps.isAlive(withChildren.value_or(true)); },
                  {"withChildren"})
        .property("isPlaying", &PS::isPlaying)
        .property("isPaused", &PS::isPaused)
        .property("isStopped", &PS::isStopped)
        .property("isEmitting", &PS::isEmitting)
        .property("particleCount", &PS::particleCount)
        .property("time", &PS::time)
        .property("playbackSpeed", &PS::playbackSpeed,
                  [](PS& ps, float v) { ps.setPlaybackSpeed(checked(v, 0, "the playback speed")); })
        .property("duration", [](PS& ps) { return ps.main.duration; },
                  [](PS& ps, float v) {
                      // Written out instead of calling checked, whose lower bound is inclusive and
                      // would let a duration of 0 through. Negating the whole condition also
                      // catches NaN.
                      if (!(std::isfinite(v) && v > 0))
                          throw std::invalid_argument("the duration must be a finite number of seconds above 0, got " +
                                                      std::to_string(v));
                      ps.main.duration = v;
                  })
        .property("loop", [](PS& ps) { return ps.main.loop; }, [](PS& ps, bool v) { ps.main.loop = v; })
        .property("prewarm", [](PS& ps) { return ps.main.prewarm; }, [](PS& ps, bool v) { ps.main.prewarm = v; })
        .property("startDelay", [](PS& ps) { return numberOf(ps.main.startDelay); },
                  [](PS& ps, float v) { ps.main.startDelay = checked(v, 0, "the start delay"); })
        .property("startLifetime", [](PS& ps) { return numberOf(ps.main.startLifetime); },
                  [](PS& ps, float v) { ps.main.startLifetime = checked(v, 0, "the start lifetime"); })
        .property("startSpeed", [](PS& ps) { return numberOf(ps.main.startSpeed); },
                  [](PS& ps, float v) { ps.main.startSpeed = checked(v, -1e30f, "the start speed"); })
        .property("startSize", [](PS& ps) { return numberOf(ps.main.startSize); },
                  [](PS& ps, float v) { ps.main.startSize = checked(v, 0, "the start size"); })
        .property("startRotation", [](PS& ps) { return numberOf(ps.main.startRotation); },
                  [](PS& ps, float v) { ps.main.startRotation = checked(v, -1e30f, "the start rotation"); })
        .property("startColor", [](PS& ps) { return ps.main.startColor.evaluate(0, 1); },
                  [](PS& ps, Color c) { ps.main.startColor = c; })
        .property("gravityModifier", [](PS& ps) { return ps.main.gravityModifier; },
                  [](PS& ps, float v) { ps.main.gravityModifier = checked(v, -1e30f, "the gravity modifier"); })
        .property("simulationSpace", [](PS& ps) { return static_cast<int>(ps.main.simulationSpace); },
                  [](PS& ps, int v) {
                      // The check runs before the assignment, so a number outside Local..World
                      // leaves the current space as it was.
                      ps.main.simulationSpace = enumFromScript(v, ParticleSimulationSpace::Local,
                                                               ParticleSimulationSpace::World,
                                                               "ParticleSystemSimulationSpace");
                  })
        .property("useUnscaledTime", [](PS& ps) { return ps.main.useUnscaledTime; },
                  [](PS& ps, bool v) { ps.main.useUnscaledTime = v; })
        .property("playOnAwake", [](PS& ps) { return ps.main.playOnAwake; }, [](PS& ps, bool v) { ps.main.playOnAwake = v; })
        .property("maxParticles", [](PS& ps) { return ps.main.maxParticles; },
                  [](PS& ps, int v) {
                      // Both ends are allowed: 0 and kParticleLimit itself pass, -1 and
                      // kParticleLimit + 1 throw.
                      if (v < 0 || v > PS::kParticleLimit)
                          throw std::invalid_argument("the particle limit must be in 0.." +
                                                      std::to_string(PS::kParticleLimit) + ", got " + std::to_string(v));
                      ps.main.maxParticles = v;
                  })
        .property("emissionRate", [](PS& ps) { return numberOf(ps.emission.rateOverTime); },
                  [](PS& ps, float v) { ps.emission.rateOverTime = checked(v, 0, "the emission rate"); })
        .property("emissionEnabled", [](PS& ps) { return ps.emission.enabled; },
                  [](PS& ps, bool v) { ps.emission.enabled = v; });

    using R = ParticleSystemRenderer;
    // Renderer, the base named here, is bound by registerMeshes and not by this step. The floor of
    // -1e30 given for the scales and the sorting fudge lets negative numbers such as -2 through,
    // as it does for the start speed, start rotation and gravity modifier above.
    ClassBinder<R>(lua, "ParticleSystemRenderer", "Engine")
        .base<Renderer>()
        .property("renderMode", [](R& r) { return static_cast<int>(r.renderMode()); },
                  [](R& r, int v) {
                      // Only the two ends are compared, so the three modes between Billboard and
                      // Mesh pass without being named. A mode added after Mesh would be refused
                      // until this bound is moved.
                      r.setRenderMode(enumFromScript(v, ParticleRenderMode::Billboard, ParticleRenderMode::Mesh,
                                                     "ParticleSystemRenderMode"));
                  })
        .property("lengthScale", &R::lengthScale, [](R& r, float v) { r.setLengthScale(checked(v, -1e30f, "the length scale")); })
        .property("speedScale", &R::speedScale, [](R& r, float v) { r.setSpeedScale(checked(v, -1e30f, "the speed scale")); })
        .property("sortingFudge", &R::sortingFudge,
                  [](R& r, float v) { r.setSortingFudge(checked(v, -1e30f, "the sorting fudge")); });
}

}  // namespace engine

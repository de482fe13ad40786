/*
 * Runs particle systems on the CPU: an engine stage handler advances the listed systems, and each
 * step first moves and retires the live particles, then emits new ones. Live particles sit packed
 * at the front of parallel arrays, below a count. The playback calls change two things, the state
 * and whether the system is emitting, and the stepping code reads both. Restarting resets the
 * clock, the emission owed and the buffers before stepping begins. The reading methods at the end
 * derive size, colour, frame and bounds from the stored start values without changing the
 * simulation.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// The longest step simulate() and prewarming take at once, so that a long simulation emits and
// moves as a run of frames would.
constexpr float kSimulateStep = 1.0f / 30.0f;
// A cycle shorter than this would make a frame walk through thousands of cycles.
constexpr float kShortestDuration = 0.001f;
// The most that simulate() and prewarming run at once (18,000 steps): anything longer would
// stall the frame that asked for it.
constexpr float kLongestSimulation = 600;
// Emission owed is rounded up from this close below a whole particle, so that rates that
// add up to whole numbers in decimal give them despite float steps.
constexpr double kCarrySlack = 1e-4;

// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<ParticleSystem*>& enabledSystems() {
    static auto* list = new std::vector<ParticleSystem*>;
    return *list;
}

// The engine whose animation stage advances the systems. The handler's captured token clears
// it when the engine drops its handlers, so a later engine gets a handler of its own.
Engine* hookedEngine = nullptr;
struct HookToken {
    ~HookToken() { hookedEngine = nullptr; }
};

// Runs at every enable and returns early when the current engine is already hooked, so systems are
// not advanced twice a frame. The token is shared so that copies of the handler clear the hook
// once, when the last copy goes.
void hookStage() {
    Engine* engine = Engine::current();
    if (!engine || hookedEngine == engine) return;
    hookedEngine = engine;
    auto token = std::make_shared<HookToken>();
    engine->addStageHandler(Stage::Animation, StagePosition::Main, [engine, token] {
        ParticleSystem::advanceAll(engine->time().deltaTime(), engine->time().unscaledDeltaTime());
    });
}

// An even height z with an even angle covers the sphere evenly, where two even angles would crowd
// the poles. For z = 0.6 the ring's radius is 0.8. The max keeps rounding from handing sqrt a
// negative number.
Vector3 randomUnitVector(Random& random) {
    float z = random.range(-1.0f, 1.0f), phi = random.range(0.0f, 2 * kPi);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

}  // namespace

// Keeps the arrays at one length, so an index below count is valid in each. Shrinking drops the
// particles past the end: 800 live ones cut to 500 leave a count of 500.
void ParticleSystem::Buffer::resize(size_t n) {
    position.resize(n);
    velocity.resize(n);
    rotation.resize(n);
    startSize.resize(n);
    startLifetime.resize(n);
    remaining.resize(n);
    random.resize(n);
    startColor.resize(n);
    count = std::min(count, static_cast<int>(n));
}

// Overwrites one particle with another. A new per-particle array has to be added here, in resize
// and in emit, or particles would swap values when one dies.
void ParticleSystem::Buffer::moveTo(int from, int to) {
    auto f = static_cast<size_t>(from), t = static_cast<size_t>(to);
    position[t] = position[f];
    velocity[t] = velocity[f];
    rotation[t] = rotation[f];
    startSize[t] = startSize[f];
    startLifetime[t] = startLifetime[f];
    remaining[t] = remaining[f];
    random[t] = random[f];
    startColor[t] = startColor[f];
}

ParticleSystem::ParticleSystem() : random_(Random::shared().seed()) {}

// The list holds raw pointers, so a system must leave it before its memory goes. Leaving twice
// does nothing.
ParticleSystem::~ParticleSystem() { unlist(); }

void ParticleSystem::onEnable() {
    hookStage();
    if (listSlot_ < 0) {
        listSlot_ = static_cast<int>(enabledSystems().size());
        enabledSystems().push_back(this);
    }
    // Children are left out: each system starts itself when it is enabled.
    if (main.playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    // Clearing leaves the system stopped, so the next play restarts it and does not resume it.
    stop(false, ParticleStopBehavior::StopEmittingAndClear);
    unlist();
}

void ParticleSystem::onDestroy() { unlist(); }

void ParticleSystem::unlist() {
    if (listSlot_ < 0) return;
    auto& list = enabledSystems();
    // The last system takes the slot: the order of advancing does not matter.
    list[static_cast<size_t>(listSlot_)] = list.back();
    // Tell the moved system its new slot, or its own removal would later take out the wrong entry.
    // If this system is the last entry, the line writes to itself, which is why -1 is set
    // afterwards.
    list[static_cast<size_t>(listSlot_)]->listSlot_ = listSlot_;
    list.pop_back();
    listSlot_ = -1;
}

void ParticleSystem::advanceAll(float deltaTime, float unscaledDeltaTime) {
    auto& list = enabledSystems();
    for (size_t i = 0; i < list.size(); ++i) {
        ParticleSystem& ps = *list[i];
        // A stopped system still steps while it has particles, so they live out their time. A
        // paused one is skipped and stays frozen.
        bool moving = ps.state_ == State::Playing || (ps.state_ == State::Stopped && ps.particles_.count > 0);
        if (moving) ps.step((ps.main.useUnscaledTime ? unscaledDeltaTime : deltaTime) * ps.main.simulationSpeed);
    }
}

// Applies f to this system and, if asked, to those on all objects below it. The walk goes on
// through objects that have no system, so a grandchild under a plain object is reached. Self is a
// template parameter so that const callers can use it, and the lambda is handed to itself because
// it cannot name itself.
template <class Self, class F>
void ParticleSystem::forTree(Self& self, bool withChildren, F&& f) {
    f(self);
    if (!withChildren || !self.gameObject()) return;
    auto walk = [&f](auto& walkOn, Transform* t) -> void {
        for (int i = 0; i < t->childCount(); ++i) {
            Transform* child = t->child(i);
            if (auto* ps = child->gameObject()->template getComponent<ParticleSystem>()) f(*ps);
            walkOn(walkOn, child);
        }
    };
    walk(walk, self.transform());
}

// Resumes a system paused while emitting; one that is paused after emission ended, or stopped,
// starts a new run. Particles still alive are kept, as restart does not clear them. A system
// already playing is left alone, even if it is only waiting for its last particles.
void ParticleSystem::play(bool withChildren) {
    forTree(*this, withChildren, [](ParticleSystem& ps) {
        if (ps.state_ == State::Paused && ps.emitting_)
            ps.state_ = State::Playing;
        else if (ps.state_ != State::Playing)
            ps.restart();
    });
}

void ParticleSystem::stop(bool withChildren, ParticleStopBehavior behavior) {
    forTree(*this, withChildren, [behavior](ParticleSystem& ps) {
        ps.emitting_ = false;
        ps.state_ = State::Stopped;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.particles_.count = 0;
    });
}

// Also freezes a stopped system whose particles are still alive. The emitting flag is untouched,
// and play reads it to choose between resuming and restarting.
void ParticleSystem::pause(bool withChildren) {
    forTree(*this, withChildren, [](ParticleSystem& ps) {
        if (ps.state_ == State::Playing || ps.particles_.count > 0) ps.state_ = State::Paused;
    });
}

void ParticleSystem::clear(bool withChildren) {
    forTree(*this, withChildren, [](ParticleSystem& ps) { ps.particles_.count = 0; });
}

// Steps the system directly, so simulationSpeed is not applied here. It ends paused when anything
// is left to show, which keeps the next frame from moving the result on.
void ParticleSystem::simulate(float seconds, bool withChildren, bool restart) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kLongestSimulation) {
        log::error("ParticleSystem {}: simulating {} seconds; {} to {} are simulated", name(), seconds, 0,
                   kLongestSimulation);
        // Out-of-range input is pulled in: 700 becomes 600 and -1 becomes 0. Infinity and NaN
        // become 0.
        seconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kLongestSimulation) : 0.0f;
    }
    forTree(*this, withChildren, [seconds, restart](ParticleSystem& ps) {
        if (restart || !ps.started_) {
            ps.particles_.count = 0;
            ps.restart();
        }
        // The last step takes what is left: 0.05 seconds runs as about 0.033 and 0.017.
        for (float left = seconds; left > 0; left -= kSimulateStep) ps.step(std::min(left, kSimulateStep));
        ps.state_ = ps.emitting_ || ps.particles_.count > 0 ? State::Paused : State::Stopped;
    });
}

// One live system is enough. A system that is emitting but has no particles yet counts, also while
// paused, and so does a stopped one with particles left.
bool ParticleSystem::isAlive(bool withChildren) const {
    bool alive = false;
    forTree(*this, withChildren, [&alive](const ParticleSystem& ps) {
        alive = alive || (ps.emitting_ && ps.state_ != State::Stopped) || ps.particles_.count > 0;
    });
    return alive;
}

int ParticleSystem::capacity() const { return std::clamp(main.maxParticles, 0, kParticleLimit); }

// The order matters. Seeding comes before any draw, so a fixed seed repeats the run, and the state
// and emitting flag are set before prewarming, whose steps need them.
void ParticleSystem::restart() {
    if (!useAutoRandomSeed) random_.initState(randomSeed);
    started_ = true;
    state_ = State::Playing;
    emitting_ = true;
    time_ = 0;
    rateCarry_ = 0;
    delayLeft_ = 0;
    particles_.resize(static_cast<size_t>(capacity()));
    // Starting from the present position keeps movement made before the restart from counting as
    // distance to emit for.
    lastWorldPosition_ = transform() ? transform()->position() : Vector3{};
    if (main.loop && main.prewarm) {
        // A whole cycle ends where the next begins: time_ is back at 0.
        const float cycle = std::clamp(main.duration, kShortestDuration, kLongestSimulation);
        for (float left = cycle; left > 0; left -= kSimulateStep) step(std::min(left, kSimulateStep));
    }
    // Set after prewarming; an earlier delay would use up part of the prewarmed cycle without
    // emitting.
    delayLeft_ = std::max(0.0f, main.startDelay.evaluate(0, random_.value()));
}

void ParticleSystem::step(float seconds) {
    // Written this way round so that NaN is refused along with zero and negative steps.
    if (!(seconds > 0)) return;
    // Moving comes before emitting, so a new particle stays where it was born until the next step.
    // It also lets old particles move during a start delay.
    integrate(seconds);
    if (!emitting_) {
        if (particles_.count == 0 && state_ == State::Playing) state_ = State::Stopped;
        return;
    }
    if (delayLeft_ > 0) {
        delayLeft_ -= seconds;
        if (delayLeft_ >= 0) return;
        // The part of the step past the delay still emits: a delay of 0.02 in a step of 0.05
        // leaves 0.03.
        seconds = -delayLeft_;
        delayLeft_ = 0;
    }
    const float duration = std::max(main.duration, kShortestDuration);
    if (emission.enabled && emission.rateOverDistance.maxValue() > 0 && transform()) {
        Vector3 here = transform()->position();
        // Adds to the same carry as the rate over time, which emitOver pays out below: 2 a unit
        // over 3 units owes 6 particles.
        rateCarry_ += emission.rateOverDistance.evaluate(time_ / duration, random_.value()) *
                      Vector3::distance(here, lastWorldPosition_);
        lastWorldPosition_ = here;
    }
    // Splits the step where a cycle ends, so that curves and bursts start over at the right
    // moment. With a duration of 1, a step of 0.3 from 0.9 emits over 0.9 to 1 and then over 0 to
    // 0.2. A system that does not loop stops emitting here, but its state stays Playing until the
    // last particle is gone.
    for (float left = seconds; left > 0 && emitting_;) {
        float span = std::min(left, duration - time_);
        emitOver(time_, time_ + span);
        time_ += span;
        left -= span;
        if (time_ >= duration) {
            if (main.loop) {
                time_ = 0;
            } else {
                time_ = duration;
                emitting_ = false;
            }
        }
    }
}

void ParticleSystem::integrate(float seconds) {
    Buffer& b = particles_;
    const size_t n = static_cast<size_t>(b.count);
    if (n == 0) return;
    const bool local = main.simulationSpace == ParticleSimulationSpace::Local;
    // Gravity points down in the world, while local particles are stored in the object's rotated
    // frame, so it is turned back into that frame.
    const Quaternion toSimulation = local && transform() ? transform()->rotation().inverse() : Quaternion::identity();
    const Vector3 gravity = toSimulation * Vector3{0, -9.81f * main.gravityModifier * seconds, 0};
    Vector3* position = b.position.data();
    Vector3* velocity = b.velocity.data();
    float* remaining = b.remaining.data();
    for (size_t i = 0; i < n; ++i) {
        remaining[i] -= seconds;
        velocity[i] += gravity;
        // Uses the velocity already changed by gravity: with a modifier of 1 and a step of 0.1, a
        // resting particle gains -0.981 and moves -0.0981.
        position[i] += velocity[i] * seconds;
    }
    if (velocityOverLifetime.enabled) {
        // The module's velocity moves the particle without becoming part of its own velocity.
        const bool convert = local != (velocityOverLifetime.space == ParticleSimulationSpace::Local);
        const Quaternion turn = !convert ? Quaternion::identity()
                                : local  ? toSimulation
                                         : (transform() ? transform()->rotation() : Quaternion::identity());
        for (size_t i = 0; i < n; ++i) {
            float t = age(i), r = b.random[i];
            Vector3 v{velocityOverLifetime.x.evaluate(t, r), velocityOverLifetime.y.evaluate(t, r),
                      velocityOverLifetime.z.evaluate(t, r)};
            position[i] += (turn * v) * seconds;
        }
    }
    if (rotationOverLifetime.enabled)
        for (size_t i = 0; i < n; ++i)
            b.rotation[i] += rotationOverLifetime.angularVelocity.evaluate(age(i), b.random[i]) * seconds;
    for (int i = 0; i < b.count;) {
        // The last particle fills the gap, so i stays put to check the one just moved in. This
        // keeps the arrays packed but changes the particles' order.
        if (remaining[i] > 0) {
            ++i;
            continue;
        }
        b.moveTo(b.count - 1, i);
        --b.count;
    }
}

// Emits what falls due in [from, to). The open end gives a burst on the border of two spans to the
// later one, so it fires once.
void ParticleSystem::emitOver(float from, float to) {
    if (!emission.enabled) return;
    const float duration = std::max(main.duration, kShortestDuration);
    // Fractions carry over between steps: 10 a second over 1/30 of a second owes a third of a
    // particle, and the third step emits it.
    rateCarry_ += static_cast<double>(emission.rateOverTime.evaluate(from / duration, random_.value())) * (to - from);
    int count = 0;
    if (rateCarry_ > 0) {
        double whole = std::floor(rateCarry_ + kCarrySlack);
        // Rounding up can take more than was owed: 0.99995 pays out 1, and the max stops the carry
        // from going below zero.
        rateCarry_ = std::max(0.0, rateCarry_ - whole);
        count = static_cast<int>(std::min(whole, static_cast<double>(kParticleLimit)));
    }
    for (const ParticleBurst& burst : emission.bursts) {
        if (burst.count <= 0) continue;
        double first = 0, end = 0;  // the bursts of this entry due in [from, to)
        // A single burst needs no interval, and an interval of zero or less must not reach the
        // division below.
        if (burst.interval <= 0 || burst.cycles == 1) {
            end = burst.time >= from && burst.time < to ? 1 : 0;
        } else {
            // Burst numbers, counted from 0. With time 0.5, interval 0.25 and 3 cycles, the span
            // [0.5, 1) gives first 0 and end 2, so two bursts. Zero cycles leave the end uncapped.
            first = std::max(0.0, std::ceil((static_cast<double>(from) - burst.time) / burst.interval));
            end = std::max(0.0, std::ceil((static_cast<double>(to) - burst.time) / burst.interval));
            if (burst.cycles > 0) end = std::min(end, static_cast<double>(burst.cycles));
        }
        // Summed in double and capped before the cast, because a tiny interval with a large count
        // could overflow an int.
        if (end > first)
            count = static_cast<int>(std::min<double>(kParticleLimit, count + (end - first) * burst.count));
    }
    emit(count);
}

// The scale applied to birth positions. In local space simulationToWorld already applies the
// Hierarchy and Local scales; using them here too would turn a scale of 2 into 4. Shape scaling is
// left out of that matrix, so it is applied here in both spaces.
Vector3 ParticleSystem::shapeScale() const {
    if (!transform()) return Vector3::one();
    const bool local = main.simulationSpace == ParticleSimulationSpace::Local;
    switch (main.scalingMode) {
        case ParticleScalingMode::Hierarchy: return local ? Vector3::one() : transform()->lossyScale();
        case ParticleScalingMode::Local: return local ? Vector3::one() : transform()->localScale();
        case ParticleScalingMode::Shape: return transform()->lossyScale();
    }
    return Vector3::one();
}

void ParticleSystem::emit(int count) {
    const int cap = capacity();
    // Makes room when maxParticles was raised during a run.
    if (particles_.position.size() < static_cast<size_t>(cap)) particles_.resize(static_cast<size_t>(cap));
    // Particles beyond the free room are dropped, not owed. If maxParticles fell below the live
    // count, this goes negative and nothing is emitted.
    count = std::min(count, cap - particles_.count);
    if (count <= 0) return;
    const float t = time_ / std::max(main.duration, kShortestDuration);
    const bool world = main.simulationSpace == ParticleSimulationSpace::World && transform();
    const Vector3 scale = shapeScale();
    const Vector3 origin = world ? transform()->position() : Vector3{};
    const Quaternion turn = world ? transform()->rotation() : Quaternion::identity();
    Buffer& b = particles_;
    for (int k = 0; k < count; ++k) {
        float lifetime = main.startLifetime.evaluate(t, random_.value());
        // A lifetime that is zero, negative or NaN uses up its place in the batch without making a
        // particle.
        if (!(lifetime > 0)) continue;
        Vector3 position, direction;
        sampleShape(position, direction);
        float speed = main.startSpeed.evaluate(t, random_.value());
        auto i = static_cast<size_t>(b.count++);
        b.position[i] = origin + turn * Vector3::scale(position, scale);
        b.velocity[i] = turn * direction * speed;
        b.rotation[i] = main.startRotation.evaluate(t, random_.value());
        b.startSize[i] = std::max(0.0f, main.startSize.evaluate(t, random_.value()));
        b.startColor[i] = main.startColor.evaluate(t, random_.value());
        b.startLifetime[i] = lifetime;
        b.remaining[i] = lifetime;
        // Drawn once and kept for life, so picks between two curves or colours do not flicker from
        // step to step.
        b.random[i] = random_.value();
    }
}

// Gives a position before scaling and a direction of unit length, both in the object's own frame.
// The defaults, the origin and +Z, stand when the shape is off, and the box keeps the +Z.
void ParticleSystem::sampleShape(Vector3& position, Vector3& direction) {
    position = {};
    direction = {0, 0, 1};
    if (!shape.enabled) return;
    const float radius = std::max(0.0f, shape.radius);
    const float arc = std::clamp(shape.arc, 0.0f, 360.0f) * kDeg2Rad;
    switch (shape.shapeType) {
        case ParticleShapeType::Sphere:
        case ParticleShapeType::Hemisphere: {
            direction = randomUnitVector(random_);
            if (shape.shapeType == ParticleShapeType::Hemisphere) direction.z = std::fabs(direction.z);
            // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a
            // draw of 0.125 lands at half the radius.
            position = direction * (radius * std::cbrt(random_.value()));
            break;
        }
        case ParticleShapeType::Cone: {
            // The square root spreads particles evenly over the disc. The same value sets the
            // tilt, so the centre goes straight and the rim at the full angle: with 25 degrees, a
            // particle halfway out leaves at 12.5.
            float phi = random_.value() * arc, along = std::sqrt(random_.value());
            float tilt = std::clamp(shape.angle, 0.0f, 90.0f) * kDeg2Rad * along;
            position = {std::cos(phi) * radius * along, std::sin(phi) * radius * along, 0};
            direction = {std::cos(phi) * std::sin(tilt), std::sin(phi) * std::sin(tilt), std::cos(tilt)};
            break;
        }
        case ParticleShapeType::Box:
            position = {random_.range(-0.5f, 0.5f) * shape.boxSize.x, random_.range(-0.5f, 0.5f) * shape.boxSize.y,
                        random_.range(-0.5f, 0.5f) * shape.boxSize.z};
            break;
        case ParticleShapeType::Circle: {
            float phi = random_.value() * arc;
            direction = {std::cos(phi), std::sin(phi), 0};
            position = direction * (radius * std::sqrt(random_.value()));
            break;
        }
        case ParticleShapeType::Edge:
            position = {random_.range(-radius, radius), 0, 0};
            direction = {0, 1, 0};
            break;
    }
    if (shape.randomDirectionAmount > 0) {
        float amount = std::min(shape.randomDirectionAmount, 1.0f);
        Vector3 blended = Vector3::lerp(direction, randomUnitVector(random_), amount).normalized();
        // Opposite directions can cancel out to zero length; the shape's own direction is then
        // kept.
        if (blended.sqrMagnitude() > 0) direction = blended;
    }
}

// A lifetime of 4 with 1 second remaining gives 0.75. The clamp matters within integrate, where an
// expired particle has a negative remainder until it is removed.
float ParticleSystem::age(size_t i) const {
    float life = particles_.startLifetime[i];
    return life > 0 ? std::clamp(1 - particles_.remaining[i] / life, 0.0f, 1.0f) : 1.0f;
}

// Worked out afresh from the start size at each call, so nothing accumulates. The index must be
// below the live count; it is not checked.
float ParticleSystem::sizeOf(int index) const {
    auto i = static_cast<size_t>(index);
    float s = particles_.startSize[i];
    return sizeOverLifetime.enabled ? s * sizeOverLifetime.size.evaluate(age(i), particles_.random[i]) : s;
}

Color ParticleSystem::colorOf(int index) const {
    auto i = static_cast<size_t>(index);
    Color c = particles_.startColor[i];
    return colorOverLifetime.enabled ? c * colorOverLifetime.color.evaluate(age(i), particles_.random[i]) : c;
}

int ParticleSystem::rowOf(int index) const {
    const int rows = std::max(textureSheetAnimation.tilesY, 1);
    if (!textureSheetAnimation.useRandomRow) return std::clamp(textureSheetAnimation.rowIndex, 0, rows - 1);
    // Its own pick, not the one the over-lifetime curves read, so rows and sizes do not go together.
    float pick = particles_.random[static_cast<size_t>(index)] * 7919.0f;
    // The fraction of the product makes the row: a random of 0.5 gives 3959.5, and 0.5 of 4 rows
    // is row 2. The min guards against rounding up to a row too many.
    return std::min(static_cast<int>((pick - std::floor(pick)) * static_cast<float>(rows)), rows - 1);
}

int ParticleSystem::frameOf(int index) const {
    if (!textureSheetAnimation.enabled || textureSheetAnimation.tilesX <= 0 || textureSheetAnimation.tilesY <= 0)
        return 0;
    auto i = static_cast<size_t>(index);
    return textureSheetAnimation.frameAt(age(i), particles_.random[i], rowOf(index));
}

int ParticleSystem::getParticles(std::vector<Particle>& out) const {
    // Grows the caller's vector but does not shrink it, so a reused one need not be allocated
    // again. Entries from the returned count on may be stale.
    if (out.size() < static_cast<size_t>(capacity())) out.resize(static_cast<size_t>(capacity()));
    const int n = std::min(particles_.count, static_cast<int>(out.size()));
    for (int k = 0; k < n; ++k) {
        auto i = static_cast<size_t>(k);
        Particle& p = out[i];
        p.position = particles_.position[i];
        p.velocity = particles_.velocity[i];
        p.rotation = particles_.rotation[i];
        p.startSize = particles_.startSize[i];
        p.size = sizeOf(k);
        p.startColor = particles_.startColor[i];
        p.color = colorOf(k);
        p.remainingLifetime = particles_.remaining[i];
        p.startLifetime = particles_.startLifetime[i];
        p.textureSheetRow = rowOf(k);
        p.textureSheetFrame = frameOf(k);
    }
    return n;
}

// World particles are stored in world coordinates and need no placing. Shape mode gets a scale of
// one, since its scale went into the birth positions and must not reach the size.
Matrix4x4 ParticleSystem::simulationToWorld() const {
    if (main.simulationSpace == ParticleSimulationSpace::World || !transform()) return Matrix4x4{};
    Vector3 scale = main.scalingMode == ParticleScalingMode::Hierarchy ? transform()->lossyScale()
                    : main.scalingMode == ParticleScalingMode::Local   ? transform()->localScale()
                                                                       : Vector3::one();
    return Matrix4x4::trs(transform()->position(), transform()->rotation(), scale);
}

Bounds ParticleSystem::bounds(float lengthScale, float speedScale) const {
    const Vector3 origin = transform() ? transform()->position() : Vector3{};
    if (particles_.count == 0) return Bounds(origin, {0, 0, 0});
    Vector3 lo = particles_.position[0], hi = lo;
    float largest = 0, fastest = 0;
    for (int k = 0; k < particles_.count; ++k) {
        const auto i = static_cast<size_t>(k);
        const Vector3& p = particles_.position[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        largest = std::max(largest, particles_.startSize[i]);
        if (speedScale != 0) fastest = std::max(fastest, particles_.velocity[i].sqrMagnitude());
    }
    // The curve can widen the margin but not narrow it, as the largest start size is already a
    // cover for smaller values.
    if (sizeOverLifetime.enabled) largest *= std::max(1.0f, sizeOverLifetime.size.maxValue());
    // A quad reaches less than its size from its centre in any direction.
    Vector3 margin = Vector3::one() *
                     (largest * std::max(1.0f, std::fabs(lengthScale)) + std::sqrt(fastest) * std::fabs(speedScale));
    Bounds box = Bounds::fromMinMax(lo - margin, hi + margin);
    return box.transformed(simulationToWorld());
}

}  // namespace engine

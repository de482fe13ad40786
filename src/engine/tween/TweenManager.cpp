/*
 * Creates, advances and recycles tweens, whose state is spread over parallel arrays indexed by one
 * slot number. A frame enters at update, which writes a tweener's value directly while it stays
 * inside its loop and otherwise goes through render, which works out loop and position, descends
 * into a sequence's items and runs callbacks. Death has two steps: killRecord marks the slot dead
 * and raises its generation, and releaseDead clears it for reuse once the Busy count is back at 0.
 * User code can kill tweens halfway through, so the functions that run it return whether the tween
 * still lives, and their callers must stop on false.
 */
#include "engine/tween/TweenManager.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine::tween {
namespace {

// Every live manager, the most recent last.
// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<TweenManager*>& liveManagers() {
    static auto* managers = new std::vector<TweenManager*>;
    return *managers;
}

// How many tweens ahead a frame fetches the value it is going to write.
constexpr size_t kLookAhead = 8;

// NaN and infinity fail the first test. Zero passes: such a tween has no inner positions and goes
// straight to the end of its last loop.
double checkedDuration(float seconds, const char* what) {
    if (!std::isfinite(seconds) || seconds < 0)
        throw std::invalid_argument(std::string(what) + " must be a finite number of seconds, not below 0; got " +
                                    std::to_string(seconds));
    return seconds;
}

}  // namespace

// A Busy inside another, such as killRecord's within update, only lowers the count, so the slots
// that outer calls still refer to are not cleared under them.
TweenManager::Busy::~Busy() {
    if (--m_.busy_ == 0) m_.releaseDead();
}

TweenManager::TweenManager() : store_(std::make_shared<detail::TweenStore>(detail::TweenStore{this})) {
    liveManagers().push_back(this);
}

// Delegating first means the manager is already listed and has its store when the engine learns of
// it. The handler captures this, so it must be removed before the manager goes.
TweenManager::TweenManager(Engine& engine) : TweenManager() {
    engine_ = &engine;
    handler_ = engine.addStageHandler(Stage::Tween, StagePosition::Main, [this] {
        update(engine_->time().deltaTime(), engine_->time().unscaledDeltaTime());
    });
}

// The handler goes first, since it would call into this object. Leaving the list makes the manager
// before it current again, and the null pointer tells whoever still holds the store that there is
// nothing behind it.
TweenManager::~TweenManager() {
    if (engine_) engine_->removeStageHandler(handler_);
    std::erase(liveManagers(), this);
    store_->manager = nullptr;
}

TweenManager* TweenManager::current() { return liveManagers().empty() ? nullptr : liveManagers().back(); }

TweenManager& TweenManager::running() {
    TweenManager* m = current();
    if (!m) throw std::runtime_error("no tween manager is running");
    return *m;
}

// The bounds test must come first, as isLive indexes without one. A handle to slot 5, generation
// 1, gets null once that tween is killed, even after the slot is reused, because the slot's
// generation is then 2.
detail::TweenPlayhead* TweenManager::find(uint32_t slot, uint32_t generation) {
    return slot < playheads_.size() && isLive(slot, generation) ? &playheads_[slot] : nullptr;
}

bool TweenManager::isLive(uint32_t slot, uint32_t generation) const {
    return playheads_[slot].alive && records_[slot].generation == generation;
}

// Takes the slot freed last, or grows all three arrays together so that one index is valid in
// each. The generation is left as it is: resetting it would bring old handles to this slot back to
// life.
uint32_t TweenManager::allocate() {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(records_.size());
        playheads_.emplace_back();
        lanes_.emplace_back();
        records_.emplace_back();
    }
    playheads_[slot].alive = true;
    return slot;
}

void TweenManager::addToActive(uint32_t slot) { active_.push_back(slot); }

Tweener TweenManager::makeTweener(detail::TweenValue value, float duration) {
    // Checked before allocate, so a bad duration throws without leaving a slot taken.
    const double seconds = checkedDuration(duration, "a tween's duration");
    return place(allocate(), std::move(value), seconds);
}

Tweener TweenManager::makeFloatTweener(detail::ValuePlug<float> plug, std::function<void(const float&)> setter,
                                       float duration) {
    const double seconds = checkedDuration(duration, "a tween's duration");
    const uint32_t slot = allocate();
    // The plug keeps the lane's address, which holds for the slot's whole life because the chunks
    // of the array do not move.
    lanes_[slot].set = std::move(setter);
    plug.lane = &lanes_[slot];
    return place(slot, detail::TweenValue(std::move(plug)), seconds);
}

Tweener TweenManager::place(uint32_t slot, detail::TweenValue value, double duration) {
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    r.value = std::move(value);
    // Taken from the value at its final place in the record. A writer made from the parameter
    // would refer to an object that ends with this call.
    p.write = detail::writerOf(r.value);
    p.setDuration(duration);
    addToActive(slot);
    return Tweener(store_, slot, r.generation);
}

Tweener TweenManager::toRotation(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                                 Vector3 endAngles, float duration, RotateMode mode) {
    detail::RotationPlug plug;
    plug.get = std::move(getter);
    plug.set = std::move(setter);
    plug.endAngles = endAngles;
    plug.mode = mode;
    return makeTweener(detail::TweenValue(std::move(plug)), duration);
}

// An empty value still goes through place and gets a writer, so update and render treat a timer
// like any other tweener.
Tweener TweenManager::timer(float duration) { return makeTweener(detail::TweenValue(), duration); }

// Starts with a duration of 0, which sequenceAdd extends. It needs no writer, since render sends
// sequences to renderItems instead.
Sequence TweenManager::sequence() {
    const uint32_t slot = allocate();
    playheads_[slot].isSequence = true;
    addToActive(slot);
    return Sequence(store_, slot, records_[slot].generation);
}

bool TweenManager::fire(uint32_t slot, TweenCallback Record::*which) {
    Record& r = records_[slot];
    // Remembered before user code runs, so the answer is about this very tween and not merely
    // about whatever the slot holds.
    const uint32_t generation = r.generation;
    if (r.*which) {
        // Moved out while it runs, so a callback that replaces itself does not destroy the
        // function that is running; put back unless it was replaced or the tween died.
        TweenCallback running = std::move(r.*which);
        try {
            running();
        } catch (const std::exception& e) {
            log::error("a tween's callback failed: {}", e.what());
        }
        if (isLive(slot, generation) && !(r.*which)) r.*which = std::move(running);
    }
    return isLive(slot, generation);
}

bool TweenManager::fire(uint32_t slot, const TweenCallback& callback) {
    const uint32_t generation = records_[slot].generation;
    try {
        // Called in place through the reference: a started sequence accepts no more items, and a
        // killed one keeps its items until nothing is busy.
        callback();
    } catch (const std::exception& e) {
        log::error("a sequence's callback failed: {}", e.what());
    }
    return isLive(slot, generation);
}

bool TweenManager::begin(uint32_t slot) {
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    // The target is gone, so the tween ends quietly, without onKill.
    if (p.hasTarget && !r.target.get()) {
        killRecord(slot, false, true);
        return false;
    }
    // Set before the callbacks, so that a control call made from onPlay or onStart does not begin
    // the tween a second time.
    p.started = true;
    // The start is read once. Restarting or rewinding leaves this flag set, so the tween replays
    // from the same start value instead of reading wherever the value is by then.
    if (!r.startCaptured) {
        r.startCaptured = true;
        try {
            detail::captureStart(r.value, r.relative);
        } catch (const std::exception& e) {
            log::error("a tween's getter failed, the tween is killed: {}", e.what());
            killRecord(slot, false, false);
            return false;
        }
    }
    return fire(slot, &Record::onPlay) && fire(slot, &Record::onStart);
}

// Tweens inside a sequence come through here, and update does not check their targets, so the
// check is made before each write.
bool TweenManager::applyTweener(Playhead& p, uint32_t slot, int loop, double position) {
    if (p.hasTarget && !records_[slot].target.get()) {
        killRecord(slot, false, true);
        return false;
    }
    return writeValue(p, slot, loop, position);
}

// Forced into the frame's loop, where it is most of the work per tween and a call would cost a
// good share of the rest.
[[gnu::always_inline]] inline bool TweenManager::writeValue(Playhead& p, uint32_t slot, int loop, double position) {
    // Odd yoyo loops run from end to start. With a duration of 2, position 0.5 in loop 1 gives t =
    // 1 - 0.25 = 0.75.
    const bool backwards = p.loopType == LoopType::Yoyo && (loop & 1) != 0;
    double eased;
    // Without a length there is no fraction to compute: the value is the end, or the start if the
    // last yoyo loop runs backwards, as it does with two loops.
    if (p.duration <= 0) {
        eased = backwards ? 0 : 1;
    } else {
        const double t = backwards ? 1 - position * p.inverseDuration : position * p.inverseDuration;
        eased = evaluateEase(p.ease, static_cast<float>(t));
    }
    // Each loop goes on from where the one before ended: an eased 0.25 in loop 2 becomes 2.25
    // times the way.
    if (p.loopType == LoopType::Incremental) eased += loop;
    try {
        p.write(eased, p.snapping);
    } catch (const std::exception& e) {
        setterFailed(slot, e);
        return false;
    }
    // The setter may have killed its own tween. The flag alone is enough here, since no slot is
    // cleared or reused while a call is busy.
    return p.alive;
}

void TweenManager::setterFailed(uint32_t slot, const std::exception& error) {
    log::error("a tween's setter failed, the tween is killed: {}", error.what());
    killRecord(slot, false, false);
}

bool TweenManager::render(uint32_t slot, double time, bool callbacks) {
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    const uint32_t generation = r.generation;
    auto alive = [&] { return isLive(slot, generation); };
    const double span = r.span(p);
    // An endless tween has an infinite span, so only the lower bound limits it.
    time = std::clamp(time, 0.0, span);
    p.time = time;
    p.rendered = true;

    int loop;
    double position;
    int completedLoops;
    const bool finished = r.loops >= 0 && time >= span;
    // All loops of a zero-length tween are over at once. An endless one stays in loop 0, reports
    // no completed loops and does not finish.
    if (p.duration <= 0) {
        loop = r.loops < 0 ? 0 : std::max(r.loops - 1, 0);
        position = 0;
        completedLoops = r.loops < 0 ? 0 : r.loops;
    } else {
        const double whole = std::floor(time * p.inverseDuration);
        // The cap keeps the conversion within the range of int, however long an endless tween has
        // run.
        loop = whole >= 1e9 ? 1000000000 : static_cast<int>(whole);
        position = time - loop * p.duration;
        if (position >= p.duration) {  // the product rounded down at a boundary
            ++loop;
            position -= p.duration;
        }
        // The very end belongs to the last loop, not to the start of one more. With duration 2 and
        // 3 loops, time 6 first gives loop 3 at position 0, and becomes loop 2 at position 2.
        if (r.loops >= 0 && loop >= r.loops) {
            loop = r.loops - 1;
            position = p.duration;
        }
        completedLoops = finished ? r.loops : loop;
    }

    if (p.isSequence) {
        const bool yoyo = p.loopType == LoopType::Yoyo;
        // Each loop boundary crossed going forward: the loop plays out to its end, and a restarting
        // loop puts its items back to the start without their callbacks.
        for (int k = p.renderedLoop; k < loop && k - p.renderedLoop < 64; ++k) {
            const bool backwards = yoyo && k % 2 == 1;
            if (!renderItems(slot, backwards ? 0 : p.duration, callbacks)) return false;
            if (!yoyo) {
                if (!renderItems(slot, 0, false)) return false;
                // Before the start, not at it: a callback at time 0 counts as crossed only if the
                // previous position is below 0, so with 0 here it would be missed in the next
                // loop.
                r.itemsAt = -1;
            }
        }
        double local = yoyo && loop % 2 == 1 ? p.duration - position : position;
        // A sequence plays its timeline evenly unless given an ease, which then warps all of it.
        if (p.ease.ease != Ease::Unset && p.duration > 0)
            local = p.duration * evaluateEase(p.ease, static_cast<float>(local * p.inverseDuration));
        if (!renderItems(slot, local, callbacks)) return false;
    } else if (!applyTweener(p, slot, loop, position)) {
        return false;
    }
    p.renderedLoop = loop;
    if (!alive()) return false;

    if (callbacks && p.wantsUpdate && !fire(slot, &Record::onUpdate)) return false;
    if (callbacks && completedLoops > r.stepsReported) {
        const int steps = completedLoops - r.stepsReported;
        // Stored before the callbacks run, so a render they cause does not report the same loops
        // again. A step from loop 0 into loop 3 runs onStepComplete three times.
        r.stepsReported = completedLoops;
        for (int i = 0; i < steps && p.wantsStepComplete; ++i)
            if (!fire(slot, &Record::onStepComplete)) return false;
    } else {
        // Moving backwards lowers the count, so loops played again are reported again; a move
        // without callbacks counts its loops as reported.
        r.stepsReported = completedLoops;
    }
    const bool wasComplete = p.completed;
    p.completed = finished;
    // Only the change to finished runs onComplete; rendering a completed tween at its end again
    // does not.
    if (finished && !wasComplete && callbacks && p.wantsComplete && !fire(slot, &Record::onComplete)) return false;
    return alive();
}

bool TweenManager::renderItems(uint32_t slot, double local, bool callbacks) {
    Record& sequence = records_[slot];
    const uint32_t generation = sequence.generation;
    auto alive = [&] { return isLive(slot, generation); };
    const double previous = sequence.itemsAt;
    const bool forward = local >= previous;
    const size_t count = sequence.items.size();
    // Items are sorted by start and visited in reverse when going back. Where two of them write
    // the same value, the earlier one then writes last and its value is what remains.
    for (size_t n = 0; n < count; ++n) {
        // Items never change once the sequence has started, so the reference holds.
        detail::SequenceItem& item = sequence.items[forward ? n : count - 1 - n];
        if (item.generation == 0) {
            // One end of the range is open so that no crossing counts twice. For a callback at 2,
            // a step from 1 to 2 runs it and the next, from 2 to 3, does not; going back, 3 to 2
            // does not and 2 to 1 does.
            const bool crossed = forward ? previous < item.start && item.start <= local
                                         : local < item.start && item.start <= previous;
            if (crossed && callbacks && item.callback && !fire(slot, item.callback)) return false;
            continue;
        }
        Playhead* child = find(item.slot, item.generation);
        if (!child) continue;
        // For an item starting at 2 with span 3, local times 1, 4 and 9 give child times 0, 2 and
        // 3.
        const double childTime = std::clamp(local - item.start, 0.0, item.span);
        if (!child->started) {
            // A child begins only when playback reaches it going forward, so its getter sees what
            // earlier items have written. One that has not begun has nothing to undo on the way
            // back.
            if (!forward || local < item.start) continue;
            if (!begin(item.slot)) {
                if (!alive()) return false;
                continue;
            }
        } else if (child->rendered && child->time == childTime) {
            continue;
        }
        // The result is ignored on purpose: a child's death does not stop the sequence, only the
        // sequence's own death does.
        render(item.slot, childTime, callbacks);
        if (!alive()) return false;
    }
    sequence.itemsAt = local;
    return true;
}

void TweenManager::update(float deltaTime, float unscaledDeltaTime) {
    Busy busy(*this);
    const double scaledStep = deltaTime, unscaledStep = unscaledDeltaTime;
    // While the update runs, callbacks only append to active_ (what they start first advances
    // next update), so the tweens of before keep their places; read by index, as it may grow.
    const size_t count = active_.size();
    for (size_t n = 0; n < count; ++n) {
        const uint32_t slot = active_[n];
        // The values a frame writes other than floats sit in the records, off the playheads'
        // stream, where the processor does not look ahead: each is asked for a few tweens before
        // it is written.
        if (n + kLookAhead < count) __builtin_prefetch(playheads_[active_[n + kLookAhead]].write.plug);
        Playhead& p = playheads_[slot];
        if (!p.alive || p.nested || !p.playing || p.completed) continue;
        if (p.hasTarget && !records_[slot].target.get()) {
            killRecord(slot, false, true);
            continue;
        }
        double step = p.unscaled ? unscaledStep : scaledStep;
        // With time standing still there is nothing new to write, but a tween not yet rendered
        // goes on, so that its first values appear.
        if (step <= 0 && p.rendered) continue;
        if (p.waiting) {
            Record& r = records_[slot];
            r.delayElapsed += step;
            if (r.delayElapsed < r.delay) continue;
            p.waiting = false;
            // What is left after the delay counts as play time: with a delay of 1, 0.9 waited and
            // a step of 0.25, the tween advances by 0.15.
            step = r.delayElapsed - r.delay;
        }
        if (!p.started && !begin(slot)) continue;
        // Most frames of a tweener stay inside the loop they are in: no boundary, no completion.
        const double next = p.time + step;
        const double loopStart = p.renderedLoop * p.duration;
        // With duration 2 and loop 2 rendered, a next time of 4.6 lies 0.6 into the loop and is
        // written directly. The first frame has to take render, which sets the loop and the
        // rendered flag this path relies on.
        if (!p.isSequence && p.rendered && next - loopStart < p.duration) {
            p.time = next;
            if (writeValue(p, slot, p.renderedLoop, next - loopStart) && p.wantsUpdate) fire(slot, &Record::onUpdate);
            continue;
        }
        if (!render(slot, next, true)) continue;
        // Comes after render, so onComplete runs before onKill. Without autoKill the tween stays
        // in active_, skipped while completed, and can be restarted.
        if (p.completed && records_[slot].autoKill) killRecord(slot, false, false);
    }
}

void TweenManager::killRecord(uint32_t slot, bool complete, bool quietly) {
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    if (!p.alive) return;
    Busy busy(*this);
    const uint32_t generation = r.generation;
    // Completing plays to the end with callbacks before the kill. Endless tweens have no end to go
    // to and are simply killed.
    if (complete && !p.completed && r.loops >= 0) {
        if (!p.started && !begin(slot)) return;
        if (!render(slot, r.span(p), true)) return;
    }
    if (!isLive(slot, generation)) return;
    // Marked dead before onKill runs, so handles used inside the callback find nothing and a
    // repeated kill returns at once.
    p.alive = false;
    // On wrapping around, 0 is skipped, because a sequence item with generation 0 means a
    // callback.
    if (++r.generation == 0) r.generation = 1;
    dead_.push_back(slot);
    if (!quietly && r.onKill) {
        TweenCallback onKill = std::move(r.onKill);
        try {
            onKill();
        } catch (const std::exception& e) {
            log::error("a tween's callback failed: {}", e.what());
        }
    }
    // Children die with their sequence, without their own onKill; a nested sequence passes this on
    // to its items.
    for (const detail::SequenceItem& item : r.items)
        if (item.generation != 0 && find(item.slot, item.generation)) killRecord(item.slot, false, true);
}

void TweenManager::releaseDead() {
    if (dead_.empty()) return;  // tweens gone into sequences may wait in active_ until then
    for (uint32_t slot : dead_) {
        Playhead& p = playheads_[slot];
        Record& r = records_[slot];
        const uint32_t generation = r.generation;
        // The emptied vector goes back into the fresh record, so a sequence that reuses the slot
        // can use its capacity instead of allocating.
        std::vector<detail::SequenceItem> items = std::move(r.items);
        items.clear();
        r = Record{};
        r.items = std::move(items);
        r.generation = generation;
        p = Playhead{};
        lanes_[slot] = detail::FloatLane{};
        free_.push_back(slot);
    }
    dead_.clear();
    // A freed slot left in this list would appear twice, and advance twice per frame, once
    // allocate handed it out again.
    std::erase_if(active_, [this](uint32_t slot) { return !playheads_[slot].alive || playheads_[slot].nested; });
}

void TweenManager::completeRecord(uint32_t slot) {
    Busy busy(*this);
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    if (r.loops < 0 || p.completed) return;
    // Counts the delay as fully waited, so the tween is no longer held back by it.
    setDelayElapsed(slot, r.delay);
    if (!p.started && !begin(slot)) return;
    if (!render(slot, r.span(p), true)) return;
    if (r.autoKill) killRecord(slot, false, false);
}

void TweenManager::gotoRecord(uint32_t slot, double time, bool andPlay) {
    Busy busy(*this);
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    const uint32_t generation = r.generation;
    setDelayElapsed(slot, r.delay);
    if (!p.started && !begin(slot)) return;
    // Going back before the end clears the flag, so reaching the end again runs onComplete again;
    // going to the end of a completed tween keeps it quiet.
    if (p.completed) p.completed = time >= r.span(p);
    if (!render(slot, std::max(0.0, time), true)) return;
    if (isLive(slot, generation)) {
        p.playing = andPlay;
        if (p.completed && r.autoKill) killRecord(slot, false, false);
    }
}

void TweenManager::restartRecord(uint32_t slot, bool includeDelay) {
    Busy busy(*this);
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    setDelayElapsed(slot, includeDelay ? 0 : r.delay);
    // Only a started tween has written anything to put back. The move to 0 is silent, and the
    // counters below are reset after it because render sets them too.
    if (p.started && !render(slot, 0, false)) return;
    r.stepsReported = 0;
    p.completed = false;
    p.renderedLoop = 0;
    r.itemsAt = -1;
    playRecord(slot);
}

// Like a restart with its delay, except that the tween is left paused.
void TweenManager::rewindRecord(uint32_t slot) {
    Busy busy(*this);
    Playhead& p = playheads_[slot];
    Record& r = records_[slot];
    setDelayElapsed(slot, 0);
    if (p.started && !render(slot, 0, false)) return;
    r.stepsReported = 0;
    p.completed = false;
    p.renderedLoop = 0;
    r.itemsAt = -1;
    p.playing = false;
}

void TweenManager::setDelayElapsed(uint32_t slot, double seconds) {
    Record& r = records_[slot];
    r.delayElapsed = seconds;
    // Keeps the playhead's flag in step with the record, so update can test it without reading the
    // record. A delay of 0 does not wait.
    playheads_[slot].waiting = seconds < r.delay;
}

void TweenManager::playRecord(uint32_t slot) {
    Busy busy(*this);
    Playhead& p = playheads_[slot];
    if (p.playing) return;
    p.playing = true;
    // For a tween that has not started, begin runs onPlay later; running it here too would call it
    // twice.
    if (p.started) fire(slot, &Record::onPlay);
}

template <class Match, class Op>
int TweenManager::forMatching(Match match, Op op) {
    // Holding Busy for the whole walk keeps dead slots from being reused, so the copied numbers go
    // on meaning the same tweens.
    Busy busy(*this);
    // A copy: what the operations run may start and kill tweens.
    const std::vector<uint32_t> slots = active_;
    int count = 0;
    for (uint32_t slot : slots) {
        const Playhead& p = playheads_[slot];
        // Liveness is tested at each slot's turn, as an earlier operation may have killed a later
        // tween.
        if (!p.alive || p.nested || !match(p, records_[slot])) continue;
        op(slot);
        ++count;
    }
    return count;
}

namespace {
auto byTarget(const Object* target) {
    return [target](const detail::TweenPlayhead& p, const detail::TweenRecord& r) {
        // A null target matches nothing, and the record is read only for tweens that have a
        // target.
        return target && p.hasTarget && r.target.get() == target;
    };
}
auto byId(const TweenId& id) {
    // Holds the id by reference, so the matcher must not outlive the call it is made for. An id of
    // index 0 matches nothing.
    return [&id](const detail::TweenPlayhead&, const detail::TweenRecord& r) { return id.index() != 0 && r.id == id; };
}
}  // namespace

int TweenManager::kill(const Object* target, bool complete) {
    return forMatching(byTarget(target), [&](uint32_t s) { killRecord(s, complete, false); });
}
int TweenManager::kill(const TweenId& id, bool complete) {
    return forMatching(byId(id), [&](uint32_t s) { killRecord(s, complete, false); });
}
int TweenManager::killAll(bool complete) {
    return forMatching([](const Playhead&, const Record&) { return true; }, [&](uint32_t s) { killRecord(s, complete, false); });
}
int TweenManager::pause(const Object* target) {
    return forMatching(byTarget(target), [&](uint32_t s) { playheads_[s].playing = false; });
}
int TweenManager::pause(const TweenId& id) {
    return forMatching(byId(id), [&](uint32_t s) { playheads_[s].playing = false; });
}
int TweenManager::play(const Object* target) { return forMatching(byTarget(target), [&](uint32_t s) { playRecord(s); }); }
int TweenManager::play(const TweenId& id) { return forMatching(byId(id), [&](uint32_t s) { playRecord(s); }); }
int TweenManager::restart(const Object* target) {
    return forMatching(byTarget(target), [&](uint32_t s) { restartRecord(s, true); });
}
int TweenManager::restart(const TweenId& id) { return forMatching(byId(id), [&](uint32_t s) { restartRecord(s, true); }); }
int TweenManager::rewind(const Object* target) { return forMatching(byTarget(target), [&](uint32_t s) { rewindRecord(s); }); }
int TweenManager::rewind(const TweenId& id) { return forMatching(byId(id), [&](uint32_t s) { rewindRecord(s); }); }
int TweenManager::complete(const Object* target) {
    return forMatching(byTarget(target), [&](uint32_t s) { completeRecord(s); });
}
int TweenManager::complete(const TweenId& id) { return forMatching(byId(id), [&](uint32_t s) { completeRecord(s); }); }

int TweenManager::activeCount() const {
    // Killed tweens and those moved into sequences can linger in active_ until the next release,
    // so they are left out here.
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), [this](uint32_t slot) {
        return playheads_[slot].alive && !playheads_[slot].nested;
    }));
}

void TweenManager::sequenceAdd(uint32_t sequence, double at, const Tween* tween, TweenCallback callback,
                               double interval, bool prepend) {
    Playhead& s = playheads_[sequence];
    Record& sequenceRecord = records_[sequence];
    if (s.started) throw std::logic_error("a sequence cannot change once it has started");
    // Filled only while on top, sequences can never come to contain themselves.
    if (s.nested) throw std::logic_error("a sequence cannot change once it is in another sequence");
    detail::SequenceItem item;
    double length = interval;
    if (tween) {
        // Slot numbers mean something only within one manager, so a handle from another store is
        // refused before its slot is looked up.
        Playhead* t = tween->store_.lock().get() == store_.get() ? find(tween->slot_, tween->generation_) : nullptr;
        if (!t) throw std::logic_error("the tween to add is not active");
        if (t == &s) throw std::logic_error("a sequence cannot contain itself");
        if (t->nested) throw std::logic_error("the tween is in a sequence already");
        if (t->started) throw std::logic_error("a tween that has started cannot go in a sequence");
        Record& added = records_[tween->slot_];
        if (added.loops < 0) throw std::logic_error("a tween with endless loops cannot go in a sequence");
        item.slot = tween->slot_;
        item.generation = tween->generation_;
        item.span = added.span(*t);
        // The delay turns into a gap on the sequence's timeline and is cleared below, or it would
        // be waited twice. A tween with delay 1 and span 2 added at 3 has length 3, starts at 4
        // and extends the sequence to 6.
        length = added.delay + item.span;
        added.delay = 0;
        setDelayElapsed(tween->slot_, 0);
        t->nested = true;  // skipped from now on, and gone from active_ at the next release
    } else if (callback) {
        item.callback = std::move(callback);
    }
    const double start = prepend ? 0 : at;
    if (prepend) {
        // Prepending pushes the existing items back by the new length, which keeps their order and
        // spacing.
        for (detail::SequenceItem& existing : sequenceRecord.items) existing.start += length;
        s.setDuration(s.duration + length);
    } else {
        s.setDuration(std::max(s.duration, start + length));
    }
    if (!tween && !item.callback) return;  // an interval: time only
    item.start = start + (tween ? length - item.span : 0);
    // The place before the delay, 3 in the example of a tween added at 3 with delay 1, so an item
    // joined to it lines up with its delay and not with its first movement.
    sequenceRecord.lastItemStart = start;
    // Keeps the items sorted, as renderItems needs. An equal start goes after those already there,
    // so items at the same time run in the order they were added.
    auto place = std::upper_bound(sequenceRecord.items.begin(), sequenceRecord.items.end(), item.start,
                                  [](double value, const detail::SequenceItem& e) { return value < e.start; });
    sequenceRecord.items.insert(place, std::move(item));
}

}  // namespace engine::tween

/*
 * Turns calls on a tween handle into reads and writes of state that the manager holds. Each call
 * looks the tween up afresh by slot and generation, and when that finds nothing, queries give
 * zero, false or an empty value and no state changes. The state is split between a playhead and a
 * record under the same slot, so some setters write to both. Plain options are stored directly,
 * while moving the playback and adding to a sequence go through the manager. The update, step and
 * completion callbacks also keep a flag in the playhead, which has to change together with the
 * stored function.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

#include <cmath>
#include <stdexcept>

namespace engine::tween {

// The lock lasts only for this call, so the returned pointer does not keep the manager alive. Use
// it at once and don't store it.
TweenManager* Tween::manager() const {
    auto store = store_.lock();
    return store ? store->manager : nullptr;
}

detail::TweenPlayhead* Tween::playhead() const {
    TweenManager* m = manager();
    return m ? m->find(slot_, generation_) : nullptr;
}

// The generation is checked through find() before indexing, because the slot alone may by now
// belong to another tween.
detail::TweenRecord* Tween::record() const {
    TweenManager* m = manager();
    return m && m->find(slot_, generation_) ? &m->records_[slot_] : nullptr;
}

bool Tween::isActive() const { return playhead() != nullptr; }
bool Tween::isPlaying() const {
    auto* r = playhead();
    // Completion wins over the playing flag, so a completed tween that is still flagged as playing
    // answers false.
    return r && r->playing && !r->completed;
}
bool Tween::isComplete() const {
    auto* r = playhead();
    return r && r->completed;
}
bool Tween::isSequence() const {
    auto* r = playhead();
    return r && r->isSequence;
}
float Tween::elapsed(bool includeLoops) const {
    auto* r = playhead();
    if (!r) return 0;
    // A length of zero has no loops to divide by, so the total time is returned before the
    // division below.
    if (includeLoops || r->duration <= 0) return static_cast<float>(r->time);
    // At the end of the last loop the remainder would be 0: time 4 with loops of 2 gives 4 - 2 *
    // 2. A completed tween reports the full loop length instead.
    if (r->completed) return static_cast<float>(r->duration);
    // Time 5 with loops of 2 gives 5 - floor(2.5) * 2 = 1.
    return static_cast<float>(r->time - std::floor(r->time / r->duration) * r->duration);
}
float Tween::duration(bool includeLoops) const {
    auto* p = playhead();
    if (!p) return 0;
    return static_cast<float>(includeLoops ? record()->span(*p) : p->duration);
}
int Tween::completedLoops() const {
    auto* r = record();
    return r ? r->stepsReported : 0;
}
int Tween::loops() const {
    auto* r = record();
    return r ? r->loops : 0;
}
float Tween::delay() const {
    auto* r = record();
    return r ? static_cast<float>(r->delay) : 0;
}

Tween& Tween::setEase(Ease ease, float a, float b) {
    // Replaces the whole curve, so parameters left out of this call go back to unset even if an
    // earlier call gave them.
    if (auto* r = playhead()) r->ease = EaseCurve{ease, a, b};
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    // Checked before the lookup, so a bad delay throws even on a dead handle. NaN and infinity
    // fail the isfinite test.
    if (!std::isfinite(seconds) || seconds < 0)
        throw std::invalid_argument("a delay must be a finite number of seconds, not below 0; got " +
                                    std::to_string(seconds));
    auto* p = playhead();
    if (p && !p->nested && !p->started) {
        detail::TweenRecord& r = *record();
        r.delay = seconds;
        // The wait already served is kept: the manager is handed the same elapsed delay again, now
        // against the new length.
        manager()->setDelayElapsed(slot_, r.delayElapsed);
    }
    return *this;
}
Tween& Tween::setLoops(int count, LoopType type) {
    auto* p = playhead();
    if (!p) return *this;
    // Its sequence has placed it by its length.
    if (p->nested) throw std::logic_error("a tween in a sequence cannot change its loops");
    // Any negative count is stored as -1, the mark for endless, and 0 becomes 1.
    record()->loops = count < 0 ? -1 : std::max(count, 1);
    p->loopType = type;
    return *this;
}
Tween& Tween::setAutoKill(bool autoKill) {
    if (auto* r = record()) r->autoKill = autoKill;
    return *this;
}
Tween& Tween::setUnscaledTime(bool unscaled) {
    if (auto* r = playhead()) r->unscaled = unscaled;
    return *this;
}
Tween& Tween::setId(TweenId id) {
    if (auto* r = record()) r->id = std::move(id);
    return *this;
}
Tween& Tween::setTarget(Object* target) {
    if (auto* p = playhead()) {
        manager()->records_[slot_].target = ObjectRef<Object>(target);
        // Tells a tween that never had a target from one whose target is gone, so it must be
        // updated along with the reference.
        p->hasTarget = target != nullptr;
    }
    return *this;
}
TweenId Tween::id() const {
    auto* r = record();
    return r ? r->id : TweenId{};
}
Object* Tween::target() const {
    auto* p = playhead();
    return p && p->hasTarget ? manager()->records_[slot_].target.get() : nullptr;
}

// NAME is both the method and the record's field, so the two must be spelled the same.
#define QM_TWEEN_CALLBACK(NAME)                            \
    Tween& Tween::NAME(TweenCallback f) {                  \
        if (auto* r = record()) r->NAME = std::move(f);    \
        return *this;                                      \
    }
QM_TWEEN_CALLBACK(onStart)
QM_TWEEN_CALLBACK(onPlay)
QM_TWEEN_CALLBACK(onKill)
#undef QM_TWEEN_CALLBACK

// The callbacks a frame may run also set their flags.
#define QM_TWEEN_FRAME_CALLBACK(NAME, FLAG)                \
    Tween& Tween::NAME(TweenCallback f) {                  \
        if (auto* p = playhead()) {                        \
            p->FLAG = static_cast<bool>(f);                \
            manager()->records_[slot_].NAME = std::move(f); \
        }                                                  \
        return *this;                                      \
    }
QM_TWEEN_FRAME_CALLBACK(onUpdate, wantsUpdate)
QM_TWEEN_FRAME_CALLBACK(onStepComplete, wantsStepComplete)
QM_TWEEN_FRAME_CALLBACK(onComplete, wantsComplete)
#undef QM_TWEEN_FRAME_CALLBACK

// Controls act on top-level tweens; a tween inside a sequence follows its sequence (it can still
// be killed, and then the sequence leaves it out).
void Tween::play() {
    auto* r = playhead();
    if (r && !r->nested) manager()->playRecord(slot_);
}
void Tween::pause() {
    auto* r = playhead();
    if (r && !r->nested) r->playing = false;
}
void Tween::togglePause() {
    auto* r = playhead();
    if (!r || r->nested) return;
    // Tests the raw flag, not isPlaying(), so completion plays no part in the choice.
    if (r->playing) r->playing = false;
    else manager()->playRecord(slot_);
}
void Tween::restart(bool includeDelay) {
    auto* r = playhead();
    if (r && !r->nested) manager()->restartRecord(slot_, includeDelay);
}
void Tween::rewind() {
    auto* r = playhead();
    if (r && !r->nested) manager()->rewindRecord(slot_);
}
void Tween::complete() {
    auto* r = playhead();
    if (r && !r->nested) manager()->completeRecord(slot_);
}
void Tween::gotoTime(float seconds, bool andPlay) {
    auto* r = playhead();
    if (r && !r->nested) manager()->gotoRecord(slot_, seconds, andPlay);
}
void Tween::kill(bool complete) {
    // Nested tweens are not excluded here, unlike in the controls above.
    if (record()) manager()->killRecord(slot_, complete, false);
}

Tweener& Tweener::setRelative(bool relative) {
    if (auto* r = record()) r->relative = relative;
    return *this;
}
Tweener& Tweener::setSnapping(bool snapping) {
    if (auto* r = playhead()) r->snapping = snapping;
    return *this;
}
Tweener& Tweener::from(bool relative) {
    auto* p = playhead();
    if (!p) return *this;
    detail::TweenRecord* r = record();
    // Once started, the tween has its start value, so swapping the ends is refused before any
    // getter or setter runs.
    if (p->started) throw std::logic_error("a tween that has started cannot be turned into a \"from\" tween");
    try {
        // Must succeed before the flags below are set; on an exception the tween is killed and the
        // same exception goes on to the caller.
        detail::captureFrom(r->value, relative);
    } catch (const std::exception&) {
        // A getter or setter that fails here is the caller's error; the tween would fail too.
        kill();
        throw;
    }
    r->startCaptured = true;
    // The capture has already dealt with its own relative argument, so a setRelative() made
    // earlier is dropped.
    r->relative = false;
    return *this;
}

Sequence& Sequence::append(const Tween& tween) {
    // The current length is the insertion point: in a sequence 2 seconds long, the new tween is
    // placed at 2.
    if (auto* r = playhead()) manager()->sequenceAdd(slot_, r->duration, &tween, nullptr, 0, false);
    return *this;
}
Sequence& Sequence::prepend(const Tween& tween) {
    // The last argument marks a prepend, which sets it apart from an insert at 0.
    if (record()) manager()->sequenceAdd(slot_, 0, &tween, nullptr, 0, true);
    return *this;
}
Sequence& Sequence::insert(float atSeconds, const Tween& tween) {
    // Negative times become 0. With 0.0f as the first argument of std::max, NaN also gives 0.
    if (record()) manager()->sequenceAdd(slot_, std::max(0.0f, atSeconds), &tween, nullptr, 0, false);
    return *this;
}
Sequence& Sequence::join(const Tween& tween) {
    if (auto* r = record()) manager()->sequenceAdd(slot_, r->lastItemStart, &tween, nullptr, 0, false);
    return *this;
}
Sequence& Sequence::appendCallback(TweenCallback f) {
    if (auto* r = playhead()) manager()->sequenceAdd(slot_, r->duration, nullptr, std::move(f), 0, false);
    return *this;
}
Sequence& Sequence::prependCallback(TweenCallback f) {
    if (record()) manager()->sequenceAdd(slot_, 0, nullptr, std::move(f), 0, true);
    return *this;
}
Sequence& Sequence::insertCallback(float atSeconds, TweenCallback f) {
    if (record()) manager()->sequenceAdd(slot_, std::max(0.0f, atSeconds), nullptr, std::move(f), 0, false);
    return *this;
}
Sequence& Sequence::appendInterval(float seconds) {
    // With neither a tween nor a callback, the item is a bare stretch of time, its length passed
    // as the fifth argument.
    if (auto* r = playhead()) manager()->sequenceAdd(slot_, r->duration, nullptr, nullptr, std::max(0.0f, seconds), false);
    return *this;
}
Sequence& Sequence::prependInterval(float seconds) {
    if (record()) manager()->sequenceAdd(slot_, 0, nullptr, nullptr, std::max(0.0f, seconds), true);
    return *this;
}

}  // namespace engine::tween

#pragma once
// Handles to tweens. A handle names one tween of a manager by its slot and the slot's generation,
// so a handle kept after its tween was killed (or completed and removed) is inert: every control
// does nothing and every query answers as for a dead tween, even once the slot serves new tweens.
//
//   Tweener t = tweens.to<float>([&] { return x; }, [&](float v) { x = v; }, 10.0f, 2.0f);
//   t.setEase(Ease::OutBack).setLoops(2, LoopType::Yoyo).onComplete([] { ... });
//   Sequence s = tweens.sequence();
//   s.append(t).appendInterval(0.5f).appendCallback([] { ... });
//
// Options set after a tween started apply from then on; a delay set after the delay ran is
// ignored. Callbacks may kill any tween (their own included) and start new ones.
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class Object;
}  // namespace engine

namespace engine::tween {

class TweenManager;

namespace detail {
struct TweenPlayhead;
struct TweenRecord;
struct TweenStore;
}  // namespace detail

using TweenCallback = std::function<void()>;

class Tween {
public:
    Tween() = default;

    // Alive: not killed and not removed after completing.
    bool isActive() const;
    bool isPlaying() const;
    bool isComplete() const;
    bool isSequence() const;
    // Time played, after the delay; with includeLoops false, the time within the current loop.
    float elapsed(bool includeLoops = true) const;
    // One loop's length, or all loops' (infinity with endless loops); 0 for a dead tween.
    float duration(bool includeLoops = true) const;
    int completedLoops() const;
    int loops() const;
    float delay() const;

    Tween& setEase(Ease ease, float a = EaseCurve::kDefault, float b = EaseCurve::kDefault);
    Tween& setDelay(float seconds);
    // count: plays in all (0 counts as 1); -1 (or below) for ever.
    Tween& setLoops(int count, LoopType type = LoopType::Restart);
    Tween& setAutoKill(bool autoKill);
    // Unscaled tweens go on while the game's time scale is 0.
    Tween& setUnscaledTime(bool unscaled);
    Tween& setId(TweenId id);
    // A tween whose target is destroyed is killed quietly at its next update.
    Tween& setTarget(Object* target);
    TweenId id() const;
    Object* target() const;

    Tween& onStart(TweenCallback f);
    Tween& onPlay(TweenCallback f);
    Tween& onUpdate(TweenCallback f);
    Tween& onStepComplete(TweenCallback f);
    Tween& onComplete(TweenCallback f);
    Tween& onKill(TweenCallback f);

    void play();
    void pause();
    void togglePause();
    // Back to the start (and its delay, unless includeDelay is false) and playing.
    void restart(bool includeDelay = true);
    // Back to the start value, paused.
    void rewind();
    // To the end, running the completion callback (nothing for endless loops).
    void complete();
    // To `seconds` of play (loops included); playing afterwards only with andPlay.
    void gotoTime(float seconds, bool andPlay = false);
    // Kills the tween; with complete it first goes to the end and runs its completion callback.
    void kill(bool complete = false);

    bool operator==(const Tween& other) const { return slot_ == other.slot_ && generation_ == other.generation_; }

protected:
    friend class TweenManager;
    Tween(std::weak_ptr<detail::TweenStore> store, uint32_t slot, uint32_t generation)
        : store_(std::move(store)), slot_(slot), generation_(generation) {}
    // What a frame reads of the tween, and the rest of it; null for a dead tween.
    detail::TweenPlayhead* playhead() const;
    detail::TweenRecord* record() const;
    TweenManager* manager() const;

    std::weak_ptr<detail::TweenStore> store_;
    uint32_t slot_ = 0, generation_ = 0;
};

// The option setters again in a derived handle, returning it, so that chains keep its type.
#define QM_TWEEN_OPTIONS_OF(Self)                                                                   \
    Self& setEase(Ease e, float a = EaseCurve::kDefault, float b = EaseCurve::kDefault) {           \
        Tween::setEase(e, a, b);                                                                    \
        return *this;                                                                               \
    }                                                                                               \
    Self& setDelay(float s) { Tween::setDelay(s); return *this; }                                   \
    Self& setLoops(int n, LoopType t = LoopType::Restart) { Tween::setLoops(n, t); return *this; }  \
    Self& setAutoKill(bool k) { Tween::setAutoKill(k); return *this; }                              \
    Self& setUnscaledTime(bool u) { Tween::setUnscaledTime(u); return *this; }                      \
    Self& setId(TweenId i) { Tween::setId(std::move(i)); return *this; }                            \
    Self& setTarget(Object* o) { Tween::setTarget(o); return *this; }                               \
    Self& onStart(TweenCallback f) { Tween::onStart(std::move(f)); return *this; }                  \
    Self& onPlay(TweenCallback f) { Tween::onPlay(std::move(f)); return *this; }                    \
    Self& onUpdate(TweenCallback f) { Tween::onUpdate(std::move(f)); return *this; }                \
    Self& onStepComplete(TweenCallback f) { Tween::onStepComplete(std::move(f)); return *this; }    \
    Self& onComplete(TweenCallback f) { Tween::onComplete(std::move(f)); return *this; }            \
    Self& onKill(TweenCallback f) { Tween::onKill(std::move(f)); return *this; }

// A tween of one value through a getter and a setter.
class Tweener : public Tween {
public:
    Tweener() = default;
    QM_TWEEN_OPTIONS_OF(Tweener)
    // The end value is start + end, the start being read when the tween starts.
    Tweener& setRelative(bool relative = true);
    // Whole numbers only, for floating point values.
    Tweener& setSnapping(bool snapping = true);
    // Jumps to the end value at once (to current + end when relative) and then tweens back to
    // the value read now. An error once the tween has started.
    Tweener& from(bool relative = false);

private:
    friend class TweenManager;
    using Tween::Tween;
};

// Tweens, callbacks and intervals on one timeline. What goes in must be a live top-level tween
// that has not started; a tween with endless loops cannot go in; the sequence must not have
// started, nor be inside another sequence. Each of those is a std::logic_error. A tween's delay
// becomes time before it.
class Sequence : public Tween {
public:
    Sequence() = default;
    QM_TWEEN_OPTIONS_OF(Sequence)
    Sequence& append(const Tween& tween);
    Sequence& prepend(const Tween& tween);
    Sequence& insert(float atSeconds, const Tween& tween);
    // At the start of the item appended or inserted last.
    Sequence& join(const Tween& tween);
    Sequence& appendCallback(TweenCallback f);
    Sequence& prependCallback(TweenCallback f);
    Sequence& insertCallback(float atSeconds, TweenCallback f);
    Sequence& appendInterval(float seconds);
    Sequence& prependInterval(float seconds);

private:
    friend class TweenManager;
    using Tween::Tween;
};

#undef QM_TWEEN_OPTIONS_OF

}  // namespace engine::tween

#pragma once
// The tweens of one engine, advanced once per frame in the frame's tween stage. Tweens of scaled
// time stand still while the time scale is 0; unscaled ones go on.
//
// Tweens live in pooled records: a killed tween's record (its callbacks, its value plumbing) is
// cleared and reused by a later tween, and its slot's generation grows, so handles to it go
// inert. A record killed while callbacks run is cleared only once the outermost update or
// control call returns, so a callback may kill its own tween, or any other, and start new ones
// (they first advance in the next update). At steady state an update allocates nothing.
//
// An exception from a getter or setter is logged and kills its tween; one from a callback is
// logged and the tween goes on.
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}  // namespace engine

namespace engine::tween {

namespace detail {

struct SequenceItem {
    double start = 0;
    double span = 0;                    // a tween's whole length; 0 for a callback
    uint32_t slot = 0, generation = 0;  // the tween (generation 0: a callback)
    TweenCallback callback;
};

// What a frame reads and writes of a tween, in one cache line. Kept apart from the rest of its
// record, side by side with the other tweens' playheads, so that a frame streams through them and
// reaches into the record only for a value other than a float's (through `write`), for the
// callbacks it runs and for the frames that cross a loop boundary or end a delay.
struct alignas(64) TweenPlayhead {
    double time = 0;             // on its own timeline, after the delay
    double duration = 0;         // one loop (a sequence's: its items' extent)
    double inverseDuration = 0;  // 1 / duration (0 for none): a frame multiplies, never divides
    ValueWriter write;           // of the record's value, or of the slot's float lane
    EaseCurve ease;
    int renderedLoop = 0;  // the loop of the last render, which began at renderedLoop x duration
    LoopType loopType = LoopType::Restart;
    bool alive : 1 = false;
    bool isSequence : 1 = false;
    bool nested : 1 = false;  // inside a sequence: advanced by it, never on its own
    bool playing : 1 = true;
    bool started : 1 = false;
    bool completed : 1 = false;
    bool rendered : 1 = false;
    bool waiting : 1 = false;  // its delay has not run out (the record has the delay)
    bool hasTarget : 1 = false;
    bool unscaled : 1 = false;
    bool snapping : 1 = false;
    // Set with their callbacks, so that a frame reads no callback it does not call.
    bool wantsUpdate : 1 = false;
    bool wantsStepComplete : 1 = false;
    bool wantsComplete : 1 = false;

    void setDuration(double seconds) {
        duration = seconds;
        inverseDuration = seconds > 0 ? 1 / seconds : 0;
    }
};
static_assert(sizeof(TweenPlayhead) == 64);

// The rest of a tween. Its value comes first, at the start of a cache line, so that a frame's
// write through the playhead reads one line of the record.
struct alignas(64) TweenRecord {
    TweenValue value;
    uint32_t generation = 1;
    bool autoKill = true, relative = false, startCaptured = false;
    int loops = 1;  // < 0: endless
    int stepsReported = 0;
    double delay = 0;
    double delayElapsed = 0;
    TweenCallback onUpdate, onStepComplete, onComplete;
    TweenCallback onStart, onPlay, onKill;
    ObjectRef<Object> target;
    TweenId id;
    std::vector<SequenceItem> items;  // by start time
    double lastItemStart = 0;         // where join() puts the next item
    double itemsAt = -1;              // a sequence's position among its items at the last render

    // All loops' length.
    double span(const TweenPlayhead& p) const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : p.duration * loops;
    }
};

// Elements by index, in chunks that never move: a reference taken before the array grows still
// holds after it (a callback may start tweens while the manager holds one), and neighbours share
// cache lines, so a walk in index order streams through memory.
template <class T, size_t ChunkSize>
class ChunkedArray {
public:
    T& operator[](size_t i) { return chunks_[i / ChunkSize][i % ChunkSize]; }
    const T& operator[](size_t i) const { return chunks_[i / ChunkSize][i % ChunkSize]; }
    size_t size() const { return size_; }
    void emplace_back() {
        if (size_ == chunks_.size() * ChunkSize) chunks_.push_back(std::make_unique<T[]>(ChunkSize));
        ++size_;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

// What handles hold, weakly: a handle outliving its manager finds nothing.
struct TweenStore {
    TweenManager* manager;
};

}  // namespace detail

class TweenManager {
public:
    // Attached: advances every frame of `engine` in its tween stage. One per engine; the most
    // recent one is current().
    explicit TweenManager(Engine& engine);
    // Detached: advanced only by update() (tests, tools).
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    static TweenManager* current();
    // current(), or a std::runtime_error "no tween manager is running".
    static TweenManager& running();

    // A tween of a value through a getter and a setter, playing from the next update.
    template <class T>
    Tweener to(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration) {
        detail::ValuePlug<T> plug;
        plug.get = std::move(getter);
        plug.end = std::move(end);
        if constexpr (std::is_same_v<T, float>) {
            return makeFloatTweener(std::move(plug), std::move(setter), duration);
        } else {
            plug.set = std::move(setter);
            return makeTweener(detail::TweenValue(std::move(plug)), duration);
        }
    }
    // A rotation to Euler angles (degrees) in the given mode.
    Tweener toRotation(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                       Vector3 endAngles, float duration, RotateMode mode = RotateMode::Fast);
    // A tween of nothing: a timer of `duration` for its callbacks.
    Tweener timer(float duration);
    Sequence sequence();

    // The by-target and by-id forms act on the top-level tweens that match; they return how many.
    int kill(const Object* target, bool complete = false);
    int kill(const TweenId& id, bool complete = false);
    int killAll(bool complete = false);
    int pause(const Object* target);
    int pause(const TweenId& id);
    int play(const Object* target);
    int play(const TweenId& id);
    int restart(const Object* target);
    int restart(const TweenId& id);
    int rewind(const Object* target);
    int rewind(const TweenId& id);
    int complete(const Object* target);
    int complete(const TweenId& id);

    // Advances every playing tween: scaled ones by deltaTime, unscaled ones by unscaledDeltaTime.
    void update(float deltaTime, float unscaledDeltaTime);

    // Live top-level tweens (sequences count once, their items not).
    int activeCount() const;
    // Records made so far, live or waiting for reuse.
    size_t pooledRecords() const { return records_.size(); }

private:
    friend class Tween;
    friend class Tweener;
    friend class Sequence;
    using Record = detail::TweenRecord;
    using Playhead = detail::TweenPlayhead;

    // Counts the calls in progress; the last one out clears the records killed meanwhile.
    class Busy {
    public:
        explicit Busy(TweenManager& m) : m_(m) { ++m_.busy_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        TweenManager& m_;
    };

    // The playhead of the live tween at `slot` of that generation, or null.
    Playhead* find(uint32_t slot, uint32_t generation);
    bool isLive(uint32_t slot, uint32_t generation) const;
    uint32_t allocate();
    Tweener makeTweener(detail::TweenValue value, float duration);
    // A float's setter goes into the slot's lane, where frames find it beside its two ends.
    Tweener makeFloatTweener(detail::ValuePlug<float> plug, std::function<void(const float&)> setter, float duration);
    Tweener place(uint32_t slot, detail::TweenValue value, double duration);
    void addToActive(uint32_t slot);

    // The tween's first frame: reads its start values and runs onPlay and onStart.
    bool begin(uint32_t slot);
    // Puts the record at `time` on its timeline; false when it died on the way.
    bool render(uint32_t slot, double time, bool callbacks);
    bool renderItems(uint32_t slot, double local, bool callbacks);
    // Writes a tweener's value at `position` into loop `loop`; false when it died on the way.
    bool applyTweener(Playhead& p, uint32_t slot, int loop, double position);
    // The same for a tween whose target was just found alive.
    bool writeValue(Playhead& p, uint32_t slot, int loop, double position);
    // Out of the frame's way, so that writeValue stays small enough to inline.
    void setterFailed(uint32_t slot, const std::exception& error);
    // Runs a callback of the record at `slot`; false when the record died meanwhile.
    bool fire(uint32_t slot, TweenCallback Record::*which);
    bool fire(uint32_t slot, const TweenCallback& callback);
    void killRecord(uint32_t slot, bool complete, bool quietly);
    void completeRecord(uint32_t slot);
    void gotoRecord(uint32_t slot, double time, bool andPlay);
    void restartRecord(uint32_t slot, bool includeDelay);
    void rewindRecord(uint32_t slot);
    void playRecord(uint32_t slot);
    // Sets how much of its delay a tween has waited, and whether it waits still.
    void setDelayElapsed(uint32_t slot, double seconds);
    void releaseDead();
    void sequenceAdd(uint32_t sequence, double at, const Tween* tween, TweenCallback callback, double interval,
                     bool prepend);
    template <class Match, class Op>
    int forMatching(Match match, Op op);

    std::shared_ptr<detail::TweenStore> store_;
    // All by slot: what frames stream through, what a float frame writes, and the rest of each tween.
    detail::ChunkedArray<Playhead, 256> playheads_;
    detail::ChunkedArray<detail::FloatLane, 256> lanes_;
    detail::ChunkedArray<Record, 64> records_;
    std::vector<uint32_t> free_;    // cleared records, ready for reuse
    std::vector<uint32_t> dead_;    // killed, cleared when nothing is busy
    std::vector<uint32_t> active_;  // top-level tweens, in order of creation (see releaseDead)
    int busy_ = 0;
    Engine* engine_ = nullptr;
    int handler_ = 0;
};

}  // namespace engine::tween

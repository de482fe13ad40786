/*
 * Turns queued commands into voice state and sums the sounding voices into a stereo buffer. Each
 * render() call first drains the queue through apply(), then zeroes the output and lets each voice
 * add itself through mixDecoded() or mixStreamed(). Voice state belongs to the thread that runs
 * render(); the other side learns of starts, positions and ends only through the published atomics
 * and the count of commands done. A voice that runs out ends through finish(), while a Stop
 * command silences it without publishing an end.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// A count of zero or less gives one voice. voices_ is declared before published_, so its size is
// already set when the array is sized from it.
AudioMixer::AudioMixer(int outputRate, int voices)
    : outputRate_(outputRate), voices_(size_t(std::max(1, voices))), published_(new Published[voices_.size()]) {}

void AudioMixer::apply(const MixerCommand& c) {
    using Kind = MixerCommand::Kind;
    // These two concern no voice, so they are handled before the slot is checked.
    if (c.kind == Kind::PauseAll || c.kind == Kind::ResumeAll) {
        pausedAll_ = c.kind == Kind::PauseAll;
        return;
    }
    if (c.slot < 0 || size_t(c.slot) >= voices_.size()) return;
    Voice& v = voices_[size_t(c.slot)];
    switch (c.kind) {
        case Kind::Start:
            // The whole voice is reset, so a pause, a primed window or a pop count left by the
            // slot's last clip cannot carry over.
            v = Voice{};
            v.active = true;
            v.generation = c.generation;
            v.samples = c.samples;
            v.stream = c.stream;
            v.frames = c.frames;
            v.channels = c.channels == 2 ? 2 : 1;
            v.clipRate = c.clipRate;
            // Clip frames per output frame: a 44100 Hz clip at pitch 1 into 48000 Hz steps
            // 0.91875. A negative pitch becomes 0, which holds the voice in place.
            v.step = double(std::max(0.0f, c.pitch)) * c.clipRate / outputRate_;
            v.position = std::clamp(c.position, 0.0, double(c.frames));
            v.delay = c.delayFrames;
            v.left = c.left;
            v.right = c.right;
            v.loop = c.loop;
            v.popped = uint64_t(v.position);  // a stream's reader was put where the voice starts
            // The position is stored before the generation, so a reader that sees this start's
            // generation never gets the position of the slot's previous voice.
            published_[c.slot].position.store(v.position, std::memory_order_release);
            published_[c.slot].started.store(c.generation, std::memory_order_release);
            break;
        case Kind::Stop: v.active = false; break;
        case Kind::Pause: v.paused = true; break;
        case Kind::Resume: v.paused = false; break;
        case Kind::SetGains:
            v.left = c.left;
            v.right = c.right;
            break;
        case Kind::SetPitch: v.step = double(std::max(0.0f, c.pitch)) * v.clipRate / outputRate_; break;
        case Kind::SetLoop: v.loop = c.loop; break;
        case Kind::Seek:
            // A stream goes where its reader is told by the main thread; only decoded voices jump.
            if (!v.stream) v.position = std::clamp(c.position, 0.0, double(v.frames));
            published_[c.slot].position.store(v.position, std::memory_order_release);
            break;
        default: break;
    }
}

// Publishing the generation, not a flag, lets the reader tell this end from that of an earlier
// voice in the same slot.
void AudioMixer::finish(int slot) {
    Voice& v = voices_[size_t(slot)];
    v.active = false;
    published_[slot].finished.store(v.generation, std::memory_order_release);
}

void AudioMixer::render(float* out, size_t frames) {
    MixerCommand command;
    uint64_t done = 0;
    while (commands_.pop(command)) {
        apply(command);
        ++done;
    }
    // Counted only after the commands are applied, so whoever reads the count knows that stopped
    // voices no longer use their samples or stream.
    if (done) commandsDone_.fetch_add(done, std::memory_order_acq_rel);

    // Voices add to the buffer, so it has to start at zero; this also makes the paused output
    // silence.
    std::memset(out, 0, frames * 2 * sizeof(float));
    if (pausedAll_) return;
    for (size_t s = 0; s < voices_.size(); ++s) {
        Voice& v = voices_[s];
        if (!v.active || v.paused || v.frames == 0) continue;
        float* at = out;
        size_t left = frames;
        if (v.delay) {
            // A delay may span several calls: 700 frames with 512-frame buffers uses up the first
            // buffer, then 188 frames of the second before the clip begins.
            const size_t wait = size_t(std::min<uint64_t>(v.delay, left));
            v.delay -= wait;
            at += wait * 2;
            left -= wait;
            if (left == 0) continue;
        }
        if (v.stream)
            mixStreamed(v, int(s), at, left);
        else
            mixDecoded(v, int(s), at, left);
        if (v.active) published_[s].position.store(v.position, std::memory_order_release);
    }
}

void AudioMixer::mixDecoded(Voice& v, int slot, float* out, size_t frames) {
    const float* s = v.samples;
    const size_t n = v.frames;
    const float gl = v.left, gr = v.right;
    size_t i = 0;
    while (i < frames) {
        if (v.position >= double(n)) {
            if (!v.loop) {
                finish(slot);
                return;
            }
            // fmod copes with a step longer than the clip: position 250.5 in 100 frames becomes
            // 50.5.
            v.position = std::fmod(v.position, double(n));
        }
        const size_t a = size_t(v.position);
        // Adding whole counts keeps the position whole, so the voice stays on this path. A run
        // stops at the clip's end: at frame 900 of 1000, a 512-frame request copies 100, wraps if
        // looping, then copies 412.
        if (v.step == 1.0 && double(a) == v.position) {
            // Whole frames at the clip's own rate: a plain scaled copy, the common case.
            const size_t count = std::min(frames - i, n - a);
            float* o = out + 2 * i;
            if (v.channels == 1) {
                const float* p = s + a;
                for (size_t k = 0; k < count; ++k) {
                    o[2 * k] += p[k] * gl;
                    o[2 * k + 1] += p[k] * gr;
                }
            } else {
                const float* p = s + 2 * a;
                for (size_t k = 0; k < count; ++k) {
                    o[2 * k] += p[2 * k] * gl;
                    o[2 * k + 1] += p[2 * k + 1] * gr;
                }
            }
            v.position += double(count);
            i += count;
            continue;
        }
        // Linear interpolation; the last frame blends towards the first when looping, else
        // towards silence.
        const size_t b = a + 1;
        // Position 10.25 gives three quarters of frame 10 and one quarter of frame 11.
        const float t = float(v.position - double(a));
        if (v.channels == 1) {
            const float x0 = s[a], x1 = b < n ? s[b] : (v.loop ? s[0] : 0.0f);
            const float x = x0 + (x1 - x0) * t;
            out[2 * i] += x * gl;
            out[2 * i + 1] += x * gr;
        } else {
            const float l0 = s[2 * a], r0 = s[2 * a + 1];
            const float l1 = b < n ? s[2 * b] : (v.loop ? s[0] : 0.0f);
            const float r1 = b < n ? s[2 * b + 1] : (v.loop ? s[1] : 0.0f);
            out[2 * i] += (l0 + (l1 - l0) * t) * gl;
            out[2 * i + 1] += (r0 + (r1 - r0) * t) * gr;
        }
        v.position += v.step;
        ++i;
    }
    if (v.position >= double(n) && !v.loop) finish(slot);  // ended exactly with this buffer
}

bool AudioMixer::popStreamFrame(Voice& v, float* frame) {
    // Past the end of a clip that does not loop there is nothing more to wait for: silence.
    if (!v.loop && v.popped >= v.frames) {
        frame[0] = frame[1] = 0.0f;
        return true;
    }
    // A frame is taken whole or not at all, so left and right cannot change places when the stream
    // runs short.
    if (v.stream->size() < size_t(v.channels)) return false;
    for (int c = 0; c < v.channels; ++c) v.stream->pop(frame[c]);
    if (v.channels == 1) frame[1] = frame[0];
    ++v.popped;
    return true;
}

void AudioMixer::mixStreamed(Voice& v, int slot, float* out, size_t frames) {
    if (!v.primed) {
        // The first two frames, once the main thread has written them.
        if (v.stream->size() < size_t(2 * v.channels) && !(v.frames == 1 && v.stream->size() >= size_t(v.channels)))
            return;
        popStreamFrame(v, v.current);
        popStreamFrame(v, v.next);
        v.primed = true;
    }
    const double n = double(v.frames);
    for (size_t i = 0; i < frames; ++i) {
        const double whole = std::floor(v.position);
        const float t = float(v.position - whole);
        out[2 * i] += (v.current[0] + (v.next[0] - v.current[0]) * t) * v.left;
        out[2 * i + 1] += (v.current[1] + (v.next[1] - v.current[1]) * t) * v.right;
        // From 4.5 with a step of 2 the voice goes to 6.5, passing frames 5 and 6, so two frames
        // are popped.
        const double to = v.position + v.step;
        // Each whole frame passed moves the window one frame on; a late main thread leaves the
        // voice where it is (silence), never reading ahead of what was written.
        for (double f = whole + 1; f <= to; f += 1) {
            float incoming[2];
            if (!popStreamFrame(v, incoming)) {
                // The window's current frame is f - 1 here, so the position is set to match it
                // before the next call tries again.
                v.position = f - 1;
                return;
            }
            v.current[0] = v.next[0];
            v.current[1] = v.next[1];
            v.next[0] = incoming[0];
            v.next[1] = incoming[1];
        }
        v.position = to;
        if (v.position >= n) {
            if (!v.loop) {
                finish(slot);
                return;
            }
            // The window needs no reset, because a looping stream carries the clip's first frames
            // right after its last.
            v.position -= n;
        }
    }
}

}  // namespace engine

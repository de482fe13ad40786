/*
 * Hands out mixer voices and keeps the main thread's record of each in a slot, steering the mixer
 * through commands. start() picks a slot and sends its clip, later calls find the slot by handle,
 * and update() refreshes gains, releases ended voices, refills streams and retries commands the
 * queue had no room for. The mixer holds raw pointers to samples and stream buffers, so released
 * ones wait in a retired list until it has carried out the commands sent before their release.
 * Without a device, update() renders into a scratch buffer, so voices still advance and end.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Never destroyed: what an engine in static storage owns still leaves this list at exit,
// whatever the order of static destruction.
std::vector<AudioSystem*>& liveSystems() {
    static auto* systems = new std::vector<AudioSystem*>;
    return *systems;
}

// How far ahead of playback a streamed clip is read: enough for a slow frame.
constexpr double kStreamAheadSeconds = 0.25;
constexpr int kStreamPieceFrames = 1024;
// The null sink mixes at most this much at once, so a long frame still keeps streams fed.
constexpr size_t kNullSinkPieceFrames = 2048;

}  // namespace

// The slots are counted from the mixer, which raises a count below one to one, so slot and voice
// indices match.
AudioSystem::AudioSystem(int voices) : mixer_(kOutputRate, voices), slots_(size_t(mixer_.voiceCount())) {
    registerAudioTypes();
    liveSystems().push_back(this);
}

AudioSystem::AudioSystem(Engine& engine, Output output) : AudioSystem() {
    engine_ = &engine;
    output_ = output;
    handler_ = engine.addStageHandler(Stage::LateUpdate, StagePosition::Main,
                                      [this] { update(engine_->time().unscaledDeltaTime()); });
}

AudioSystem::~AudioSystem() {
    // The handler captures this object, so it is removed before anything it uses is torn down.
    if (engine_) engine_->removeStageHandler(handler_);
    device_.reset();  // the callback thread stops before the mixer goes
    std::erase(liveSystems(), this);
}

// The newest living system is the current one; when it is destroyed, the one created before it
// takes over again.
AudioSystem* AudioSystem::current() { return liveSystems().empty() ? nullptr : liveSystems().back(); }

void AudioSystem::openDeviceOnce() {
    if (deviceTried_ || output_ != Output::Device) return;
    // Set before the attempt, so a failed open is not repeated by every later start().
    deviceTried_ = true;
    auto device = std::make_unique<AudioDevice>();
    std::string error;
    if (device->open(mixer_, error))
        device_ = std::move(device);
    else
        log::warn("no audio device ({}): sound goes to the null sink", error);
}

AudioSystem::Slot* AudioSystem::find(VoiceHandle voice) {
    if (voice.slot < 0 || size_t(voice.slot) >= slots_.size()) return nullptr;
    Slot& s = slots_[size_t(voice.slot)];
    // A released slot keeps its generation until reused, hence the busy test. After reuse the
    // generation differs: a handle of generation 7 finds nothing once the slot is at 8.
    return s.busy && s.generation == voice.generation ? &s : nullptr;
}

const AudioSystem::Slot* AudioSystem::find(VoiceHandle voice) const {
    return const_cast<AudioSystem*>(this)->find(voice);
}

void AudioSystem::send(const MixerCommand& command) {
    // Waiting commands count too, so this number lines up with the mixer's count of commands done.
    ++submitted_;
    // While older commands wait, new ones queue behind them, even if the mixer has room; otherwise
    // a Stop could overtake its Start.
    if (!waiting_.empty() || !mixer_.submit(command)) waiting_.push_back(command);
}

void AudioSystem::flush() {
    while (!waiting_.empty() && mixer_.submit(waiting_.front())) waiting_.pop_front();
}

void AudioSystem::release(int index) {
    Slot& s = slots_[size_t(index)];
    // Marks the clip and stream with the number of commands sent so far. If the voice's Stop was
    // the 12th, they are freed once 12 are done, so a Stop has to be sent before this call.
    if (s.clip || s.stream) retired_.push_back({submitted_, std::move(s.clip), std::move(s.stream)});
    s.clip.reset();
    s.stream.reset();
    s.busy = false;
}

VoiceHandle AudioSystem::start(const VoiceStart& request) {
    const AudioClip* clip = request.clip.get();
    if (!clip || clip->frames() == 0 || (!clip->streamed() && clip->samples().empty())) return {};
    openDeviceOnce();
    // A streamed clip has one reader, so one voice: a new play takes it over.
    if (clip->streamed())
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].busy && slots_[i].clip == request.clip) stop({int(i), slots_[i].generation});
    // A free voice, else the least important busy one if it matters no more than this sound.
    int chosen = -1;
    // A voice that has ended but that update() has not yet released also counts as free.
    for (size_t i = 0; i < slots_.size() && chosen < 0; ++i)
        if (!slots_[i].busy || !isPlaying({int(i), slots_[i].generation})) chosen = int(i);
    if (chosen < 0) {
        int weakest = 0;
        // A higher number matters less, and of equals the last slot is taken: priorities 128, 200,
        // 200 give slot 2.
        for (size_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].priority >= slots_[size_t(weakest)].priority) weakest = int(i);
        // A request of priority 128 may replace a voice of 128 but not one of 100, in which case
        // the sound is not started.
        if (slots_[size_t(weakest)].priority < request.priority) return {};
        chosen = weakest;
    }
    if (slots_[size_t(chosen)].busy) {
        // A voice given way is stopped first, so that its clip is freed only once the mixer
        // has let go of it.
        if (isPlaying({chosen, slots_[size_t(chosen)].generation}))
            send({.kind = MixerCommand::Kind::Stop, .slot = chosen});
        release(chosen);
    }
    Slot& s = slots_[size_t(chosen)];
    s.busy = true;
    s.paused = false;
    // Makes older handles to this slot stale; the mixer publishes the same number back when the
    // voice starts and ends.
    ++s.generation;
    s.priority = std::clamp(request.priority, 0, 256);
    s.loop = request.loop;
    s.clip = request.clip;
    s.left = request.left;
    s.right = request.right;
    s.pitch = request.pitch;
    MixerCommand c;
    c.kind = MixerCommand::Kind::Start;
    c.slot = chosen;
    c.generation = s.generation;
    c.frames = uint32_t(clip->frames());
    c.channels = uint8_t(clip->channels());
    c.clipRate = clip->frequency();
    // Rounds to the nearest frame: 0.1001 s at 48000 Hz is 4804.8, so 4805.
    c.delayFrames = uint64_t(std::max(0.0, request.delaySeconds) * mixer_.outputRate() + 0.5);
    c.left = request.left;
    c.right = request.right;
    c.pitch = request.pitch;
    c.loop = request.loop;
    const double startFrame = std::clamp(request.startSeconds * clip->frequency(), 0.0, double(clip->frames()));
    s.startFrame = startFrame;
    if (clip->streamed()) {
        // A stereo clip at 44100 Hz gets 11025 + 2048 = 13073 frames of room. fillStream() stops
        // when less than one piece fits, so the extra pieces keep it reading at least the intended
        // time ahead.
        const size_t ahead = size_t(kStreamAheadSeconds * clip->frequency()) + 2 * kStreamPieceFrames;
        // Each start gets a new buffer, because the mixer may still be reading the previous one
        // until it carries out the Stop.
        s.stream = std::make_shared<StreamBuffer>(ahead * size_t(clip->channels()) + 1);
        s.streamFrame = int(startFrame);
        clip->seekStream(s.streamFrame);
        // Filled before the Start is sent, so the mixer finds frames waiting when it takes the
        // voice.
        fillStream(s);
        c.stream = s.stream.get();
    } else {
        c.samples = clip->samples().data();
    }
    c.position = startFrame;
    send(c);
    return {chosen, s.generation};
}

void AudioSystem::fillStream(Slot& s) {
    const AudioClip& clip = *s.clip;
    const size_t channels = size_t(clip.channels());
    std::vector<float> piece;
    while (s.stream->freeSpace() >= kStreamPieceFrames * channels) {
        // A looping clip goes on from its first frame, so the mixer sees one endless run of
        // samples. start() refuses clips of zero frames, which would keep this loop from ending.
        if (s.streamFrame >= clip.frames()) {
            if (!s.loop) return;
            s.streamFrame = 0;
            clip.seekStream(0);
        }
        // The last piece may be short: 2500 frames are read as 1024, 1024 and 452.
        const int frames = std::min(kStreamPieceFrames, clip.frames() - s.streamFrame);
        piece.resize(size_t(frames) * channels);
        clip.readStream(piece);
        // Voices are summed, so a single NaN or infinity would spoil the output of all of them.
        for (float sample : piece) s.stream->push(std::isfinite(sample) ? sample : 0.0f);
        s.streamFrame += frames;
    }
}

void AudioSystem::stop(VoiceHandle voice) {
    if (!find(voice)) return;
    send({.kind = MixerCommand::Kind::Stop, .slot = voice.slot});
    release(voice.slot);
}

void AudioSystem::pause(VoiceHandle voice) {
    if (Slot* s = find(voice)) {
        s->paused = true;
        send({.kind = MixerCommand::Kind::Pause, .slot = voice.slot});
    }
}

void AudioSystem::resume(VoiceHandle voice) {
    if (Slot* s = find(voice)) {
        s->paused = false;
        send({.kind = MixerCommand::Kind::Resume, .slot = voice.slot});
    }
}

void AudioSystem::setGains(VoiceHandle voice, float left, float right) {
    Slot* s = find(voice);
    // Sources call this on every update, so unchanged gains send nothing and leave the queue free.
    if (!s || (s->left == left && s->right == right)) return;
    s->left = left;
    s->right = right;
    send({.kind = MixerCommand::Kind::SetGains, .slot = voice.slot, .left = left, .right = right});
}

void AudioSystem::setPitch(VoiceHandle voice, float pitch) {
    Slot* s = find(voice);
    if (!s || s->pitch == pitch) return;
    s->pitch = pitch;
    send({.kind = MixerCommand::Kind::SetPitch, .slot = voice.slot, .pitch = pitch});
}

void AudioSystem::setLoop(VoiceHandle voice, bool loop) {
    if (Slot* s = find(voice)) {
        s->loop = loop;
        send({.kind = MixerCommand::Kind::SetLoop, .slot = voice.slot, .loop = loop});
    }
}

VoiceHandle AudioSystem::seek(VoiceHandle voice, double seconds) {
    Slot* s = find(voice);
    if (!s) return voice;
    if (s->clip->streamed()) {
        // A stream cannot be rewound under the mixer: its voice starts again from the new place.
        const VoiceStart again{s->clip, s->left, s->right, s->pitch, s->loop, 0, seconds, s->priority};
        // The request holds its own reference to the clip, which stop() moves out of the slot. The
        // caller has to keep the handle returned here, as the old one is now stale.
        stop(voice);
        return start(again);
    }
    const double frame = std::clamp(seconds * s->clip->frequency(), 0.0, double(s->clip->frames()));
    send({.kind = MixerCommand::Kind::Seek, .slot = voice.slot, .position = frame});
    return voice;
}

// A paused voice, or one still in its delay, counts as playing; one that reached its end does not,
// even before its slot is released.
bool AudioSystem::isPlaying(VoiceHandle voice) const {
    const Slot* s = find(voice);
    return s && mixer_.finishedGeneration(voice.slot) != voice.generation;
}

// The started generation is read before the position, the reverse of the order in which the mixer
// stores them, so a position is not taken from the slot's previous voice.
double AudioSystem::time(VoiceHandle voice) const {
    const Slot* s = find(voice);
    if (!s || !isPlaying(voice)) return 0;
    // Until the mixer has taken the start, the voice is where it was asked to start.
    const double frame =
        mixer_.startedGeneration(voice.slot) == voice.generation ? mixer_.position(voice.slot) : s->startFrame;
    // Time is measured in the clip, not in real seconds: frame 22050 at 44100 Hz is 0.5 s at
    // whatever pitch it was reached.
    return frame / s->clip->frequency();
}

int AudioSystem::playingVoices() const {
    int count = 0;
    for (size_t i = 0; i < slots_.size(); ++i) count += isPlaying({int(i), slots_[i].generation}) ? 1 : 0;
    return count;
}

void AudioSystem::update(double realSeconds) {
    // Compared with the last state sent, so the mixer hears of a pause only when it changes.
    if (AudioListener::pause() != pausedAll_) {
        pausedAll_ = AudioListener::pause();
        send({.kind = pausedAll_ ? MixerCommand::Kind::PauseAll : MixerCommand::Kind::ResumeAll});
    }
    AudioSource::updateAll(*this);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.busy) continue;
        if (!isPlaying({int(i), s.generation}))
            release(int(i));
        else if (s.stream)
            fillStream(s);
    }
    // Comes after the steps above, so what they queued gets another try, and before the null sink
    // renders.
    flush();
    if (!device_ && realSeconds > 0) {
        owedFrames_ += realSeconds * mixer_.outputRate();
        size_t frames = size_t(owedFrames_);
        // The fraction is carried over: at 48000 Hz a frame of 1/144 s owes 333.33, so 333 are
        // mixed and 0.33 waits. Dropping it would make sound lag behind real time.
        owedFrames_ -= double(frames);
        scratch_.resize(kNullSinkPieceFrames * 2);
        while (frames > 0) {
            const size_t piece = std::min(frames, kNullSinkPieceFrames);
            mixer_.render(scratch_.data(), piece);
            frames -= piece;
            // A one-second frame is 48000 output frames, more than a stream holds, so streams are
            // topped up between pieces.
            for (Slot& s : slots_)
                if (s.busy && s.stream) fillStream(s);
        }
    }
    // Read after the null sink has rendered, so what was released in this update can be freed in
    // it too. Freeing happens here, on the main thread, not in the audio callback.
    const uint64_t done = mixer_.commandsDone();
    std::erase_if(retired_, [done](const Retired& r) { return r.afterCommand <= done; });
}

}  // namespace engine

#pragma once
// A sound in the scene: plays its clip on a voice of the running AudioSystem, with volume,
// pitch, loop, mute, a stereo pan and a blend from 2-D (pan and volume as set) to 3-D
// (attenuated by distance to the listener and panned by direction), and a priority that decides
// which voices give way when all are busy. One-shots play other clips over it, each on a voice
// of its own, and end with it on stop().
//
// 3-D attenuation is inverse distance: full volume up to minDistance, minDistance / distance
// beyond it, held at its maxDistance value farther out.
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

class AudioSource : public Component {
    QM_COMPONENT(AudioSource)
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Stops what the source plays when the clip changes.
    void setClip(std::shared_ptr<AudioClip> clip);
    // The bundle name a template set the clip by (see clipLoader()); empty otherwise.
    const std::string& clipName() const { return clipName_; }
    void setClipName(std::string name);
    // Turns a template's clip name into a clip; the default takes the first loaded bundle's
    // audio clip of that name.
    using ClipLoader = std::function<std::shared_ptr<AudioClip>(const std::string& name)>;
    static ClipLoader& clipLoader();

    void play(double delaySeconds = 0);
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    // Seconds into the clip; setting it moves playback there.
    float time() const;
    void setTime(float seconds);

    float volume() const { return volume_; }
    void setVolume(float v);
    // 0..3; 1 plays at the clip's own speed, 2 an octave up.
    float pitch() const { return pitch_; }
    void setPitch(float p);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }
    // -1 (left) .. 1 (right), the 2-D part's pan.
    float panStereo() const { return panStereo_; }
    void setPanStereo(float pan);
    // 0 plays as 2-D, 1 fully as 3-D.
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    // 0 (most important) .. 256.
    int priority() const { return priority_; }
    void setPriority(int priority);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }
    float minDistance() const { return minDistance_; }
    void setMinDistance(float d);
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float d);

    // The left and right gains of this source for a sound of `volumeScale`, heard now.
    void gains(float volumeScale, float& left, float& right) const;
    // Every enabled source brings its voices' gains up to date (the audio system, once a frame).
    static void updateAll(AudioSystem& system);

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    unsigned frameHooks() const override { return 0; }

private:
    struct OneShot {
        VoiceHandle voice;
        float volumeScale;
    };
    void refresh(AudioSystem& system);

    std::shared_ptr<AudioClip> clip_;
    std::string clipName_;
    VoiceHandle voice_;
    std::vector<OneShot> oneShots_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    float panStereo_ = 0;
    float spatialBlend_ = 0;
    int priority_ = 128;
    bool playOnAwake_ = true;
    float minDistance_ = 1;
    float maxDistance_ = 500;
    bool listed_ = false;
};

}  // namespace engine

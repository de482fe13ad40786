#pragma once
// The ears of the 3-D sound: sources with a spatial blend are attenuated by their distance to
// the first enabled listener and panned by where they are to its right or left. The master
// volume and the pause of all sound are process-wide, as scripts see them on the class.
#include "engine/scene/Component.h"

#include <vector>

namespace engine {

class AudioListener : public Component {
    QM_COMPONENT(AudioListener)
public:
    AudioListener();
    ~AudioListener() override;

    // 0..1, applied to every voice.
    static float volume();
    static void setVolume(float volume);
    // Pausing stops every voice where it is until resumed; playing state and times hold still.
    static bool pause();
    static void setPause(bool paused);

    // The listener 3-D sound is heard by; null when none is enabled.
    static AudioListener* active();

protected:
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }

private:
    bool listed_ = false;
};

}  // namespace engine

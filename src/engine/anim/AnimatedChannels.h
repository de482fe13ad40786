#pragma once
// Animatable floats of a component that are known by name only at run time, beside the fields
// its type registers: the blend shapes of a skinned mesh, whose names come with its mesh, and the
// properties of a renderer's material. Clips name them as they name fields ("component":
// "SkinnedMeshRenderer", "field": "blendShape.Smile"; "component": "MeshRenderer", "field":
// "material._Color.a"); a binding asks for the channel's index once and writes it by index every
// frame.
#include <string_view>

namespace engine {

class AnimatedChannels {
public:
    // The channel's index, or -1 when there is no channel of that name. Asking may set the
    // channel up, so that reading and writing it by index later look nothing up.
    virtual int animatedChannel(std::string_view name) = 0;
    virtual float animatedChannelValue(int channel) const = 0;
    virtual void setAnimatedChannelValue(int channel, float value) = 0;

protected:
    ~AnimatedChannels() = default;
};

}  // namespace engine

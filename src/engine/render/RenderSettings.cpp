/*
 * Holds the process's one RenderSettings and one LightmapSettings, each made with its header
 * defaults at first use.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

RenderSettings& RenderSettings::current() {
    static RenderSettings settings;
    return settings;
}

LightmapSettings& LightmapSettings::current() {
    static LightmapSettings settings;
    return settings;
}

}  // namespace engine

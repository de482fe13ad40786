#pragma once
// A material as a bundle stores it: a ".mat" entry holding JSON.
//
//     {"shader": "Standard",
//      "renderQueue": 2450,
//      "floats": {"_Rimpower": 0.5},
//      "colors": {"_Color": [1, 0.5, 0.5, 1]},
//      "vectors": {"_Wind": [0, 1, 0, 0]},
//      "textures": {"_MainTex": {"texture": "units/rock.png", "scale": [2, 2], "offset": [0, 0.5]}}}
//
// Only "shader" is required. Colours have 3 or 4 numbers (alpha 1 when left out), vectors 4,
// scale and offset 2; every number must be finite. A texture names an entry of the bundle the
// material is read from, found as the bundle finds any asset name; "scale" and "offset" are
// optional. Unknown keys, values of the wrong kind and textures that are not there refuse the
// whole file, with the reason.
#include "engine/render/Material.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct MaterialFile {
    static constexpr size_t kMaxBytes = 1024 * 1024;
    static constexpr size_t kMaxProperties = 256;

    // Finds a texture by its entry name (null: not there).
    using TextureLookup = std::function<std::shared_ptr<Texture2D>(const std::string& name)>;

    // The material in `json`, named `name`; null, with the reason in `error`, when it is not one.
    static std::shared_ptr<Material> parse(std::string_view json, const std::string& name,
                                           const TextureLookup& textures, std::string& error);
};

}  // namespace engine

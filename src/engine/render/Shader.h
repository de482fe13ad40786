#pragma once
// A shader as an asset: the name a content shader file declared, by which materials and the
// renderer find its program (ShaderLibrary).
#include "engine/scene/Object.h"

#include <string>

namespace engine {

class Shader : public Object {
public:
    explicit Shader(std::string name) : Object(std::move(name)) {}
};

}  // namespace engine

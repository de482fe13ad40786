// The glTF parser's implementation, compiled once (see TinyGltf.h).
#define TINYGLTF_IMPLEMENTATION
#include "engine/render/gltf/TinyGltf.h"

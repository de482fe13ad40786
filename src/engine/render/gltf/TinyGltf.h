#pragma once
// The glTF parser as this library builds it: JSON through the nlohmann library the rest of the
// tree uses; no image decoder or writer of its own (Texture2D decodes); and no file-system
// callbacks of its own, so nothing it parses can read a file: GltfLoader hands it callbacks
// that read the model's own bundle. Every file that includes the parser includes it through
// here, so that they all see the same class.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_FS
// The writer half still names file streams without the file-system part.
#include <fstream>
#include <tiny_gltf.h>

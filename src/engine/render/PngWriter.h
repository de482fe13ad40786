#pragma once
// Screenshots and test images as PNG files.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Writes width x height RGBA pixels (rows top first) through a temporary file renamed into
// place, so a reader never sees half a file; false and an error line when it cannot.
bool writePngFile(const std::string& path, int width, int height, std::span<const uint8_t> pixels);

}  // namespace engine

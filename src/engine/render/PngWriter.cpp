/*
 * Checks the buffer, encodes beside the destination and only then renames, logging the cause when
 * a step fails.
 */
#include "engine/render/PngWriter.h"

#include "engine/base/Log.h"

#include <stb_image_write.h>

#include <filesystem>
#include <system_error>

namespace engine {

bool writePngFile(const std::string& path, int width, int height, std::span<const uint8_t> pixels) {
    namespace fs = std::filesystem;
    // A 2 x 2 image needs 16 bytes; widening before the product keeps large sizes from overflowing
    // int.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log::error("cannot write {}: no {}x{} image to write", path, width, height);
        return false;
    }
    const std::string temp = path + ".tmp";
    if (!stbi_write_png(temp.c_str(), width, height, 4, pixels.data(), width * 4)) {
        log::error("cannot write {}", temp);
        return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        log::error("cannot move {} to {}: {}", temp, path, ec.message());
        // Comes after the log line because remove() overwrites ec.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine

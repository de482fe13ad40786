#pragma once
// The content of a text or binary entry of a bundle, as loaded.
#include "engine/scene/Object.h"

#include <string>
#include <string_view>

namespace engine {

class TextAsset : public Object {
public:
    static constexpr const char* kTypeName = "TextAsset";

    TextAsset(std::string name, std::string bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {}

    // UTF-8 text, a byte-order mark dropped.
    std::string_view text() const;
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace engine

// Text with generator tags reaches the generator from players too: any bytes must lay out
// without a fault, with four vertices per character, line starts in order and a visible count
// within the text.
#include "engine/ui/text/Font.h"
#include "engine/ui/text/TextGenerator.h"
#include "engine/ui/text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Font font;
    static engine::TextGenerator generator;
    if (!font.loaded() && !font.load("DejaVuSans.ttf")) std::abort();
    if (size < 2) return 0;
    // The first two bytes choose the layout; the rest is the text.
    engine::TextGenerationSettings s;
    s.font = &font;
    s.fontSize = 8 + data[0] % 40;
    s.alignment = static_cast<engine::TextAnchor>(data[1] % 9);
    s.horizontalOverflow = (data[1] & 0x10) ? engine::HorizontalWrapMode::Overflow : engine::HorizontalWrapMode::Wrap;
    s.verticalOverflow = (data[1] & 0x20) ? engine::VerticalWrapMode::Overflow : engine::VerticalWrapMode::Truncate;
    s.richText = (data[1] & 0x40) == 0;
    s.generationExtents = {200, 120};
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (!generator.populate(text, s)) std::abort();
    size_t chars = engine::utf8::countChars(text);
    if (generator.verts().size() != chars * 4) std::abort();
    if (generator.characterCountVisible() < 0 || static_cast<size_t>(generator.characterCountVisible()) > chars)
        std::abort();
    int previous = -1;
    for (const auto& line : generator.lines()) {
        if (line.startCharIdx < previous || static_cast<size_t>(line.startCharIdx) > chars || line.height < 0)
            std::abort();
        previous = line.startCharIdx;
    }
    return 0;
}

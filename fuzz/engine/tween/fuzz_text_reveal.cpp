// The texts a reveal types come from scripts and from players (chat, names): any bytes must
// reveal without a fault, end exactly on the end text, start on the start text when nothing is
// scrambled, stay within the buffer prepared for them, and, without markup, grow as prefixes.
#include "engine/tween/TextReveal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using engine::tween::ScrambleMode;
using engine::tween::TextReveal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TextReveal reveal;  // reused, as a tween reuses its reveal
    if (size < 1) return 0;
    // The first byte chooses rich text and the scramble mode; the rest is the start text, a zero
    // byte, then the end text (no zero byte: all of it is the end text).
    bool rich = (data[0] & 1) != 0;
    auto mode = static_cast<ScrambleMode>((data[0] >> 1) % 4);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t split = rest.find('\0');
    std::string_view start = split == std::string_view::npos ? std::string_view{} : rest.substr(0, split);
    std::string_view end = split == std::string_view::npos ? rest : rest.substr(split + 1);

    reveal.prepare(start, end, rich, mode, data[0]);
    size_t n = reveal.characterCount();
    size_t bound = end.size() + std::max(n, 2 * start.size());
    std::string_view previous;
    for (size_t k = 0; k <= n; ++k) {
        const std::string& shown = reveal.textAt(n == 0 ? 0.5f : float(k) / float(n));
        if (shown.size() > bound) std::abort();
        if (!rich && mode == ScrambleMode::None && start.empty()) {
            if (end.substr(0, shown.size()) != shown || (k > 0 && shown.size() <= previous.size())) std::abort();
            previous = end.substr(0, shown.size());
        }
    }
    if (reveal.textAt(1) != end) std::abort();
    if (mode == ScrambleMode::None && reveal.textAt(0) != start) std::abort();
    return 0;
}

#pragma once
// The text shown while one text is typed out over another: at progress p the first p x n
// characters of the end text (n: its characters), followed by the start text's characters from
// there on, or by random characters of a scramble set in their place.
//
// Characters are code points of UTF-8; a byte that does not begin a well-formed sequence counts
// as one character of its own. With rich text on, a tag ('<', one or more of anything but '<',
// then the first '>') is never typed out: it appears whole together with the first character
// after it, and the closing tags of the tags left open at the cut are added (the start text's
// tail reopens its own open tags instead), so that the markup stays balanced at every step. A
// tag without a closing tag later in its text is left as it stands.
//
// Preparing keeps every buffer the reveal needs; textAt() then allocates nothing.
#include "engine/base/Random.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::tween {

// What stands in for the characters not yet typed.
enum class ScrambleMode : int {
    None = 0,     // the start text's characters
    Digits = 1,   // "0123456789"
    Letters = 2,  // A to Z, upper and lower case
    Spaces = 3,   // spaces, so that the text keeps its width while typing
};

class TextReveal {
public:
    void prepare(std::string_view startText, std::string_view endText, bool richText,
                 ScrambleMode scramble = ScrambleMode::None, std::uint32_t seed = 0);

    // The text at progress p (clamped to [0, 1]; NaN counts as 0): exactly the end text at 1,
    // and the start text at 0 when nothing is scrambled. Valid until the next call.
    const std::string& textAt(float progress);

    // Characters of the end text (tags, with rich text on, are not characters).
    size_t characterCount() const { return end_.chars.size(); }

private:
    // A text cut into characters and tags.
    struct Piece {
        size_t begin = 0, end = 0;    // bytes
        bool character = true;        // else a tag
        static constexpr size_t kUnmatched = SIZE_MAX;
        size_t closer = kUnmatched;   // an opening tag's closing tag (index of its piece)
    };
    struct Pieces {
        std::string text;
        std::vector<Piece> pieces;
        std::vector<size_t> chars;    // the piece of each character
        void cut(std::string_view source, bool richText);
    };

    // Into open_, in order: the tags of `p` that open before piece `cut` and close at or after it.
    void collectOpen(const Pieces& p, size_t cut);
    void appendPiece(const Pieces& p, size_t index) {
        shown_.append(p.text, p.pieces[index].begin, p.pieces[index].end - p.pieces[index].begin);
    }

    Pieces start_, end_;
    ScrambleMode scramble_ = ScrambleMode::None;
    Random random_{0};
    std::vector<size_t> open_;
    std::string shown_;
};

}  // namespace engine::tween

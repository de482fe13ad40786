#pragma once
// Reads the markup of a rich-text label. The output keeps the plain text and the generator tags
// ("color", "b", "i", "size", copied where they stand, for the text generator to interpret; one
// that is never closed leaves no markup) and drops the effect tags, each of which becomes an effect record over the output characters it
// encloses. Output positions count characters as engine/ui/text/Utf8.h does, so they line up
// with the generator's quads.
//
// One parse: reset(text); parseEffect(...) until it returns false; toString(); then close(true)
// if tags were left open; isError(). Markup is outside input (chat, player names): nothing here
// fails on any bytes.
#include "ui/UIRichText.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

class UIRichTextParser {
public:
    using Tags = UIRichText::Tags;
    using Effect = UIRichText::Effect;

    struct TagPattern {
        std::string_view name;
        Tags tag;
    };
    // Order matters: of the names the markup begins with, the one latest here wins.
    static const std::array<TagPattern, 11> patterns;

    static constexpr std::string_view kErrorText = "[Rich text error]";

    void reset(std::string_view text);
    // Consumes the next tag. True when one was consumed; then ret tells whether it closed an
    // effect tag, whose finished record is in eff. False when the scan has ended. es is the stack
    // of open tags (its back is the innermost), eff the working record, zeroed by the caller once
    // per parse.
    bool parseEffect(std::vector<Effect>& es, Effect& eff, bool& ret);
    // Ends the output; always false. With error, the output becomes kErrorText.
    bool close(bool error);
    const std::string& toString() const { return sb; }
    bool isError() const { return error; }
    // The tag that ended the last scan early: an unknown one (the rest shown as written) or one
    // that made the error (a closing tag that fits no open one, attributes past the end); empty
    // when none did. For authors' warnings.
    std::string_view badTag() const { return std::string_view(src).substr(badAt, badEnd - badAt); }

private:
    void addString(size_t a, size_t b);
    int32_t parseInt();
    engine::Color parseColor();
    int32_t parseHex(bool isDouble);
    int32_t parseHex4();
    // close(false) once the generator tags still open have been taken out of the output.
    bool endScan();
    char next();  // the character at i (0 past the end), and i moves on either way
    char at(size_t k) const { return k < iend ? src[k] : '\0'; }

    std::string sb;            // the output
    size_t sbChars = 0;        // characters in sb
    std::string src;
    size_t i = 0;
    size_t iend = 0;
    size_t ilast = 0;          // where the text not yet copied begins
    bool error = false;
    size_t badAt = 0;   // the bad tag's markup in src: [badAt, badEnd)
    size_t badEnd = 0;
    // Where the opening markup of each generator tag still open stands in sb, outermost first.
    struct OpenGenerator {
        size_t at;
        size_t bytes;
    };
    std::vector<OpenGenerator> openGenerators;
};

}  // namespace quillmoor

#include "engine/tween/TextReveal.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kSpaces = " ";

std::string_view scrambleSet(ScrambleMode mode) {
    switch (mode) {
    case ScrambleMode::Digits: return kDigits;
    case ScrambleMode::Letters: return kLetters;
    case ScrambleMode::Spaces: return kSpaces;
    case ScrambleMode::None: break;
    }
    return {};
}

// Bytes of the character at pos: a well-formed UTF-8 sequence, or else the one byte.
size_t characterLength(std::string_view s, size_t pos) {
    auto lead = static_cast<unsigned char>(s[pos]);
    size_t tail;
    char32_t cp, minimum;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) { tail = 1; cp = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { tail = 2; cp = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { tail = 3; cp = lead & 0x07; minimum = 0x10000; }
    else return 1;
    if (s.size() - pos <= tail) return 1;
    for (size_t k = 1; k <= tail; ++k) {
        auto c = static_cast<unsigned char>(s[pos + k]);
        if ((c & 0xC0) != 0x80) return 1;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    return tail + 1;
}

// The end of the tag that starts at pos ('<'), or 0 when no tag starts there.
size_t tagEnd(std::string_view s, size_t pos) {
    for (size_t k = pos + 1; k < s.size(); ++k) {
        if (s[k] == '<') return 0;
        if (s[k] == '>') return k > pos + 1 ? k + 1 : 0;
    }
    return 0;
}

// "color" of "<color=#fff>" and of "</color>".
std::string_view tagName(std::string_view tag) {
    tag.remove_prefix(tag.size() > 2 && tag[1] == '/' ? 2 : 1);
    return tag.substr(0, tag.find_first_of("= >"));
}

}  // namespace

void TextReveal::Pieces::cut(std::string_view source, bool richText) {
    text.assign(source);
    pieces.clear();
    chars.clear();
    std::vector<size_t> unclosed;  // opening tags not yet matched, innermost last
    for (size_t pos = 0; pos < source.size();) {
        size_t end = richText && source[pos] == '<' ? tagEnd(source, pos) : 0;
        if (end == 0) {
            chars.push_back(pieces.size());
            pieces.push_back({pos, pos + characterLength(source, pos), true});
            pos = pieces.back().end;
            continue;
        }
        std::string_view tag = source.substr(pos, end - pos);
        if (tag[1] != '/') {
            unclosed.push_back(pieces.size());
        } else {
            // A closing tag closes the innermost open tag of its name; one that closes nothing
            // is kept where it stands, like any other tag.
            auto name = tagName(tag);
            auto match = std::find_if(unclosed.rbegin(), unclosed.rend(), [&](size_t open) {
                const Piece& o = pieces[open];
                return tagName(source.substr(o.begin, o.end - o.begin)) == name;
            });
            if (match != unclosed.rend()) {
                pieces[*match].closer = pieces.size();
                unclosed.erase(std::next(match).base());
            }
        }
        pieces.push_back({pos, end, false});
        pos = end;
    }
}

void TextReveal::prepare(std::string_view startText, std::string_view endText, bool richText,
                         ScrambleMode scramble, std::uint32_t seed) {
    start_.cut(startText, richText);
    end_.cut(endText, richText);
    scramble_ = scramble;
    random_.initState(seed);
    open_.clear();
    open_.reserve(std::max(start_.pieces.size(), end_.pieces.size()));
    // The end text's head and closing tags come from its own bytes; what follows is either one
    // scramble byte per character still to come or the start text's tail with its reopened tags.
    shown_.clear();
    shown_.reserve(end_.text.size() + std::max(end_.chars.size(), 2 * start_.text.size()));
}

void TextReveal::collectOpen(const Pieces& p, size_t cut) {
    open_.clear();
    for (size_t k = 0; k < cut; ++k)
        if (p.pieces[k].closer != Piece::kUnmatched && p.pieces[k].closer >= cut) open_.push_back(k);
}

const std::string& TextReveal::textAt(float progress) {
    shown_.clear();
    if (progress >= 1) {
        shown_.append(end_.text);
        return shown_;
    }
    size_t total = end_.chars.size();
    // A thousandth of a character early, so that progress k / n worked out in float, which may
    // fall just short of it, types k characters.
    double exact = progress > 0 ? std::floor(double(progress) * double(total) + 1e-3) : 0.0;
    size_t typed = std::min(total, static_cast<size_t>(exact));

    if (typed > 0) {
        size_t last = end_.chars[typed - 1];
        shown_.append(end_.text, 0, end_.pieces[last].end);
        collectOpen(end_, last + 1);
        for (auto open = open_.rbegin(); open != open_.rend(); ++open) appendPiece(end_, end_.pieces[*open].closer);
    }

    if (scramble_ != ScrambleMode::None) {
        std::string_view set = scrambleSet(scramble_);
        for (size_t k = typed; k < total; ++k) shown_ += set[random_.range(0, static_cast<int>(set.size()))];
    } else if (typed < start_.chars.size() || typed == 0) {
        // The tail starts with the tags in front of its first character; before anything is
        // typed it is the whole start text, even one of nothing but tags.
        size_t cut = typed == 0 ? 0 : start_.chars[typed - 1] + 1;
        collectOpen(start_, cut);
        for (size_t open : open_) appendPiece(start_, open);
        shown_.append(start_.text, cut < start_.pieces.size() ? start_.pieces[cut].begin : start_.text.size());
    }
    return shown_;
}

}  // namespace engine::tween

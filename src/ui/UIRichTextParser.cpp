#include "ui/UIRichTextParser.h"

#include "engine/ui/text/Utf8.h"

namespace quillmoor {

const std::array<UIRichTextParser::TagPattern, 11> UIRichTextParser::patterns = {{
    {"i", Tags::I},
    {"b", Tags::B},
    {"size", Tags::Size},
    {"color", Tags::Color},
    {"image", Tags::Image},
    {"shadow", Tags::Shadow},
    {"outline", Tags::Outline},
    {"text", Tags::Text},
    {"gradient", Tags::Gradient},
    {"underline", Tags::Underline},
    {"click", Tags::Click},
}};

void UIRichTextParser::reset(std::string_view text) {
    src.assign(text);
    sb.clear();
    sbChars = 0;
    i = 0;
    ilast = 0;
    iend = src.size();
    error = false;
    badAt = badEnd = 0;
    openGenerators.clear();
}

bool UIRichTextParser::parseEffect(std::vector<Effect>& es, Effect& eff, bool& ret) {
    ret = false;
    size_t a = i < iend ? src.find('<', i) : std::string::npos;
    if (a == std::string::npos) return endScan();
    i = a + 1;
    // Nothing beyond the '>' is needed to read a tag (attribute readers check for themselves),
    // so a closing "</b>" that ends the text is still read.
    size_t e = src.find('>', i);
    if (e == std::string::npos) return endScan();
    bool closing = src[i] == '/';
    if (closing) ++i;
    badAt = a;
    badEnd = e + 1;

    const TagPattern* match = nullptr;
    for (const TagPattern& p : patterns)
        if (std::string_view(src).substr(i).starts_with(p.name)) match = &p;
    if (!match) return endScan();
    i += match->name.size();
    Tags tag = match->tag;
    bool generator = UIRichText::isGeneratorTag(tag);

    // Generator tags are copied where they stand, so that the output is the source without its
    // effect tags, however tags nest.
    if (closing) {
        if (es.empty()) return close(true);
        eff = es.back();
        es.pop_back();
        if (eff.tag != tag) return close(true);
        addString(ilast, a);
        if (generator) {
            if (!openGenerators.empty()) openGenerators.pop_back();
            addString(a, e + 1);
        } else {
            eff.ib = static_cast<int32_t>(sbChars);
            ret = true;
        }
    } else {
        eff.deep = static_cast<uint8_t>(es.size());
        eff.tag = tag;
        addString(ilast, a);
        eff.ia = static_cast<int32_t>(generator ? a : sbChars);
        if (generator) {
            openGenerators.push_back({sb.size(), e + 1 - a});
            addString(a, e + 1);
        }
        if (at(i) == '=') {
            ++i;
            if (tag == Tags::Outline) {
                eff.size = static_cast<float>(parseInt());
                eff.precision = parseInt();
                eff.color = parseColor();
            } else if (tag == Tags::Gradient) {
                eff.color = parseColor();
                eff.color2 = parseColor();
            }
            if (i > iend) return close(true);
        }
        es.push_back(eff);
    }
    i = ilast = e + 1;
    badAt = badEnd = 0;  // read well
    return true;
}

bool UIRichTextParser::endScan() {
    // A generator tag that never closes must not reach the text generator: its opening markup
    // was copied where it stood, so take it out again, innermost first (earlier offsets stay).
    for (auto open = openGenerators.rbegin(); open != openGenerators.rend(); ++open) {
        sbChars -= engine::utf8::countChars(std::string_view(sb).substr(open->at, open->bytes));
        sb.erase(open->at, open->bytes);
    }
    openGenerators.clear();
    return close(false);
}

bool UIRichTextParser::close(bool isError) {
    if (isError) {
        sb.assign(kErrorText);
        sbChars = kErrorText.size();
        error = true;
    } else {
        addString(ilast, iend);
    }
    i = ilast = iend;
    return false;
}

void UIRichTextParser::addString(size_t a, size_t b) {
    if (b <= a) return;
    std::string_view piece = std::string_view(src).substr(a, b - a);
    sb.append(piece);
    sbChars += engine::utf8::countChars(piece);
}

char UIRichTextParser::next() {
    char c = at(i);
    ++i;
    return c;
}

int32_t UIRichTextParser::parseInt() {
    if (i >= iend) {
        ++i;
        return 0;
    }
    // No sign and no digit check, as the markup has always been read; the value wraps rather
    // than overflowing.
    uint32_t value = 0;
    while (i < iend && src[i] != ',' && src[i] != '>') {
        value = value * 10u + (static_cast<uint32_t>(static_cast<unsigned char>(src[i])) - 48u);
        ++i;
    }
    ++i;
    return static_cast<int32_t>(value);
}

engine::Color UIRichTextParser::parseColor() {
    if (next() != '#') return {0, 0, 0, 1};
    bool isDouble = !(at(i + 3) == ',' || at(i + 3) == '>');
    float r = static_cast<float>(parseHex(isDouble));
    float g = static_cast<float>(parseHex(isDouble));
    float b = static_cast<float>(parseHex(isDouble));
    float a = 255.0f;
    if (at(i) != ',' && at(i) != '>') a = static_cast<float>(parseHex(isDouble));
    ++i;
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

int32_t UIRichTextParser::parseHex(bool isDouble) {
    int32_t h = parseHex4();
    return isDouble ? h * 16 + parseHex4() : h * 16 + h;
}

int32_t UIRichTextParser::parseHex4() {
    auto c = static_cast<int32_t>(static_cast<unsigned char>(next()));
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return c - 87;
}

}  // namespace quillmoor

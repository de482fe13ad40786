/*
 * Draws a label from its markup in three stages run by onPopulateMesh(). parse() strips the effect
 * tags into records and notes in the shared character cache which record depth owns each
 * character; layout() has the generator place the parsed text and adds line numbers and
 * visibility; render() then walks the records and emits quads through submit(). The order is
 * fixed, because each stage reads what the one before left in the cache, in the members and in the
 * generator. Text in which no tag is consumed goes to the base component instead.
 */
#include "ui/UIRichText.h"

#include "engine/base/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/text/Font.h"
#include "engine/ui/text/TextGenerator.h"
#include "engine/ui/text/Utf8.h"
#include "ui/UIRichTextParser.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace quillmoor {
namespace {

std::shared_ptr<UIRichText::CharInfoArray>& charsSlot() {
    static std::shared_ptr<UIRichText::CharInfoArray> cache =
        std::make_shared<UIRichText::CharInfoArray>(UIRichText::charsCacheStep);
    return cache;
}

// Records in drawing order. A plain function, so sorting makes no closure per rebuild.
bool drawsBefore(const UIRichText::Effect& a, const UIRichText::Effect& b) {
    // The numeric order of Tags is the layering: Outline (7) lies under Text (8), and Text under
    // Gradient (9). Renumbering the enum changes what covers what.
    if (a.tag != b.tag) return a.tag < b.tag;
    return a.deep < b.deep;
}

bool markupWarnings = false;

// The texts already warned of, so a label rebuilt every frame warns once.
std::unordered_set<std::string>& warnedTexts() {
    static std::unordered_set<std::string> texts;
    return texts;
}

std::string_view tagName(UIRichText::Tags tag) {
    for (const auto& p : UIRichTextParser::patterns)
        if (p.tag == tag) return p.name;
    return "?";
}

}  // namespace

void UIRichText::setMarkupWarnings(bool on) { markupWarnings = on; }

UIRichText::UIRichText() : tp_(std::make_unique<UIRichTextParser>()) {}

// Defined here because the unique_ptr needs the complete parser type to delete it, and the header
// only declares that type.
UIRichText::~UIRichText() = default;

const std::shared_ptr<UIRichText::CharInfoArray>& UIRichText::chars() { return charsSlot(); }

void UIRichText::setChars(std::shared_ptr<CharInfoArray> cache) {
    if (!cache) throw std::invalid_argument("UIRichText.chars: a character cache is required");
    // The new cache may be of any length, even empty: adjustCharsCacheSize() replaces it with a
    // longer one when a later parse needs more.
    charsSlot() = std::move(cache);
}

// When layout() fails, the builder is left untouched. The pointer vh_ is set only while render()
// runs, so submit() must not be called from elsewhere.
void UIRichText::onPopulateMesh(engine::VertexHelper& vh) {
    if (!parse()) {
        engine::Text::onPopulateMesh(vh);
    } else if (layout()) {
        vh_ = &vh;
        vh.clear();
        render();
        vh_ = nullptr;
    }
    if (font()) {
        // Recorded last, so that needsRebuild() compares against the atlas size as this rebuild
        // left it.
        builtAtlasWidth_ = font()->atlasWidth();
        builtAtlasHeight_ = font()->atlasHeight();
    }
}

bool UIRichText::needsRebuild() const {
    // A grown atlas moves every glyph's texture coordinates.
    return font() && (font()->atlasWidth() != builtAtlasWidth_ || font()->atlasHeight() != builtAtlasHeight_);
}

// Returns false when no tag was consumed, which leaves the parsed text and length of an earlier
// rebuild in place. Otherwise there is at least one record, the one for the whole text.
bool UIRichText::parse() {
    tp_->reset(text());
    effects_.clear();
    es_.clear();
    Effect record;
    bool ret = false;
    bool consumed = false;
    while (tp_->parseEffect(es_, record, ret)) {
        consumed = true;
        if (ret) effects_.push_back(record);
    }
    // Has to run before close() below, while the parser's error state still speaks of malformed
    // tags alone and can be told apart from tags left open.
    if (markupWarnings) warnOfMarkup();
    if (!consumed) return false;
    parsedText_.assign(tp_->toString());
    // Tags left open: the parsed text stays and is drawn without effects.
    if (!es_.empty()) tp_->close(true);
    if (tp_->isError()) effects_.clear();
    parsedLength_ = static_cast<int32_t>(engine::utf8::countChars(parsedText_));

    // Covers every character at depth 0, so the plain glyphs are still drawn after an error has
    // cleared the other records.
    Effect whole;
    whole.tag = Tags::Text;
    whole.ib = parsedLength_;
    effects_.insert(effects_.begin(), whole);
    // Must precede the lookup of the cache below: it may put a new array in the slot, and it wipes
    // the marks of the label that used the cache before.
    adjustCharsCacheSize(static_cast<size_t>(parsedLength_));

    // Later records overwrite earlier ones: of nested tags of one kind, the enclosing one (which
    // closes later) owns the shared characters.
    std::vector<CharInfo>& cache = chars()->entries;
    for (const Effect& e : effects_) {
        int32_t begin = std::max(e.ia, 0);
        int32_t end = std::min(e.ib, parsedLength_);
        for (int32_t k = begin; k < end; ++k) {
            CharInfo& c = cache[static_cast<size_t>(k)];
            switch (e.tag) {
                case Tags::Image: c.visible = false; break;
                case Tags::Shadow: c.shadowDeep = e.deep; break;
                case Tags::Outline: c.outlineDeep = e.deep; break;
                case Tags::Gradient: c.gradientDeep = e.deep; break;
                case Tags::Underline: c.underlineDeep = e.deep; break;
                case Tags::Click: c.clickDeep = e.deep; break;
                default: break;
            }
        }
    }
    std::sort(effects_.begin(), effects_.end(), drawsBefore);
    return true;
}

void UIRichText::warnOfMarkup() const {
    std::string problem;
    const std::string_view bad = tp_->badTag();
    if (tp_->isError())
        problem = fmt::format("the malformed tag \"{}\" turns it into \"{}\"", bad, UIRichTextParser::kErrorText);
    else if (!bad.empty())
        problem = fmt::format("the unknown tag \"{}\" and all after it are shown as written", bad);
    else if (!es_.empty())
        problem = fmt::format("the tag \"{}\" is never closed, so it is drawn without effects", tagName(es_.back().tag));
    else
        return;
    if (!warnedTexts().insert(text()).second) return;
    engine::log::warn("rich text \"{}\": {}", text(), problem);
}

void UIRichText::adjustCharsCacheSize(size_t cacheSize) {
    std::shared_ptr<CharInfoArray>& cache = charsSlot();
    size_t length = cache->entries.size();
    size_t grown = length;
    if (grown < cacheSize)
        grown += (cacheSize - length + charsCacheStep - 1) / charsCacheStep * charsCacheStep;
    // Rounds up to whole steps: 32 entries with 70 needed gives 32 + 2 * 32 = 96. A new array is
    // made instead of resizing, so anyone still holding the old one keeps it unchanged.
    if (grown > length) cache = std::make_shared<CharInfoArray>(grown);
    // Line numbers are not reset here; layout() writes them, and applyGradient() checks them
    // against the line count before use.
    for (CharInfo& c : cache->entries) {
        c.visible = true;
        c.outlineDeep = c.gradientDeep = c.shadowDeep = c.underlineDeep = c.clickDeep = 0;
    }
}

bool UIRichText::layout() {
    engine::RectTransform* rt = rectTransform();
    if (!rt || !font()) return false;
    engine::Rect r = rt->rect();
    engine::TextGenerationSettings settings = generationSettings({r.width, r.height});
    engine::TextGenerator& generator = cachedTextGenerator();
    if (!generator.populate(parsedText_, settings)) return false;
    // Falls back to 1 because submit() divides by it.
    pixelsPerUnit_ = settings.scaleFactor > 0 ? settings.scaleFactor : 1.0f;

    std::vector<CharInfo>& cache = chars()->entries;
    const auto& lines = generator.lines();
    for (size_t l = 0; l < lines.size(); ++l) {
        int32_t begin = std::max(lines[l].startCharIdx, 0);
        // A line ends where the next one starts, and the last at the end of the text: starts 0 and
        // 5 with 9 characters give 0 to 4 and 5 to 8.
        int32_t end = l + 1 < lines.size() ? lines[l + 1].startCharIdx : parsedLength_;
        end = std::min(end, parsedLength_);
        for (int32_t k = begin; k < end; ++k) cache[static_cast<size_t>(k)].line = static_cast<int32_t>(l);
    }
    for (int32_t k = std::max(generator.characterCountVisible(), 0); k < parsedLength_; ++k)
        cache[static_cast<size_t>(k)].visible = false;
    return true;
}

void UIRichText::render() {
    const std::vector<CharInfo>& cache = chars()->entries;
    const int32_t visibleCount = std::min(cachedTextGenerator().characterCountVisible(), parsedLength_);
    // The outer loop goes by record, not by character, so that all outline copies lie beneath all
    // glyphs and no outline covers a neighbouring letter.
    for (const Effect& e : effects_) {
        int32_t end = std::min(e.ib, visibleCount);
        for (int32_t index = std::max(e.ia, 0); index < end; ++index) {
            ci_ = cache[static_cast<size_t>(index)];
            renderEffect(e, index);
        }
    }
}

void UIRichText::renderEffect(const Effect& eff, int32_t charIndex) {
    const auto& verts = cachedTextGenerator().verts();
    size_t first = static_cast<size_t>(charIndex) * 4;
    if (first + 4 > verts.size()) return;
    // The quad is copied afresh for each record, since submit() scales positions and may clear
    // alpha in place.
    std::copy_n(verts.begin() + static_cast<std::ptrdiff_t>(first), 4, temp_.begin());
    switch (eff.tag) {
        case Tags::Outline:
            // Only the owning depth draws. With an outline at depth 2 inside one at depth 1, the
            // outer record has overwritten the shared characters with 1, so the inner one draws
            // nothing there.
            if (ci_.outlineDeep == eff.deep) applyOutline(eff);
            break;
        case Tags::Gradient:
            if (ci_.gradientDeep == eff.deep) applyGradient(eff);
            break;
        case Tags::Text:
            // Characters under a gradient are left to its record, which would otherwise paint over
            // a plain copy.
            if (ci_.gradientDeep == 0) submit();
            break;
        default:
            // Image, shadow, underline and click draw nothing of their own.
            break;
    }
}

// Each call places one copy on an axis and fills one quadrant, so the four together form a ring of
// 4 * (1 + precision) copies: 4 at precision 0, and 36 at the cap of 8.
void UIRichText::applyOutline(const Effect& eff) {
    temp2_ = temp_;
    const float s = eff.size;
    const int32_t precision = std::min(eff.precision, kMaxOutlinePrecision);
    applyOutlineOnce(eff, -s, 0, -s, s, precision);
    applyOutlineOnce(eff, s, 0, s, s, precision);
    applyOutlineOnce(eff, 0, -s, s, -s, precision);
    applyOutlineOnce(eff, 0, s, -s, -s, precision);
}

void UIRichText::applyOutlineOnce(const Effect& eff, float dx, float dy, float rx, float ry,
                                  int32_t precision) {
    // The label's own alpha is multiplied in, so the outline fades along with the label.
    const engine::Color32 c =
        engine::Color32::from({eff.color.r, eff.color.g, eff.color.b, eff.color.a * color().a});
    auto place = [&](float ox, float oy) {
        temp_ = temp2_;
        for (engine::UIVertex& v : temp_) {
            v.position.x += ox;
            v.position.y += oy;
            v.color = c;
        }
        submit();
    };
    place(dx, dy);
    constexpr float kHalfPi = 1.5707964f;
    for (int32_t k = 1; k <= precision; ++k) {
        // Dividing by precision + 1 leaves out both ends of the quadrant, which the axis copies
        // already fill: precision 2 gives 30 and 60 degrees.
        float angle = static_cast<float>(k) * kHalfPi / static_cast<float>(precision + 1);
        place(std::cos(angle) * rx, std::sin(angle) * ry);
    }
}

void UIRichText::applyGradient(const Effect& eff) {
    const auto& lines = cachedTextGenerator().lines();
    float top = 0, height = 0;
    if (ci_.line >= 0 && static_cast<size_t>(ci_.line) < lines.size()) {
        top = lines[static_cast<size_t>(ci_.line)].topY;
        height = static_cast<float>(lines[static_cast<size_t>(ci_.line)].height);
    }
    // Alpha comes from the label alone; the alpha of the two gradient colours is not used.
    const float alpha = color().a;
    for (engine::UIVertex& v : temp_) {
        // A line without height takes the top colour rather than dividing by zero.
        float t = height > 0 ? std::clamp((top - v.position.y) / height, 0.0f, 1.0f) : 0.0f;
        engine::Color c = engine::Color::lerp(eff.color, eff.color2, t);
        v.color = engine::Color32::from({c.r, c.g, c.b, alpha});
    }
    submit();
}

// Converts from generator units to those of the label: at 2 pixels per unit, 30 becomes 15. Hidden
// characters still add their quad, with alpha 0.
void UIRichText::submit() {
    const float unitsPerPixel = 1.0f / pixelsPerUnit_;
    for (engine::UIVertex& v : temp_) {
        v.position = v.position * unitsPerPixel;
        // Texture coordinates stay as generated: the atlas texture keeps its first row at v = 0.
        if (!ci_.visible) v.color.a = 0;
    }
    vh_->addUIVertexQuad(temp_);
}

}  // namespace quillmoor

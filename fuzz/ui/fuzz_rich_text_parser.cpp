// Rich-text markup comes from players (chat, names): any bytes must parse without a fault, the
// output must be no longer than the source (or the error text), and every effect record of a
// parse without error must cover characters inside the output.
#include "engine/ui/text/Utf8.h"
#include "ui/UIRichTextParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using quillmoor::UIRichText;
using quillmoor::UIRichTextParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static UIRichTextParser parser;  // reused, as a label reuses its parser
    std::string_view source(reinterpret_cast<const char*>(data), size);
    std::vector<UIRichText::Effect> es, effects;
    UIRichText::Effect eff;
    bool ret = false;
    parser.reset(source);
    while (parser.parseEffect(es, eff, ret))
        if (ret) effects.push_back(eff);
    if (!es.empty()) parser.close(true);

    const std::string& out = parser.toString();
    if (out.size() > source.size() && out != UIRichTextParser::kErrorText) std::abort();
    if (parser.isError()) {
        if (out != UIRichTextParser::kErrorText) std::abort();
        return 0;
    }
    auto chars = static_cast<int32_t>(engine::utf8::countChars(out));
    for (const auto& e : effects)
        if (UIRichText::isGeneratorTag(e.tag) || e.ia < 0 || e.ia > e.ib || e.ib > chars) std::abort();
    return 0;
}

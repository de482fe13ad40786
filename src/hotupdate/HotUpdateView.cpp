/*
 * Turns the update's raw numbers into slider positions, a logo index and display text. Nothing is
 * shared between the functions except that downloadProgressText formats both of its amounts with
 * formatGroupedTwoDecimals.
 */
#include "hotupdate/HotUpdateView.h"

#include "hotupdate/TextUtil.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace quillmoor {

void HotUpdateView::setSlider(float min, float max, float value) {
    sliderMin = min;
    // A max below min is raised to min first, because std::clamp is undefined when its lower bound
    // exceeds its upper one.
    sliderMax = std::max(min, max);
    sliderValue = std::clamp(value, sliderMin, sliderMax);
}

int logoIndexForLanguage(int32_t language) {
    switch (language) {
        case 6:
        case 40: return 4;
        case 41: return 1;
        case 22: return 2;
        case 23: return 3;
        case 30: return 5;
        case 36: return 6;
        case 39: return 7;
        default: return 0;
    }
}

std::optional<int32_t> parseLanguageNumber(std::string_view text) {
    text = trimSpace(text);
    // from_chars does not accept a leading plus, so one is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string formatGroupedTwoDecimals(float value) {
    std::string plain = fmt::format("{:.2f}", value);
    size_t digitsStart = plain.front() == '-' ? 1 : 0;
    size_t point = plain.find('.');
    // Commas go in from right to left, so positions still to visit do not shift: 1234567.50 has
    // its point at 7 and gets commas at 4, then 1.
    for (size_t at = point; at > digitsStart + 3; at -= 3) plain.insert(at - 3, 1, ',');
    return plain;
}

std::string downloadProgressText(float shownFiles, int32_t maxFiles, int64_t totalBytes) {
    const float megabytes = static_cast<float>(totalBytes) / 1024.0f / 1024.0f;
    // 5 of 10 files in a 20 MB update show as 10.00M; no files at all shows 0 instead of dividing
    // by zero.
    const float shown = maxFiles > 0 ? shownFiles / static_cast<float>(maxFiles) * megabytes : 0.0f;
    return "Update(" + formatGroupedTwoDecimals(shown) + "M/" + formatGroupedTwoDecimals(megabytes) + "M)";
}

}  // namespace quillmoor

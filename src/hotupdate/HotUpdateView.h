#pragma once
// What the hot-update screen shows, decided by CHotUpdate every frame as plain values, and the
// small rules behind it: the logo of a language, the megabyte text, the progress events. The
// widgets of the boot scene and the terminal's progress bar only reflect this.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmoor {

enum class PopPanelType : int32_t { None = 0, DownloadError = 1, NewApplication = 2, NoDiskSpace = 3 };

struct HotUpdateView {
    bool progressBarVisible = true;
    float sliderMin = 0, sliderMax = 1, sliderValue = 0;
    std::string progressText;
    bool tipsVisible = true;
    bool popVisible = false;
    bool popButtonVisible = false;
    PopPanelType popType = PopPanelType::None;
    std::string popMessage;
    int logoIndex = 0;               // into gameNames
    float canvasMatchWidthOrHeight = 0;

    // A slider keeps its value within its range.
    void setSlider(float min, float max, float value);
    void setSliderValue(float value) { setSlider(sliderMin, sliderMax, value); }
};

// The gameNames index of a language number (Chinese 4, traditional 1, Japanese 2, Korean 3,
// Russian 5, Thai 6, Vietnamese 7, any other 0).
int logoIndexForLanguage(int32_t language);
// The stored language choice as a 32-bit decimal number (white space around it allowed).
std::optional<int32_t> parseLanguageNumber(std::string_view text);

// A number with two decimals and digit grouping: 1234.5 gives "1,234.50".
std::string formatGroupedTwoDecimals(float value);
// "Update({0}M/{1}M)": the shown fraction of the files as a share of the total volume.
std::string downloadProgressText(float shownFiles, int32_t maxFiles, int64_t totalBytes);

// Which of the extraction's percentage events ("dot_31" at 10 % … "dot_39" at 90 %) are due.
// Marks them in `sent` and returns them in ascending order (k = 1 … 9).
template <class Send>
void sendCopyPercentEvents(int32_t copied, int32_t total, std::array<bool*, 9> sent, Send&& send) {
    const float percent = static_cast<float>(copied) / static_cast<float>(total) * 100.0f;
    for (int k = 1; k <= 9; ++k) {
        if (percent >= 10.0f * k && !*sent[k - 1]) {
            *sent[k - 1] = true;
            send(std::string("dot_3") + static_cast<char>('0' + k));
        }
    }
}

}  // namespace quillmoor

#pragma once
// Sample timing for scripts: beginSample(name) ... endSample() pairs, nested freely; report()
// lists total milliseconds and counts per name. No allocation once a name has been seen.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class LuaProfiler {
public:
    void beginSample(std::string_view name);
    // Ends the innermost open sample; false when none is open.
    bool endSample();
    // One line a name, longest total first: "name: 12.345 ms, 3 calls".
    std::string report() const;
    void reset();

    struct Sample {
        std::chrono::nanoseconds total{0};
        int64_t count = 0;
    };
    const Sample* find(std::string_view name) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Clock = std::chrono::steady_clock;
    std::unordered_map<std::string, Sample, Hash, std::equal_to<>> samples_;
    std::vector<std::pair<Sample*, Clock::time_point>> open_;
};

}  // namespace engine

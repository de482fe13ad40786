/*
 * Keeps per-name totals in a hash map, with a stack of open samples pointing straight into it;
 * ending one adds its elapsed time to its entry, so an outer sample's total includes the samples
 * nested in it.
 */
#include "engine/lua/LuaProfiler.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

void LuaProfiler::beginSample(std::string_view name) {
    auto it = samples_.find(name);
    if (it == samples_.end()) it = samples_.emplace(std::string(name), Sample{}).first;
    // The pointer survives later insertions because rehashing an unordered_map does not move its
    // elements.
    open_.emplace_back(&it->second, Clock::now());
}

bool LuaProfiler::endSample() {
    if (open_.empty()) return false;
    auto [sample, started] = open_.back();
    open_.pop_back();
    sample->total += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started);
    ++sample->count;
    return true;
}

std::string LuaProfiler::report() const {
    std::vector<std::pair<const std::string*, const Sample*>> rows;
    for (const auto& [name, sample] : samples_)
        if (sample.count > 0) rows.emplace_back(&name, &sample);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second->total != b.second->total ? a.second->total > b.second->total : *a.first < *b.first;
    });
    std::string text;
    for (const auto& [name, sample] : rows)
        text += fmt::format("{}: {:.3f} ms, {} calls\n", *name, sample->total.count() / 1e6, sample->count);
    return text;
}

void LuaProfiler::reset() {
    // Both are cleared together because open_ points into samples_; an endSample() whose begin
    // came before the reset returns false.
    samples_.clear();
    open_.clear();
}

const LuaProfiler::Sample* LuaProfiler::find(std::string_view name) const {
    auto it = samples_.find(name);
    return it == samples_.end() ? nullptr : &it->second;
}

}  // namespace engine

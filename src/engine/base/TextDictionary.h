#pragma once
// A dictionary from text to text, the type scripts build for request headers and the like.
// Keys keep their insertion order so that what a script writes is what goes out.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class TextDictionary {
public:
    using Entry = std::pair<std::string, std::string>;

    void set(std::string key, std::string value) {
        for (auto& e : entries_)
            if (e.first == key) { e.second = std::move(value); return; }
        entries_.emplace_back(std::move(key), std::move(value));
    }
    std::optional<std::string> get(std::string_view key) const {
        for (auto& e : entries_)
            if (e.first == key) return e.second;
        return std::nullopt;
    }
    bool containsKey(std::string_view key) const { return get(key).has_value(); }
    bool remove(std::string_view key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) { entries_.erase(it); return true; }
        return false;
    }
    void clear() { entries_.clear(); }
    size_t count() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace engine

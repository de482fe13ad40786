#pragma once
// A list of callbacks a control calls when something happens (a click, a new value). Listeners
// added while it calls them wait for the next time; removed ones are skipped at once. A
// listener that throws is logged and the others still run.
#include "engine/base/Log.h"

#include <exception>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for removeListener.
    int addListener(Listener f) {
        listeners_.push_back({nextId_, std::move(f), false});
        return nextId_++;
    }
    bool removeListener(int id) {
        for (auto& l : listeners_)
            if (l.id == id && !l.removed) {
                l.removed = true;
                compact();
                return true;
            }
        return false;
    }
    void removeAllListeners() {
        for (auto& l : listeners_) l.removed = true;
        compact();
    }
    int listenerCount() const {
        int n = 0;
        for (auto& l : listeners_) n += l.removed ? 0 : 1;
        return n;
    }

    void invoke(Args... args) {
        ++invoking_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            if (listeners_[i].removed) continue;
            Listener f = listeners_[i].call;  // the listener may remove itself while it runs
            try {
                f(args...);
            } catch (const std::exception& e) {
                log::error("UI event listener failed: {}", e.what());
            }
        }
        --invoking_;
        compact();
    }

private:
    struct Entry {
        int id;
        Listener call;
        bool removed;
    };
    void compact() {
        if (invoking_ == 0) std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
    }
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    int invoking_ = 0;
};

}  // namespace engine

#pragma once
// A fixed-size queue for one producer thread and one consumer thread, without locks: the
// producer writes only `tail_`, the consumer only `head_`. Holds capacity - 1 items.
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class SpscRing {
public:
    explicit SpscRing(size_t capacity) : items_(capacity < 2 ? 2 : capacity) {}

    // Producer: false when full (nothing is written then).
    bool push(const T& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t next = advance(tail);
        if (next == head_.load(std::memory_order_acquire)) return false;
        items_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }
    // Consumer: false when empty.
    bool pop(T& out) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = items_[head];
        head_.store(advance(head), std::memory_order_release);
        return true;
    }
    // Either side: a snapshot, exact for the calling side's own view of what it may do next.
    size_t size() const {
        const size_t head = head_.load(std::memory_order_acquire), tail = tail_.load(std::memory_order_acquire);
        return tail >= head ? tail - head : items_.size() - head + tail;
    }
    size_t capacity() const { return items_.size() - 1; }
    size_t freeSpace() const { return capacity() - size(); }

private:
    size_t advance(size_t i) const { return i + 1 == items_.size() ? 0 : i + 1; }
    std::vector<T> items_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine

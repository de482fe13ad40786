#pragma once
// A fixed set of reusable objects, made up front by create() and handed out by fetch() and taken
// back by drop(). When every pooled object is in use, fetch() makes an extra one that lives only
// until it is dropped, so the pool never grows beyond what create() made. The objects' life cycle
// comes from four callbacks, or from a subclass overriding the four virtual operations.
//
// Main thread only (not thread-safe). The pool does not destroy its objects by itself: destroy()
// does, and a pool discarded without it leaves them to whoever owns them.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quillmoor {

template <class T>
class Pool {
public:
    using CreateObjectDelegate = std::function<T()>;
    using DestroyObjectDelegate = std::function<void(const T&)>;
    using LoadObjectDelegate = std::function<void(const T&)>;
    using UnloadObjectDelegate = std::function<void(const T&)>;

    // A negative initSize makes an empty pool (every fetch makes an extra object).
    explicit Pool(int initSize, CreateObjectDelegate onCreateObject = {}, DestroyObjectDelegate onDestroyObject = {},
                  LoadObjectDelegate onLoadObject = {}, UnloadObjectDelegate onUnloadObject = {})
        : size_(std::max(0, initSize)),
          onCreateObject_(std::move(onCreateObject)),
          onDestroyObject_(std::move(onDestroyObject)),
          onLoadObject_(std::move(onLoadObject)),
          onUnloadObject_(std::move(onUnloadObject)) {}
    virtual ~Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Adds size() new objects, each free. An object already pooled (a create callback that hands
    // out the same object twice, or none at all, which makes empty ones) is kept once.
    void create() {
        for (int i = 0; i < size_; ++i) {
            T t = createObject();
            if (!contains(t)) pool_.push_back({std::move(t), false});
        }
    }

    // The first free pooled object in the order they were added, else a new extra object; either
    // is loaded before it is returned.
    T fetch() {
        for (auto& entry : pool_) {
            if (entry.inUse) continue;
            entry.inUse = true;
            T t = entry.object;  // a copy: the load callback may add to the pool
            loadObject(t);
            return t;
        }
        T t = createObject();
        loadObject(t);
        return t;
    }

    // Unloads t; a pooled object becomes free again, an extra one is destroyed.
    void drop(const T& t) {
        T object = t;  // the callbacks may change whatever t refers to
        unloadObject(object);
        if (auto* entry = find(object)) entry->inUse = false;
        else destroyObject(object);
    }

    // Destroys every pooled object, free or in use, in the order they were added, and empties
    // the pool. Extra objects in use are not the pool's: dropping them later destroys them.
    void destroy() {
        std::vector<Entry> objects = std::exchange(pool_, {});
        for (const auto& entry : objects) destroyObject(entry.object);
    }

    int size() const { return size_; }
    int pooledCount() const { return static_cast<int>(pool_.size()); }
    bool contains(const T& t) const { return find(t) != nullptr; }
    // True while a pooled object is fetched and not dropped; false for free and unknown objects.
    bool inUse(const T& t) const {
        const Entry* entry = find(t);
        return entry && entry->inUse;
    }

protected:
    // Without a create callback an empty T.
    virtual T createObject() { return onCreateObject_ ? onCreateObject_() : T{}; }
    virtual void destroyObject(const T& t) {
        if (onDestroyObject_) onDestroyObject_(t);
    }
    virtual void loadObject(const T& t) {
        if (onLoadObject_) onLoadObject_(t);
    }
    virtual void unloadObject(const T& t) {
        if (onUnloadObject_) onUnloadObject_(t);
    }

private:
    struct Entry {
        T object;
        bool inUse;
    };
    // A pool holds a screenful of item views: a walk is as quick as a lookup table here.
    Entry* find(const T& t) {
        auto it = std::find_if(pool_.begin(), pool_.end(), [&](const Entry& e) { return e.object == t; });
        return it == pool_.end() ? nullptr : &*it;
    }
    const Entry* find(const T& t) const { return const_cast<Pool*>(this)->find(t); }

    int size_;
    std::vector<Entry> pool_;
    CreateObjectDelegate onCreateObject_;
    DestroyObjectDelegate onDestroyObject_;
    LoadObjectDelegate onLoadObject_;
    UnloadObjectDelegate onUnloadObject_;
};

}  // namespace quillmoor

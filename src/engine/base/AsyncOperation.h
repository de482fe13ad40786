#pragma once
// Something that finishes later on another thread and is polled from the main thread, once a
// frame, by a waiting routine: asset bundle loads and web requests.
namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // 0 to 1; 1 once done.
    virtual float progress() const = 0;
};

}  // namespace engine

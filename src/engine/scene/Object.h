#pragma once
// Root of everything that lives in a scene. Objects are owned through shared_ptr by the scene
// (game objects) or by their game object (components); everyone else, scripts included, holds
// a weak reference and must expect the object to be gone or destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void setName(std::string name) { name_ = std::move(name); }
    int instanceId() const { return instanceId_; }
    // True once a destroy has taken effect: at the end of the frame for Scene::destroy, at once
    // for Scene::destroyImmediate. The object may still be in memory while someone holds a
    // shared_ptr, but it must not be used.
    bool isDestroyed() const { return destroyed_; }

    // Editor-facing flags kept for scripts and templates (bit values of HideFlags); the shell
    // itself only stores them: hidden objects are still updated and drawn.
    enum HideFlags : uint32_t {
        HideNone = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSaveInEditor = 4,
        NotEditable = 8,
        DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32,
        DontSave = 52,
        HideAndDontSave = 61,
    };
    uint32_t hideFlags() const { return hideFlags_; }
    void setHideFlags(uint32_t flags) { hideFlags_ = flags; }

protected:
    explicit Object(std::string name);
    void markDestroyed() { destroyed_ = true; }

private:
    friend class Scene;
    std::string name_;
    int instanceId_;
    bool destroyed_ = false;
    uint32_t hideFlags_ = HideNone;
};

// The scripts' "is this gone?" test: true for null and for destroyed objects.
inline bool isNullOrDestroyed(const Object* object) { return object == nullptr || object->isDestroyed(); }

// A weak handle that never dereferences a destroyed object.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(T* object) : ref_(object ? std::static_pointer_cast<T>(object->shared_from_this()) : nullptr) {}
    ObjectRef(const std::shared_ptr<T>& object) : ref_(object) {}

    T* get() const {
        auto locked = ref_.lock();
        return locked && !locked->isDestroyed() ? locked.get() : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    void reset() { ref_.reset(); }

private:
    std::weak_ptr<T> ref_;
};

}  // namespace engine

/*
 * Keeps the process-wide pointer to the host in use and passes answers to the attached scene's
 * queue. Without an installed host, current builds a DesktopHost with an empty table on first
 * need. A host that is destroyed while installed clears the pointer, so current falls back again.
 */
#include "engine/java/HostBridge.h"

#include "engine/java/DesktopHost.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

HostBridge*& installedHost() {
    static HostBridge* host = nullptr;
    return host;
}

}  // namespace

HostBridge::~HostBridge() {
    if (installedHost() == this) installedHost() = nullptr;
}

void HostBridge::setMessageTarget(Scene* scene) {
    std::lock_guard lock(targetMutex_);
    target_ = scene;
}

bool HostBridge::deliver(std::string object, std::string message, std::string payload) {
    std::lock_guard lock(targetMutex_);
    if (!target_) return false;
    target_->postMessage(std::move(object), std::move(message), std::move(payload));
    return true;
}

HostBridge& HostBridge::current() {
    if (HostBridge* host = installedHost()) return *host;
    static DesktopHost fallback;
    return fallback;
}

void HostBridge::install(HostBridge* host) { installedHost() = host; }

}  // namespace engine

/*
 * Gives every Object its name and the next id from an atomic counter.
 */
#include "engine/scene/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

}  // namespace engine

/*
 * Keeps a single process-wide listener in a function-local static, and each notice calls it unless
 * it is empty.
 */
#include "engine/lua/ScriptErrors.h"

namespace engine {
namespace {
std::function<void()>& listener() {
    static std::function<void()> current;
    return current;
}
}  // namespace

void ScriptErrors::setListener(std::function<void()> l) { listener() = std::move(l); }

void ScriptErrors::noticed() {
    if (auto& l = listener()) l();
}

}  // namespace engine

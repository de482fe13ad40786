/*
 * Looks up each listed GL function by name and stores its pointer in the table.
 */
#include "engine/render/GlFunctions.h"

namespace engine {

bool GlFunctions::load(Lookup lookup, std::string& error) {
// Returns from load() at the first missing name, leaving later pointers unset, so the table is
// complete only after true.
#define QM_GL_RESOLVE(name)                                                        \
    name = reinterpret_cast<decltype(name)>(lookup("gl" #name));                   \
    if (!name) {                                                                   \
        error = "the OpenGL context lacks gl" #name;                               \
        return false;                                                              \
    }
    QM_GL_FUNCTIONS(QM_GL_RESOLVE)
#undef QM_GL_RESOLVE
    return true;
}

}  // namespace engine

// A dictionary from text to text for scripts (request headers and the like):
// Collections.TextDictionary.
#include "engine/base/TextDictionary.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"

namespace engine {

void registerTextDictionary(LuaState& lua) {
    // count is a property, read without a call, while keys is a function because it builds a new
    // list each time.
    ClassBinder<TextDictionary>(lua, "TextDictionary", "Collections")
        .constructor<>()
        .function("set", &TextDictionary::set, {"key", "value"})
        .function("get", &TextDictionary::get, {"key"})
        .function("remove", &TextDictionary::remove, {"key"})
        .function("containsKey", &TextDictionary::containsKey, {"key"})
        .function("clear", &TextDictionary::clear)
        .property("count", &TextDictionary::count)
        .function("keys", [](TextDictionary& d) {
            // The keys are copied in the order entries() yields them, so later changes to the
            // dictionary don't alter a list already returned; an empty dictionary gives an empty
            // list.
            std::vector<std::string> keys;
            for (const auto& entry : d.entries()) keys.push_back(entry.first);
            return keys;
        });
}

}  // namespace engine

#pragma once
// The ordered list of binding steps of a program. registerAll runs them in the order they were
// added (the bridge's own Log and Profiler classes always first) and logs the time it took;
// steps added "on first use" run only when a script first reads their name from their module.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class LuaState;

class BindingRegistry {
public:
    using Step = std::function<void(LuaState&)>;

    // Starts with the bridge's own classes (Bridge.Log, Bridge.Profiler).
    BindingRegistry();

    void add(std::string name, Step step);
    // `step` must bind `typeName` into the module table `modulePath` ("" for the globals); it
    // runs the first time a script reads modulePath.typeName.
    void addOnFirstUse(std::string modulePath, std::string typeName, Step step);

    // Runs every step in order, installs the on-first-use hooks, and logs at info level
    // "Register lua type cost time: {0}" with the elapsed seconds.
    void registerAll(LuaState& state) const;

    // The names of the steps, in order (on-first-use ones as "Module.Type").
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name;
        Step step;
    };
    struct LazyEntry {
        std::string modulePath;
        std::string typeName;
        Step step;
    };
    std::vector<Entry> steps_;
    std::vector<LazyEntry> lazy_;
};

// Binds Bridge.Log and Bridge.Profiler.
void registerBridgeClasses(LuaState& state);

}  // namespace engine

#pragma once
// The ordered list of binding steps of a program. registerAll runs the steps added with add() in
// the order they were added and logs the time it took. A step added "on first use" names the
// classes it binds ("Engine.Time", or a global class, "CGameUtil"), and runs only when a script
// first reads one of those names from its module (for a global class: first reads or writes a
// name on its table, which is in place from the start), or when the bridge needs a class that no
// step has bound yet (an object of it is handed to scripts, or a class bound already derives from
// it): a run pays only for the types its scripts use. The bridge's own Log and Profiler classes
// are bound first, at once.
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
    // `step` must bind every class in `qualifiedNames` (module path and class name,
    // "Engine.UI.Button", or the name of a global class, whose classes nested in it come with
    // it); `name` names the step in names() and in its errors.
    void addOnFirstUse(std::string name, std::vector<std::string> qualifiedNames, Step step);

    // Runs the steps added with add() in order, installs the on-first-use hooks (or, while a
    // reference of the script surface is recorded, runs those steps too), and logs at info level
    // "Register lua type cost time: {0}" with the elapsed seconds.
    void registerAll(LuaState& state) const;

    // The names of the steps, in the order they were added.
    std::vector<std::string> names() const;
    // Every class named by the steps on first use, in the order they were added.
    std::vector<std::string> classesOnFirstUse() const;

private:
    struct Entry {
        std::string name;
        Step step;
        std::vector<std::string> qualifiedNames;  // empty: runs at once
    };
    std::vector<Entry> entries_;
};

// Binds Bridge.Log and Bridge.Profiler.
void registerBridgeClasses(LuaState& state);

}  // namespace engine

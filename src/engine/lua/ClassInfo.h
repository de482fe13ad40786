#pragma once
// The runtime side of bound classes, shared by the conversion templates (LuaStack.h) and the
// class binder (ClassBinder.h): one ClassInfo per bound class and state, the userdata layout of
// instances, and the non-template helpers that push and read instances.
#include "engine/lua/LuaState.h"
#include "engine/scene/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

struct lua_State;

namespace engine {

class LuaState;

namespace detail {

// Dense id per C++ type (process-wide), used to index a state's classes.
int nextTypeId();
template <class T>
int typeId() {
    static const int id = nextTypeId();
    return id;
}

using Caster = void* (*)(void*);

template <class Derived, class Base>
void* upcast(void* p) {
    return static_cast<Base*>(static_cast<Derived*>(p));
}

// Everything the binder allocates for a state (call bindings, property bindings) derives from
// this and lives as long as the state.
struct BindingBase {
    virtual ~BindingBase() = default;
};

struct ClassInfo;

// What the surface of a bound class looks like, for generated references: every member with its
// kind and, for functions, each overload's parameters (script name and type).
enum class MemberKind { Function, StaticFunction, Constructor, RawFunction, Property, StaticProperty, Constant };
const char* memberKindName(MemberKind kind);  // "function", "static function", ...

// A script type: a fixed label ("number", "string", "Vector3", "table", ...) or a bound class,
// named once its binding is known; `optional` when nil is accepted.
struct CallbackSignature;
struct ScriptType {
    ScriptType() = default;
    ScriptType(std::string label, int classId = -1, bool optional = false)
        : label(std::move(label)), classId(classId), optional(optional) {}

    std::string label;
    int classId = -1;
    bool optional = false;
    bool array = false;  // a Lua array of such values
    std::shared_ptr<const CallbackSignature> callback;  // a function whose kind is known
};
// What a script function given to C++ is called with and must return.
struct CallbackSignature {
    std::vector<ScriptType> parameters;
    std::vector<ScriptType> results;
};

struct ParameterInfo {
    std::string name;  // "" when the binding gave none
    ScriptType type;
};

struct MemberInfo {
    std::string name;
    MemberKind kind = MemberKind::Function;
    std::vector<std::vector<ParameterInfo>> overloads;  // functions: the parameters of each overload
    std::vector<ScriptType> results;                    // functions: each overload's result ("" none)
    ScriptType type;                                    // properties and constants
    bool readOnly = false;                              // properties
};

// One overload of a function member: the numbers of script arguments it takes, and the C closure
// that runs it (`thunk` with `binding` as its upvalue, or `thunk` alone when it has none).
struct Overload {
    int minArgs = 0, maxArgs = 0;  // maxArgs < 0: any number (a raw lua_CFunction)
    int (*thunk)(lua_State*) = nullptr;
    BindingBase* binding = nullptr;
    int functionRef = kNoRef;  // made once the member has several overloads
};

// A fast path function (support/fastpath.lua): getters write their value to `out`, setters and
// shortcuts take theirs in v0..v3 (in registers: no store and reload between Lua and C++).
// Returns 1 done, 0 leave it to the ordinary binding, -1 the C++ threw (the message is pending).
// Never throws: frames of calls through the FFI cannot be unwound.
using FastCall = int (*)(void* binding, void* instance, double* out, double v0, double v1, double v2, double v3);

// A member bound while its class waits for its first use (ClassInfo::installed), in the order
// the members were bound.
struct PendingMember {
    enum class Kind { Function, Property, FastProperty, FastShortcut };
    Kind kind = Kind::Function;
    std::string name;
    BindingBase* binding = nullptr;  // properties: their PropertyBinding
    const char* shape = nullptr;     // fast members
    FastCall call = nullptr, setCall = nullptr;
};

// A member registered under one name: one function, or several told apart by argument count.
// An overload declaring exactly as many parameters as there are arguments is chosen; otherwise
// the one overload that may leave out trailing parameters to take them.
struct MemberEntry {
    std::string fullName;  // "Class.Member"
    bool instance = false;
    int dispatcherTable = kNoRef;  // registry ref of the arity → function table once overloaded
    std::vector<Overload> overloads;
    const ClassInfo* owner = nullptr;
};

// A direct base class and the pointer conversion to it.
struct BaseLink {
    ClassInfo* base = nullptr;
    Caster cast = nullptr;
};

// A class is known from its first mention: binding it, or naming it as a base of another class
// (bases may be bound in any order). It is bound once its ClassBinder has run (`bound()`).
struct ClassInfo {
    std::string name;           // the script name, "GameObject"
    std::string qualifiedName;  // with its module, "Engine.GameObject"
    int typeId = -1;
    const std::type_info* type = nullptr;  // its C++ type, once bound or named as a base
    LuaState* state = nullptr;
    bool isObject = false;     // derives from engine::Object: instances hold a weak handle
    bool isComponent = false;  // __eq compares the underlying objects
    // The class's record of member tables (classes.lua) and the tables in it.
    int recordRef = kNoRef, classTableRef = kNoRef, gettersRef = kNoRef, settersRef = kNoRef;
    int staticGettersRef = kNoRef, staticSettersRef = kNoRef;
    // The instances' metatable, made when the first instance is pushed.
    mutable int metatableRef = kNoRef;
    mutable const void* metatable = nullptr;
    std::vector<BaseLink> bases;        // direct bases, in declaration order
    std::vector<ClassInfo*> derived;    // classes naming this one as a direct base
    void* (*fromObject)(Object*) = nullptr;  // engine objects: dynamic_cast to this class
    Object* (*toObject)(void*) = nullptr;
    std::unordered_map<std::string, MemberEntry> members;  // functions registered on this class itself
    // Members reach the class's Lua tables when scripts first use the class (its table, an
    // instance, or a class derived from it): putting them there is most of what binding costs,
    // and a run uses few of the classes bound. Constants are put there at once.
    bool installed = false;
    std::vector<PendingMember> pending;
    // Every binding step that waits for its first use and names this class has run, so that its
    // bases and members are all known (ensureComplete).
    mutable bool complete = false;
    // Every member registered on this class, in order, while ClassRegistry::recordReference is on.
    std::vector<MemberInfo> reference;

    // The entry of `name` in `reference`, added with `kind` when missing.
    MemberInfo& describe(std::string_view memberName, MemberKind kind);

    bool defined = false;  // its ClassBinder has run
    bool bound() const { return defined; }
    bool derivesFrom(int target) const {
        if (target == typeId) return true;
        for (const BaseLink& link : bases)
            if (link.base->derivesFrom(target)) return true;
        return false;
    }
    // `p` (a pointer to this class) as a pointer to the class `target`; null when this class does
    // not derive from it. Each step through a base adjusts the pointer (multiple inheritance safe).
    void* upcast(void* p, int target) const {
        if (target == typeId) return p;
        for (const BaseLink& link : bases)
            if (void* q = link.base->upcast(link.cast(p), target)) return q;
        return nullptr;
    }
};

// The userdata of an instance.
struct InstanceBox {
    void* object = nullptr;          // pointer to the box's class type
    Object* engineObject = nullptr;  // engine objects: their Object base; null otherwise
    std::shared_ptr<void> strong;    // plain classes owned (shared) by scripts
    std::weak_ptr<Object> weak;      // engine objects: never keeps them alive
    const ClassInfo* cls = nullptr;

    bool alive() const { return !engineObject || (!weak.expired() && !engineObject->isDestroyed()); }
};

// Binding steps that wait for their first use (BindingRegistry::addOnFirstUse); the class
// registry runs them when it needs a class no step has bound yet.
struct PendingBindings {
    virtual ~PendingBindings() = default;
    // Runs the waiting steps that bind the class of that name ("Engine.Time").
    virtual void runFor(std::string_view qualifiedName) = 0;
    // Runs the waiting steps in the order they were added, those binding classes in modules
    // before those binding global ones, until `done` holds (all of them when it never does): for
    // a class known only by its C++ type (a base named before it was bound, an object handed to
    // scripts), whichever step binds it.
    virtual void runUntil(const std::function<bool()>& done) = 0;
    // Runs the waiting steps that bind a class of that name in any module or at global level
    // ("Image": "Engine.UI.Image"), most often the one of a C++ type of the same name.
    virtual void runForClassName(std::string_view name) = 0;
};

// Per-state registry of bound classes and the bindings they own.
struct ClassRegistry {
    explicit ClassRegistry(LuaState& state);
    ~ClassRegistry();

    // The bound class of a type id, or null.
    ClassInfo* find(int id) const {
        ClassInfo* cls = known(id);
        return cls && cls->bound() ? cls : nullptr;
    }
    ClassInfo* known(int id) const { return id >= 0 && id < static_cast<int>(byId.size()) ? byId[id] : nullptr; }
    // The class of a type id, made (not yet bound) when nothing has named it before.
    ClassInfo& slot(int id);
    ClassInfo* findRuntime(const std::type_info& type) const {
        auto it = byType.find(std::type_index(type));
        return it == byType.end() ? nullptr : it->second;
    }
    // What an engine object whose own type has no class is pushed as: the deepest bound class
    // that it is an instance of (null for none), remembered per runtime type until another
    // class or base is bound.
    const ClassInfo* nearestBound(Object* object);
    // Binds the class table at modulePath.name (modules created as needed); reuses a bound class.
    ClassInfo& defineClass(int id, const std::type_info& type, std::string_view name, std::string_view modulePath,
                           bool isObject);
    template <class B>
    B& own(std::unique_ptr<B> binding) {
        B& ref = *binding;
        bindings.push_back(std::move(binding));
        return ref;
    }

    // Whether bindings describe their members (ClassInfo::reference) for a generated reference of
    // the script surface; set before binding. A game's run has no use for it, and it would be a
    // tenth of binding's cost.
    static inline bool recordReference = false;

    LuaState& state;
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::vector<ClassInfo*> byId;
    std::unordered_map<std::type_index, ClassInfo*> byType;
    std::unordered_map<std::type_index, const ClassInfo*> nearestByType;
    std::vector<std::unique_ptr<BindingBase>> bindings;
    int identityRef = kNoRef;  // weak-valued table: C++ address → userdata
    int gcRef = kNoRef, eqRef = kNoRef;
    int fastPathModuleRef = kNoRef;  // the fast path makers of fastpath.lua
    PendingBindings* pending = nullptr;  // owned among `bindings`

    // What classes.lua gives every class's metatables: the table from metatable to record, and
    // the metamethods that compile a class's own lookups on first use. Loaded on first use.
    struct LookupFunctions {
        int recordOf = kNoRef, instanceIndex = kNoRef, instanceNewIndex = kNoRef;
        int staticIndex = kNoRef, staticNewIndex = kNoRef;
    };
    const LookupFunctions& lookupFunctions();

private:
    LookupFunctions lookup_;
};

// The bound classes of a state, sorted by qualified name.
std::vector<const ClassInfo*> boundClasses(const ClassRegistry& registry);
// The text of a script type: its label or the bound class's qualified name, "?" appended when
// nil is accepted.
// Callbacks read "fun(integer, Engine.GameObject): boolean".
std::string scriptTypeText(const ClassRegistry& registry, const ScriptType& type);

// Pushes the key under which a class metatable holds its ClassInfo (light userdata).
void pushClassSlotKey(lua_State* L);

// The ClassInfo of the instance at index, or null when the value is not one of ours.
const ClassInfo* classAt(lua_State* L, int index);
// The instance at index converted to the class `target` (or a class derived from it): the
// pointer, or null when the value is not such an instance. Does not test destroyed objects.
void* instanceAt(lua_State* L, int index, int target, InstanceBox** box);
// "Engine.GameObject" for our instances, "int64"/"uint64" for boxed integers, else the Lua type.
std::string typeNameAt(lua_State* L, int index);

// Pushing instances (identity cached: the same live object gives the same userdata).
void pushShared(lua_State* L, const ClassInfo& cls, void* object, std::shared_ptr<void> owner);
void pushUnowned(lua_State* L, const ClassInfo& cls, void* object);
// Engine objects are pushed as the most derived bound class of their runtime type.
void pushObject(lua_State* L, const ClassInfo& staticClass, Object* object);

// The bound class of a C++ type in the state of L; throws std::logic_error when not bound.
const ClassInfo& requireClass(lua_State* L, int id, const std::type_info& type);
// The script name of a C++ type for error texts, "object" when it is not bound.
std::string boundName(lua_State* L, int id);

// Pushes a global class's table before its class is bound: scripts may read and keep it from the
// start, and their first lookup or assignment on it runs `pending`'s steps naming `name`, which
// bind the class into this same table (defineClass adopts it and its metatable).
void pushClassPlaceholder(lua_State* L, PendingBindings& pending, std::string_view name);

// Pushes the table at a dotted path from the globals ("" is the globals), creating missing tables
// with raw access (lazy module tables must not fire); std::logic_error where a part is no table.
void pushModuleTable(lua_State* L, std::string_view path);

// Error text of the bound call being run; raised by raisePending once the C++ frames are gone.
std::string& pendingError();
int raisePending(lua_State* L);

}  // namespace detail
}  // namespace engine

#include "engine/lua/ClassBinder.h"

#include "engine/base/ExactTextError.h"

#include <fmt/format.h>

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <new>

namespace engine::detail {

static_assert(kNoRef == LUA_NOREF);

// Pushes the metatable of cls's instances, made at the first push of one.
void pushInstanceMetatable(lua_State* L, const ClassInfo& cls);

namespace {
// The name of a C++ class without its namespaces ("Image" of engine::Image); empty for a
// template, whose name no script class has.
std::string classNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    if (status != 0 || !demangled) return {};
    std::string_view name = demangled.get();
    if (name.find('<') != std::string_view::npos) return {};
    const size_t colon = name.rfind(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// Runs waiting binding steps until `done` holds. Those naming a class called like the C++ type
// go first: most classes keep their C++ name in scripts, and the steps before it in order would
// bind classes that the run may never use.
void runWaitingUntil(PendingBindings& pending, const std::type_info* type, const std::function<bool()>& done) {
    if (type) pending.runForClassName(classNameOf(*type));
    if (!done()) pending.runUntil(done);
}

// Runs, once, the binding steps waiting for their first use that name cls or bind one of its
// bases: until they have run, a class bound by another step (one adding members to it) may lack
// bases and members, and a base named before it was bound knows no bases of its own.
void ensureComplete(const ClassInfo& cls) {
    if (cls.complete) return;
    cls.complete = true;
    PendingBindings* pending = cls.state->classes().pending;
    if (!pending) return;
    pending->runFor(cls.qualifiedName);
    for (size_t i = 0; i < cls.bases.size(); ++i) {  // by index: a step may add bases
        const ClassInfo& base = *cls.bases[i].base;
        if (!base.bound()) runWaitingUntil(*pending, base.type, [&] { return base.bound(); });
        ensureComplete(base);
    }
}
}  // namespace

namespace {


char kClassSlotKey;
char kPlaceholderKey;  // set in the metatable of a global class's table until the class is bound
std::atomic<int> g_nextTypeId{0};
thread_local std::string t_pendingError;

int absoluteIndex(lua_State* L, int index) { return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index; }

InstanceBox* boxAt(lua_State* L, int index) { return static_cast<InstanceBox*>(lua_touserdata(L, index)); }

ClassInfo* infoFromUpvalue(lua_State* L, int upvalue) {
    return static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(upvalue)));
}

// ---- metamethods ----

int collectBox(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA) boxAt(L, 1)->~InstanceBox();
    return 0;
}

int componentEquals(lua_State* L) {
    if (!classAt(L, 1) || !classAt(L, 2)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    InstanceBox* a = boxAt(L, 1);
    InstanceBox* b = boxAt(L, 2);
    bool equal = (a->alive() && b->alive()) ? a->engineObject == b->engineObject : (!a->alive() && !b->alive());
    lua_pushboolean(L, equal ? 1 : 0);
    return 1;
}

int instanceToString(lua_State* L) {
    const ClassInfo* cls = infoFromUpvalue(L, 1);
    InstanceBox* box = classAt(L, 1) ? boxAt(L, 1) : nullptr;
    if (!box) {
        lua_pushfstring(L, "%s", cls->qualifiedName.c_str());
    } else if (box->engineObject) {
        const char* name = box->alive() ? box->engineObject->name().c_str() : "null";
        lua_pushfstring(L, "%s (%s)", name, box->cls->qualifiedName.c_str());
    } else {
        lua_pushfstring(L, "%s: %p", box->cls->qualifiedName.c_str(), box->object);
    }
    return 1;
}

int isNull(lua_State* L) {
    bool null = lua_isnoneornil(L, 1) || (classAt(L, 1) && !boxAt(L, 1)->alive());
    lua_pushboolean(L, null ? 1 : 0);
    return 1;
}

// The instance at index 1 as the property's owner class; throws for a destroyed object.
void* propertySelf(lua_State* L, const PropertyBinding* property) {
    InstanceBox* box = nullptr;
    void* object = instanceAt(L, 1, property->owner->typeId, &box);
    if (!object) throw std::runtime_error(property->fullName + ": self expected, got " + typeNameAt(L, 1));
    if (!box->alive()) throw std::runtime_error(property->fullName + ": the object is destroyed");
    return object;
}

void setPropertyTypeError(const PropertyBinding* property, const LuaTypeError& e) {
    t_pendingError = property->fullName + ": " + e.expected() + " expected, got " + e.got();
}

// Getters are called as getter(self), static ones as getter().
int propertyGetter(lua_State* L) {
    auto* property = static_cast<PropertyBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        void* self = property->isStatic ? nullptr : propertySelf(L, property);
        return property->get(L, property, self);
    } catch (const LuaTypeError& e) {
        setPropertyTypeError(property, e);
    } catch (const std::exception& e) {
        t_pendingError = memberError(property->fullName, property->owner->name, e);
    }
    return raisePending(L);
}

// Setters are called as setter(self, value), static ones as setter(value).
int propertySetter(lua_State* L) {
    auto* property = static_cast<PropertyBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        void* self = property->isStatic ? nullptr : propertySelf(L, property);
        property->set(L, property, self, property->isStatic ? 1 : 2);
        return 0;
    } catch (const LuaTypeError& e) {
        setPropertyTypeError(property, e);
    } catch (const std::exception& e) {
        t_pendingError = memberError(property->fullName, property->owner->name, e);
    }
    return raisePending(L);
}

int readOnlySetter(lua_State* L) {
    auto* property = static_cast<PropertyBinding*>(lua_touserdata(L, lua_upvalueindex(1)));
    t_pendingError = property->fullName + " is read-only";
    return raisePending(L);
}

bool checkSelfNoThrow(lua_State* L, const ClassInfo& cls, const std::string& fullName) {
    try {
        checkSelf(L, cls, fullName);
        return true;
    } catch (const std::exception& e) {
        t_pendingError = e.what();
        return false;
    }
}

// Overloads: upvalue 1 maps the number of script arguments to the overload taking them.
int overloadDispatch(lua_State* L) {
    const auto* entry = static_cast<const MemberEntry*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (entry->instance && !checkSelfNoThrow(L, *entry->owner, entry->fullName)) return raisePending(L);
    int given = lua_gettop(L) - (entry->instance ? 1 : 0);
    lua_rawgeti(L, lua_upvalueindex(1), given);
    if (!lua_isfunction(L, -1)) {
        t_pendingError = fmt::format("{}: no overload takes {} arguments", entry->fullName, given);
        return raisePending(L);
    }
    // Stack: overload, arguments... (the overload moved under them); every result is returned.
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void pushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

int newRef(lua_State* L) { return luaL_ref(L, LUA_REGISTRYINDEX); }

void pushBox(lua_State* L, const ClassInfo& cls, void* object, Object* engineObject, std::shared_ptr<void> strong,
             std::weak_ptr<Object> weak, const void* key) {
    ClassRegistry& registry = cls.state->classes();
    // Stack: identity table, cached userdata (or nil)
    pushRef(L, registry.identityRef);
    // Stack: identity table. A push holding the only owner of its object has nothing to find
    // there (every box that stands for a shared object owns it too), so it makes a box at once.
    const bool soleOwner = strong && strong.use_count() == 1;
    if (soleOwner) {
        lua_pushnil(L);
    } else {
        lua_pushlightuserdata(L, const_cast<void*>(key));
        lua_rawget(L, -2);
    }
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        InstanceBox* cached = boxAt(L, -1);
        // The address may belong to a new object now: an engine object's box must still be alive,
        // and a box that does not own the object cannot stand for a push that hands ownership over.
        const bool sameOwner = !strong || (!cached->strong.owner_before(strong) && !strong.owner_before(cached->strong));
        bool same = engineObject ? cached->engineObject == engineObject && cached->alive()
                                 : cached->object == object && sameOwner;
        if (same && cached->cls->derivesFrom(cls.typeId)) {
            lua_remove(L, -2);
            return;
        }
    }
    // Stack: identity table, new userdata
    lua_pop(L, 1);
    void* memory = lua_newuserdata(L, sizeof(InstanceBox));
    auto* box = new (memory) InstanceBox;
    box->object = object;
    box->engineObject = engineObject;
    box->strong = std::move(strong);
    box->weak = std::move(weak);
    box->cls = &cls;
    pushInstanceMetatable(L, cls);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);  // Stack: new userdata
}

}  // namespace

int nextTypeId() { return g_nextTypeId++; }

std::string& pendingError() { return t_pendingError; }

int raisePending(lua_State* L) {
    std::string& message = t_pendingError;
    lua_pushlstring(L, message.data(), message.size());
    message.clear();
    return lua_error(L);
}

void pushModuleTable(lua_State* L, std::string_view path) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start < path.size()) {
        size_t dot = path.find('.', start);
        std::string part(path.substr(start, dot == std::string_view::npos ? path.npos : dot - start));
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            if (!lua_isnil(L, -1)) throw std::logic_error("module path '" + std::string(path) + "' is not a table");
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

void pushClassSlotKey(lua_State* L) { lua_pushlightuserdata(L, &kClassSlotKey); }

namespace {
// Whether the table at index is a global class's table still waiting for its class.
bool isPlaceholder(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return false;
    lua_pushlightuserdata(L, &kPlaceholderKey);
    lua_rawget(L, -2);
    const bool waiting = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return waiting;
}

// The first lookup (or, with `assigns`, assignment) on a global class's table waiting for its
// class: runs the steps that bind the class into that very table, then does what was asked
// through the class's own metamethods. Upvalue 1: the PendingBindings; upvalue 2: the class's
// name. A table that no step made a class (its step failed) is left a plain table.
template <bool assigns>
int placeholderAccess(lua_State* L) {
    auto* pending = static_cast<PendingBindings*>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t length = 0;
    const char* name = lua_tolstring(L, lua_upvalueindex(2), &length);
    try {
        pending->runFor(std::string_view(name, length));
    } catch (const std::exception& e) {
        t_pendingError = e.what();
        return raisePending(L);
    }
    if (isPlaceholder(L, 1)) {
        lua_pushnil(L);
        lua_setmetatable(L, 1);
    }
    if constexpr (assigns) {
        lua_settop(L, 3);
        lua_settable(L, 1);
        return 0;
    } else {
        lua_settop(L, 2);
        lua_gettable(L, 1);
        return 1;
    }
}
}  // namespace

void pushClassPlaceholder(lua_State* L, PendingBindings& pending, std::string_view name) {
    // Stack: table, its metatable (the marker and the two metamethods; defineClass keeps both)
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    lua_pushlightuserdata(L, &kPlaceholderKey);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pushlightuserdata(L, &pending);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcclosure(L, placeholderAccess<false>, 2);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, &pending);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcclosure(L, placeholderAccess<true>, 2);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
}

ClassRegistry::ClassRegistry(LuaState& s) : state(s) {
    lua_State* L = state.raw();
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    identityRef = newRef(L);
    lua_pushcfunction(L, collectBox);
    gcRef = newRef(L);
    // One shared closure: Lua 5.1 calls __eq only when both operands have the same one.
    lua_pushcfunction(L, componentEquals);
    eqRef = newRef(L);
    lua_pushcfunction(L, isNull);
    lua_setglobal(L, "IsNull");
}

ClassRegistry::~ClassRegistry() = default;

void installFunction(ClassInfo& cls, MemberEntry& entry);
void installProperty(ClassInfo& cls, std::string_view name, PropertyBinding& property);

namespace {
// classes.lua's installMembers(record), at the first use of the record's class.
int installMembersFromLua(lua_State* L) {
    lua_getfield(L, 1, "info");
    auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!cls) return 0;
    try {
        installMembers(*cls);
        return 0;
    } catch (const std::exception& e) {
        t_pendingError = cls->name + ": cannot bind its members: " + e.what();
    }
    return raisePending(L);
}

// Calls the support module's function `name` with the `nargs` values on top; leaves its one
// result. The module is required on first use and its reference kept in `moduleRef`.
void callSupport(lua_State* L, int& moduleRef, const char* module, const char* name, int nargs) {
    if (moduleRef == kNoRef) {
        lua_getglobal(L, "require");
        lua_pushstring(L, module);
        LuaState::protectedCall(L, 1, 1);
        moduleRef = newRef(L);
    }
    // Stack: arguments..., function
    pushRef(L, moduleRef);
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    lua_insert(L, -nargs - 1);
    lua_call(L, nargs, 1);
}

int refField(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    return newRef(L);
}

// A new table, stored as field `name` of the table at `table`; returns a reference to it.
int newTableField(lua_State* L, int table, const char* name) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, table, name);
    return newRef(L);
}

void setFieldFromRef(lua_State* L, int table, const char* name, int ref) {
    pushRef(L, ref);
    lua_setfield(L, table, name);
}
}  // namespace

namespace {
// The metatable at `meta` leads to cls's record and gets classes.lua's lookups (the references
// `index` and `newIndex`), which compile the class's own on first use.
void giveLookups(lua_State* L, int meta, const ClassInfo& cls, int index, int newIndex) {
    // Stack: recordOf
    pushRef(L, cls.state->classes().lookupFunctions().recordOf);
    lua_pushvalue(L, meta);
    pushRef(L, cls.recordRef);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    setFieldFromRef(L, meta, "__index", index);
    setFieldFromRef(L, meta, "__newindex", newIndex);
}
}  // namespace

const ClassRegistry::LookupFunctions& ClassRegistry::lookupFunctions() {
    if (lookup_.recordOf == kNoRef) {
        lua_State* L = state.raw();
        StackBalance balance(L);
        lua_getglobal(L, "require");
        lua_pushliteral(L, "bridge.classes");
        LuaState::protectedCall(L, 1, 1);
        // Stack: classes module
        lookup_.recordOf = refField(L, -1, "recordOf");
        lookup_.instanceIndex = refField(L, -1, "instanceIndex");
        lookup_.instanceNewIndex = refField(L, -1, "instanceNewIndex");
        lookup_.staticIndex = refField(L, -1, "staticIndex");
        lookup_.staticNewIndex = refField(L, -1, "staticNewIndex");
        lua_pushcfunction(L, installMembersFromLua);
        lua_setfield(L, -2, "installMembers");
        lua_pop(L, 1);
    }
    return lookup_;
}

void pushInstanceMetatable(lua_State* L, const ClassInfo& cls) {
    if (cls.metatableRef == kNoRef) {
        ClassRegistry& registry = cls.state->classes();
        const ClassRegistry::LookupFunctions& lookup = registry.lookupFunctions();
        // Stack: metatable (its class slot and up to six metamethods); it leads to the record and
        // gets classes.lua's lookups, which compile the class's own on first use.
        lua_createtable(L, 0, 7);
        const int meta = lua_gettop(L);
        pushClassSlotKey(L);
        lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
        lua_rawset(L, meta);
        giveLookups(L, meta, cls, lookup.instanceIndex, lookup.instanceNewIndex);
        lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
        lua_pushcclosure(L, instanceToString, 1);
        lua_setfield(L, meta, "__tostring");
        setFieldFromRef(L, meta, "__gc", registry.gcRef);
        if (cls.isComponent) setFieldFromRef(L, meta, "__eq", registry.eqRef);
        cls.metatable = lua_topointer(L, meta);
        cls.metatableRef = newRef(L);
    }
    pushRef(L, cls.metatableRef);
}

ClassInfo& ClassRegistry::slot(int id) {
    if (ClassInfo* existing = known(id)) return *existing;
    lua_State* L = state.raw();
    StackBalance balance(L);
    auto owned = std::make_unique<ClassInfo>();
    ClassInfo& cls = *owned;
    cls.typeId = id;
    cls.state = &state;
    // Stack: record (the layout that classes.lua's lookups read; sized for its nine fields, as
    // growing a table field by field rehashes it each time). The property tables come with the
    // members (installMembers).
    lua_createtable(L, 0, 9);
    const int record = lua_gettop(L);
    cls.classTableRef = newTableField(L, record, "methods");
    lua_newtable(L);
    lua_setfield(L, record, "bases");
    lua_pushlightuserdata(L, &cls);
    lua_setfield(L, record, "info");
    lua_pushboolean(L, 1);
    lua_setfield(L, record, "pending");  // until installMembers
    cls.recordRef = newRef(L);
    if (byId.size() <= static_cast<size_t>(id)) byId.resize(id + 1, nullptr);
    byId[id] = &cls;
    classes.push_back(std::move(owned));
    return cls;
}

ClassInfo& ClassRegistry::defineClass(int id, const std::type_info& type, std::string_view name,
                                      std::string_view modulePath, bool isObject) {
    ClassInfo& cls = slot(id);
    if (cls.bound()) return cls;
    nearestByType.clear();
    lua_State* L = state.raw();
    StackBalance balance(L);
    const int top = lua_gettop(L);
    cls.name = std::string(name);
    cls.qualifiedName = modulePath.empty() ? cls.name : std::string(modulePath) + "." + cls.name;
    cls.type = &type;
    cls.isObject = isObject;

    // The module tables, created as needed (raw access: lazy module tables must not fire).
    try {
        pushModuleTable(L, modulePath);
    } catch (const std::logic_error& e) {
        throw std::logic_error("ClassBinder " + cls.name + ": " + e.what());
    }
    // Stack: module, class table, what the module held under the name
    pushRef(L, cls.classTableRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -3);
    if (lua_istable(L, -1) && isPlaceholder(L, -1)) {
        // A global class's table, there since the start and perhaps held by scripts already,
        // becomes the class table; its metatable the class metatable. Stack: module, class
        // table, placeholder, key, value
        lua_pushnil(L);
        while (lua_next(L, -3) != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        }
        // Stack: module, placeholder (the class table), its metatable
        lua_remove(L, -2);
        luaL_unref(L, LUA_REGISTRYINDEX, cls.classTableRef);
        lua_pushvalue(L, -1);
        cls.classTableRef = newRef(L);
        pushRef(L, cls.recordRef);
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, "methods");
        lua_pop(L, 1);
        lua_getmetatable(L, -1);
        lua_pushlightuserdata(L, &kPlaceholderKey);
        lua_pushnil(L);
        lua_rawset(L, -3);
    } else {
        if (lua_istable(L, -1)) {
            // A table already there (a module made for a nested class) hands its entries over.
            if (lua_getmetatable(L, -1)) {
                lua_settop(L, top);
                throw std::logic_error("ClassBinder " + cls.name + ": the table there has a metatable");
            }
            // Stack: module, class table, old table, key, value
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -5);
            }
        }
        lua_pop(L, 1);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);

        // Stack: module, class table, class metatable
        lua_createtable(L, 0, 2);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, -3);
    }
    int classMeta = lua_gettop(L);

    // Stack: module, class table, class metatable; it leads to the record and gets classes.lua's
    // lookups (which compile the class's own on first use). The instances' metatable is made
    // with the first instance.
    const LookupFunctions& lookup = lookupFunctions();
    // Stack: ..., record
    pushRef(L, cls.recordRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, -2, "name");
    lua_pop(L, 1);
    giveLookups(L, classMeta, cls, lookup.staticIndex, lookup.staticNewIndex);
    lua_pop(L, 3);
    cls.defined = true;

    byType[std::type_index(type)] = &cls;
    return cls;
}

const ClassInfo* classAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    // Stack: metatable, its class slot
    pushClassSlotKey(L);
    lua_rawget(L, -2);
    auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return cls;
}

void* instanceAt(lua_State* L, int index, int target, InstanceBox** box) {
    const ClassInfo* cls = classAt(L, index);
    if (!cls) return nullptr;
    InstanceBox* b = boxAt(L, index);
    if (box) *box = b;
    return cls->upcast(b->object, target);
}

std::string typeNameAt(lua_State* L, int index) {
    index = absoluteIndex(L, index);
    if (const ClassInfo* cls = classAt(L, index)) return cls->qualifiedName;
    if (lua_type(L, index) == kLuaJitCdataType) {  // name the boxed integers
        LuaState* state = LuaState::from(L);
        pushRef(L, state->support().int64ToHalves);
        lua_pushvalue(L, index);
        lua_call(L, 1, 1);
        int kind = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return kind == 1 ? "int64" : kind == 2 ? "uint64" : "cdata";
    }
    return luaL_typename(L, index);
}

void pushShared(lua_State* L, const ClassInfo& cls, void* object, std::shared_ptr<void> owner) {
    pushBox(L, cls, object, nullptr, std::move(owner), {}, object);
}

void pushUnowned(lua_State* L, const ClassInfo& cls, void* object) { pushBox(L, cls, object, nullptr, nullptr, {}, object); }

const ClassInfo* ClassRegistry::nearestBound(Object* object) {
    auto [slot, isNew] = nearestByType.try_emplace(std::type_index(typeid(*object)), nullptr);
    if (!isNew) return slot->second;
    // The classes the object is an instance of form one line of bases: the one deriving from
    // all the others is the nearest.
    const ClassInfo* nearest = nullptr;
    for (const auto& cls : classes)
        if (cls->bound() && cls->isObject && cls->fromObject(object) && (!nearest || cls->derivesFrom(nearest->typeId)))
            nearest = cls.get();
    slot->second = nearest;
    return nearest;
}

void pushObject(lua_State* L, const ClassInfo& staticClass, Object* object) {
    std::weak_ptr<Object> weak = object->weak_from_this();
    if (weak.expired()) {  // not owned by anyone: nothing a script could safely hold
        lua_pushnil(L);
        return;
    }
    ClassRegistry& registry = staticClass.state->classes();
    const ClassInfo* cls = registry.findRuntime(typeid(*object));
    if (!cls && registry.pending) {
        // Its own class may be one that waits for its first use.
        runWaitingUntil(*registry.pending, &typeid(*object),
                        [&] { return registry.findRuntime(typeid(*object)) != nullptr; });
        cls = registry.findRuntime(typeid(*object));
    }
    if (cls) ensureComplete(*cls);
    if (!cls) cls = registry.nearestBound(object);
    void* pointer = nullptr;
    if (cls && cls != &staticClass && cls->derivesFrom(staticClass.typeId)) pointer = cls->fromObject(object);
    if (!pointer) {
        cls = &staticClass;
        pointer = staticClass.fromObject(object);
    }
    pushBox(L, *cls, pointer, object, nullptr, std::move(weak), object);
}

const ClassInfo& requireClass(lua_State* L, int id, const std::type_info& type) {
    LuaState* state = LuaState::from(L);
    const ClassInfo* cls = state ? state->classes().find(id) : nullptr;
    if (!cls && state && state->classes().pending) {
        ClassRegistry& registry = state->classes();
        // It may wait for its first use.
        runWaitingUntil(*registry.pending, &type, [&] { return registry.find(id) != nullptr; });
        cls = registry.find(id);
    }
    if (!cls) throw std::logic_error(std::string("no script binding for the C++ type ") + type.name());
    ensureComplete(*cls);
    return *cls;
}

std::string boundName(lua_State* L, int id) {
    LuaState* state = LuaState::from(L);
    const ClassInfo* cls = state ? state->classes().find(id) : nullptr;
    return cls ? cls->qualifiedName : "object";
}

void* checkSelf(lua_State* L, const ClassInfo& cls, const std::string& fullName) {
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        InstanceBox* box = boxAt(L, 1);
        void* object = nullptr;
        if (lua_topointer(L, -1) == cls.metatable) {
            lua_pop(L, 1);
            object = box->object;
        } else {
            lua_pop(L, 1);
            const ClassInfo* actual = classAt(L, 1);
            if (actual) object = actual->upcast(box->object, cls.typeId);
        }
        if (object) {
            if (!box->alive()) throw std::runtime_error(fullName + ": the object is destroyed");
            return object;
        }
    }
    throw std::runtime_error(fullName + ": call with ':' (self expected, got " + typeNameAt(L, 1) + ")");
}

void setArgumentError(const std::string& fullName, const LuaTypeError& error, int selfOffset) {
    t_pendingError = fmt::format("{}: argument {}: {} expected, got {}", fullName, error.index() - selfOffset,
                                 error.expected(), error.got());
}

void setArityError(const std::string& fullName, int minArgs, int maxArgs, int given) {
    if (minArgs == maxArgs)
        t_pendingError = fmt::format("{}: takes {} argument{}, got {}", fullName, minArgs, minArgs == 1 ? "" : "s", given);
    else
        t_pendingError = fmt::format("{}: takes {} to {} arguments, got {}", fullName, minArgs, maxArgs, given);
}

namespace {
// The overload that `given` script arguments call: the one declaring exactly that many
// parameters, else the only one that takes them by leaving trailing parameters out (null when
// none does); std::logic_error when two could.
const Overload* chooseOverload(const MemberEntry& entry, const std::vector<Overload>& overloads, int given) {
    const Overload* chosen = nullptr;
    for (const Overload& o : overloads) {
        if (o.maxArgs == given) return &o;
        if (o.minArgs <= given && given <= o.maxArgs) {
            if (chosen)
                throw std::logic_error(fmt::format("{}: overloads of {} and {} parameters both take {} arguments",
                                                   entry.fullName, chosen->maxArgs, o.maxArgs, given));
            chosen = &o;
        }
    }
    return chosen;
}
}  // namespace

void addFunction(ClassInfo& cls, std::string_view name, lua_CFunction thunk, BindingBase* binding, bool instance,
                 int minArgs, int maxArgs) {
    auto [it, inserted] = cls.members.try_emplace(std::string(name));
    MemberEntry& entry = it->second;
    if (inserted) {
        entry.fullName = cls.name + "." + std::string(name);
        entry.instance = instance;
        entry.owner = &cls;
    } else {
        if (maxArgs < 0 || entry.overloads.front().maxArgs < 0)
            throw std::logic_error(entry.fullName + ": a raw function cannot be overloaded");
        if (entry.instance != instance) throw std::logic_error(entry.fullName + ": mixes static and instance overloads");
        for (const Overload& o : entry.overloads)
            if (o.maxArgs == maxArgs)
                throw std::logic_error(fmt::format("{}: two overloads take {} arguments", entry.fullName, maxArgs));
    }
    std::vector<Overload> overloads = entry.overloads;
    overloads.push_back({minArgs, maxArgs, thunk, binding, kNoRef});
    int mostArgs = 0;
    for (const Overload& o : overloads) mostArgs = std::max(mostArgs, o.maxArgs);
    for (int n = 0; n <= mostArgs && overloads.size() > 1; ++n) chooseOverload(entry, overloads, n);  // throws first
    entry.overloads = std::move(overloads);
    if (cls.installed) installFunction(cls, entry);
    else if (inserted) cls.pending.push_back({PendingMember::Kind::Function, std::string(name)});
}

namespace {
void pushOverload(lua_State* L, const Overload& overload) {
    if (overload.binding) {
        lua_pushlightuserdata(L, overload.binding);
        lua_pushcclosure(L, overload.thunk, 1);
    } else {
        lua_pushcfunction(L, overload.thunk);
    }
}
}  // namespace

void installFunction(ClassInfo& cls, MemberEntry& entry) {
    lua_State* L = cls.state->raw();
    StackBalance balance(L);
    const std::string_view name = std::string_view(entry.fullName).substr(cls.name.size() + 1);
    // Stack: class table
    pushRef(L, cls.classTableRef);
    if (entry.overloads.size() == 1) {
        lua_pushlstring(L, name.data(), name.size());
        pushOverload(L, entry.overloads.front());
        lua_rawset(L, -3);
        lua_pop(L, 1);
        return;
    }
    int mostArgs = 0;
    for (Overload& o : entry.overloads) {
        mostArgs = std::max(mostArgs, o.maxArgs);
        if (o.functionRef != kNoRef) continue;
        pushOverload(L, o);
        o.functionRef = newRef(L);
    }
    if (entry.dispatcherTable == kNoRef) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        entry.dispatcherTable = newRef(L);
        lua_pushlightuserdata(L, &entry);
        lua_pushcclosure(L, overloadDispatch, 2);
        lua_pushlstring(L, name.data(), name.size());
        lua_insert(L, -2);
        lua_rawset(L, -3);
    }
    // Stack: class table, arity table
    pushRef(L, entry.dispatcherTable);
    for (int n = 0; n <= mostArgs; ++n) {
        const Overload* o = chooseOverload(entry, entry.overloads, n);
        if (o) pushRef(L, o->functionRef);
        else lua_pushnil(L);
        lua_rawseti(L, -2, n);
    }
    lua_pop(L, 2);
}

namespace {
void setField(lua_State* L, int tableRef, std::string_view name, lua_CFunction f, PropertyBinding& property) {
    pushRef(L, tableRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushlightuserdata(L, &property);
    lua_pushcclosure(L, f, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
}  // namespace

void installProperty(ClassInfo& cls, std::string_view name, PropertyBinding& property) {
    lua_State* L = cls.state->raw();
    StackBalance balance(L);
    const bool isStatic = property.isStatic;
    setField(L, isStatic ? cls.staticGettersRef : cls.gettersRef, name, propertyGetter, property);
    setField(L, isStatic ? cls.staticSettersRef : cls.settersRef, name, property.set ? propertySetter : readOnlySetter,
             property);
}

void addProperty(ClassInfo& cls, std::string_view name, PropertyBinding& property, bool isStatic) {
    property.isStatic = isStatic;
    if (cls.installed) installProperty(cls, name, property);
    else cls.pending.push_back({PendingMember::Kind::Property, std::string(name), &property});
}

void addConstant(ClassInfo& cls, std::string_view name) {
    lua_State* L = cls.state->raw();
    // Stack: value, class table
    pushRef(L, cls.classTableRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void inherit(ClassInfo& cls, ClassInfo& base, const std::type_info& baseType, Caster caster) {
    if (!base.type) base.type = &baseType;
    for (const BaseLink& link : cls.bases)
        if (link.base == &base) return;  // named again: nothing to do
    cls.bases.push_back({&base, caster});
    base.derived.push_back(&cls);
    cls.state->classes().nearestByType.clear();
    lua_State* L = cls.state->raw();
    StackBalance balance(L);
    // Stack: record, its bases
    pushRef(L, cls.recordRef);
    lua_getfield(L, -1, "bases");
    pushRef(L, base.recordRef);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 2);
    if (cls.installed) installMembers(base);  // lookups through cls now search base's tables
    if (base.isComponent) markComponent(cls);
}

void markComponent(ClassInfo& cls) {
    if (cls.isComponent) return;
    cls.isComponent = true;
    if (cls.metatableRef != kNoRef) {
        lua_State* L = cls.state->raw();
        pushRef(L, cls.metatableRef);
        pushRef(L, cls.state->classes().eqRef);
        lua_setfield(L, -2, "__eq");
        lua_pop(L, 1);
    }
    for (ClassInfo* derived : cls.derived) markComponent(*derived);
}

namespace {
int raiseFastError(lua_State* L) { return raisePending(L); }

// Whether argument 1 is an instance of the class of upvalue 1 (or of a class derived from it).
int admitsInstance(lua_State* L) {
    const ClassInfo* cls = infoFromUpvalue(L, 1);
    lua_pushboolean(L, instanceAt(L, 1, cls->typeId, nullptr) != nullptr);
    return 1;
}

// Stack: (nothing) → the ordinary function under `name` in the table `tableRef`
void pushEntry(lua_State* L, int tableRef, std::string_view name) {
    pushRef(L, tableRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void setEntry(lua_State* L, int tableRef, std::string_view name) {
    pushRef(L, tableRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// Stack: shape, call, binding, slow, last → the fast function of fastpath.lua's maker `maker`
void makeFast(lua_State* L, ClassRegistry& registry, const char* maker) {
    lua_pushcfunction(L, raiseFastError);
    lua_insert(L, -2);
    callSupport(L, registry.fastPathModuleRef, "bridge.fastpath", maker, 6);
}

// Uses of a fast property that go the ordinary way before its fast function is made: a property
// read once or twice (at start, say) never pays for making it, and one read in a loop has it well
// before the JIT compiles the loop (after 56 rounds).
constexpr int kUsesBeforeFastPath = 32;

// A fast property's stand-in until it has been used kUsesBeforeFastPath times, in the getter or
// setter table: then makes the fast function, puts it in its own place and hands the call over.
// Making every fast function at start costs more than the rest of the registration together, and
// most are never used by a given run.
// Upvalues: table, name, maker, then shape, call, binding, slow, last as makeFast takes them, and
// the count of uses so far.
int fastOnFirstUse(lua_State* L) {
    const int nargs = lua_gettop(L);
    const int uses = static_cast<int>(lua_tointeger(L, lua_upvalueindex(9)));
    if (uses < kUsesBeforeFastPath) {
        lua_pushinteger(L, uses + 1);
        lua_replace(L, lua_upvalueindex(9));
        // Stack: ordinary function, arguments... → its results
        lua_pushvalue(L, lua_upvalueindex(7));
        lua_insert(L, 1);
        lua_call(L, nargs, LUA_MULTRET);
        return lua_gettop(L);
    }
    ClassRegistry& registry = LuaState::from(L)->classes();
    try {
        // Stack: arguments..., fast function
        for (int i = 4; i <= 8; ++i) lua_pushvalue(L, lua_upvalueindex(i));
        makeFast(L, registry, lua_tostring(L, lua_upvalueindex(3)));
    } catch (const std::exception& e) {
        t_pendingError = std::string("bridge fast path: ") + e.what();
        return raisePending(L);
    }
    // Stack: arguments..., fast function (in the table in place of this stand-in, which only the
    // table holds)
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, -2);
    lua_rawset(L, lua_upvalueindex(1));
    // Stack: fast function, arguments... → its results
    lua_insert(L, 1);
    lua_call(L, nargs, LUA_MULTRET);
    return lua_gettop(L);
}

// The fast path of fastpath.lua's maker `maker` for the ordinary function under `name` in
// `tableRef`, put there in its place: at once, or as a stand-in making it on first use. `last` is
// on top of the stack (popped).
void installFast(ClassInfo& cls, int tableRef, std::string_view name, const char* maker, const char* shape,
                 FastCall call, void* binding, bool onFirstUse) {
    lua_State* L = cls.state->raw();
    pushEntry(L, tableRef, name);
    bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (missing) {
        lua_pop(L, 1);
        throw std::logic_error(cls.name + "." + std::string(name) + ": no member to give a fast path");
    }
    // Stack: last → [table, name, maker,] shape, call, binding, slow, last
    const int last = lua_gettop(L);
    if (onFirstUse) {
        pushRef(L, tableRef);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushstring(L, maker);
    }
    lua_pushstring(L, shape);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(call));
    lua_pushlightuserdata(L, binding);
    pushEntry(L, tableRef, name);
    lua_pushvalue(L, last);
    lua_remove(L, last);
    // Stack: the fast function or its stand-in
    if (onFirstUse) {
        lua_pushinteger(L, 0);  // uses so far
        lua_pushcclosure(L, fastOnFirstUse, 9);
    } else {
        makeFast(L, cls.state->classes(), maker);
    }
    setEntry(L, tableRef, name);
}
}  // namespace

namespace {
void installFastProperty(ClassInfo& cls, std::string_view name, PropertyBinding& property, const char* shape,
                         FastCall get, FastCall set) {
    lua_State* L = cls.state->raw();
    StackBalance balance(L);
    // Property tables are the binder's own: a stand-in there is never seen by scripts.
    lua_pushboolean(L, property.isStatic);
    installFast(cls, property.isStatic ? cls.staticGettersRef : cls.gettersRef, name, "getter", shape, get, &property,
                true);
    if (set) {
        lua_pushboolean(L, property.isStatic);
        installFast(cls, property.isStatic ? cls.staticSettersRef : cls.settersRef, name, "setter", shape, set,
                    &property, true);
    }
}

void installFastShortcut(ClassInfo& cls, std::string_view name, BindingBase& binding, const char* shape,
                         FastCall call) {
    lua_State* L = cls.state->raw();
    StackBalance balance(L);
    lua_pushlightuserdata(L, &cls);
    lua_pushcclosure(L, admitsInstance, 1);
    // Made at once: the class table is what scripts see, and a method keeps its identity.
    installFast(cls, cls.classTableRef, name, "shortcut", shape, call, &binding, false);
}
}  // namespace

void addFastProperty(ClassInfo& cls, std::string_view name, PropertyBinding& property, const char* shape, FastCall get,
                     FastCall set) {
    if (cls.installed) installFastProperty(cls, name, property, shape, get, set);
    else cls.pending.push_back({PendingMember::Kind::FastProperty, std::string(name), &property, shape, get, set});
}

void addFastShortcut(ClassInfo& cls, std::string_view name, BindingBase& binding, const char* shape, FastCall call) {
    if (!cls.members.count(std::string(name)))
        throw std::logic_error(cls.name + "." + std::string(name) + ": no member to give a fast path");
    if (cls.installed) installFastShortcut(cls, name, binding, shape, call);
    else cls.pending.push_back({PendingMember::Kind::FastShortcut, std::string(name), &binding, shape, call});
}

void installMembers(ClassInfo& cls) {
    if (cls.installed) return;
    // Every step that binds members of the class runs first (a class only named as a base, not
    // bound yet, may be bound by any of them).
    if (!cls.bound()) {
        if (PendingBindings* pending = cls.state->classes().pending)
            runWaitingUntil(*pending, cls.type, [&] { return cls.bound(); });
    }
    if (cls.bound()) ensureComplete(cls);
    if (cls.installed) return;  // a step used the class meanwhile
    cls.installed = true;
    lua_State* L = cls.state->raw();
    {
        StackBalance balance(L);
        // Stack: record
        pushRef(L, cls.recordRef);
        const int record = lua_gettop(L);
        cls.gettersRef = newTableField(L, record, "getters");
        cls.settersRef = newTableField(L, record, "setters");
        cls.staticGettersRef = newTableField(L, record, "staticGetters");
        cls.staticSettersRef = newTableField(L, record, "staticSetters");
        lua_pop(L, 1);
    }
    // A class's lookups search its bases' tables: those are filled first.
    for (const BaseLink& link : cls.bases) installMembers(*link.base);
    std::vector<PendingMember> pending = std::move(cls.pending);
    cls.pending.clear();
    for (const PendingMember& m : pending) {
        switch (m.kind) {
            case PendingMember::Kind::Function: installFunction(cls, cls.members.at(m.name)); break;
            case PendingMember::Kind::Property:
                installProperty(cls, m.name, *static_cast<PropertyBinding*>(m.binding));
                break;
            case PendingMember::Kind::FastProperty:
                installFastProperty(cls, m.name, *static_cast<PropertyBinding*>(m.binding), m.shape, m.call, m.setCall);
                break;
            case PendingMember::Kind::FastShortcut: installFastShortcut(cls, m.name, *m.binding, m.shape, m.call); break;
        }
    }
    pushRef(L, cls.recordRef);
    lua_pushnil(L);
    lua_setfield(L, -2, "pending");
    lua_pop(L, 1);
}

int fastError(const std::string& fullName, const ClassInfo& owner, const std::exception& e) noexcept {
    try {
        t_pendingError = memberError(fullName, owner.name, e);
    } catch (...) {
        t_pendingError.clear();  // out of memory: an empty message beats a crash
    }
    return -1;
}

const char* memberKindName(MemberKind kind) {
    switch (kind) {
        case MemberKind::Function: return "function";
        case MemberKind::StaticFunction: return "static function";
        case MemberKind::Constructor: return "constructor";
        case MemberKind::RawFunction: return "raw function";
        case MemberKind::Property: return "property";
        case MemberKind::StaticProperty: return "static property";
        case MemberKind::Constant: return "constant";
    }
    return "member";
}

MemberInfo& ClassInfo::describe(std::string_view memberName, MemberKind kind) {
    for (MemberInfo& info : reference)
        if (info.name == memberName) return info;
    MemberInfo& info = reference.emplace_back();
    info.name = std::string(memberName);
    info.kind = kind;
    return info;
}

void describeFunction(ClassInfo& cls, std::string_view name, MemberKind kind, size_t count, ScriptTypesOf types,
                      std::initializer_list<std::string_view> names, ScriptType (*result)()) {
    if (names.size() != 0 && names.size() != count)
        throw std::logic_error(
            fmt::format("{}.{}: {} parameter names for {} parameters", cls.name, name, names.size(), count));
    if (!ClassRegistry::recordReference) return;
    std::vector<ParameterInfo> parameters;
    parameters.reserve(count);
    auto nameIt = names.begin();
    if (types) {
        for (ScriptType& type : types()) {
            parameters.push_back({nameIt != names.end() ? std::string(*nameIt++) : std::string(), std::move(type)});
        }
    }
    // The function's first overload (addFunction has just run) is a new entry: no need to look
    // through the reference, which would make binding a class quadratic in its members.
    const auto entry = cls.members.find(std::string(name));
    const bool firstOverload = entry != cls.members.end() && entry->second.overloads.size() == 1;
    MemberInfo& info = firstOverload ? cls.reference.emplace_back() : cls.describe(name, kind);
    if (firstOverload) {
        info.name = std::string(name);
        info.kind = kind;
    }
    info.overloads.push_back(std::move(parameters));
    info.results.push_back(result ? result() : ScriptType{});
}

void describeValue(ClassInfo& cls, std::string_view name, MemberKind kind, ScriptType (*type)(), bool readOnly) {
    if (!ClassRegistry::recordReference) return;
    MemberInfo& info = cls.describe(name, kind);
    info.type = type();
    info.readOnly = readOnly;
}

std::string memberError(const std::string& fullName, std::string_view className, const std::exception& error) {
    std::string_view message(error.what());
    if (dynamic_cast<const ExactTextError*>(&error)) return std::string(message);
    if (message.starts_with(className)) {
        // The class name as a whole word: "ByteBuffer WriteLength, ..." but not "ByteBuffers ...".
        char next = message.size() > className.size() ? message[className.size()] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(next)) && next != '_') return std::string(message);
    }
    return fullName + ": " + std::string(message);
}

std::vector<const ClassInfo*> boundClasses(const ClassRegistry& registry) {
    std::vector<const ClassInfo*> out;
    for (const auto& cls : registry.classes)
        if (cls->bound()) out.push_back(cls.get());
    std::sort(out.begin(), out.end(),
              [](const ClassInfo* a, const ClassInfo* b) { return a->qualifiedName < b->qualifiedName; });
    return out;
}

std::string scriptTypeText(const ClassRegistry& registry, const ScriptType& type) {
    std::string text = type.label;
    if (type.classId >= 0) {
        const ClassInfo* cls = registry.find(type.classId);
        text = cls ? cls->qualifiedName : "object";
    } else if (type.callback) {
        const auto list = [&](const std::vector<ScriptType>& types) {
            std::string out;
            for (const ScriptType& t : types) out += (out.empty() ? "" : ", ") + scriptTypeText(registry, t);
            return out;
        };
        text = "fun(" + list(type.callback->parameters) + ")";
        if (!type.callback->results.empty()) text += ": " + list(type.callback->results);
        // An optional callback is written (fun(...))? so that the mark is not read as the result's.
        if (type.optional && !type.array) return "(" + text + ")?";
    }
    if (type.array) text += "[]";
    if (type.optional) text += "?";
    return text;
}

}  // namespace engine::detail

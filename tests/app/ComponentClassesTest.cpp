// Every component class bound for scripts reaches them as itself, however it is handed over.
#include "app/ShellFixture.h"
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaStack.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

#include <lua.hpp>

#include <set>
#include <typeindex>

namespace quillmoor {
namespace {

class ComponentClasses : public testing::ShellFixture {
protected:
    // The script class of what `code` leaves in the global __result.
    std::string classOfResult(const std::string& code) {
        lua().doString("__result = nil " + code);
        lua_State* L = lua().raw();
        lua_getglobal(L, "__result");
        std::string name = engine::detail::typeNameAt(L, -1);
        lua_pop(L, 1);
        return name;
    }
    std::string classOfPushed(engine::Component* component) {
        lua_State* L = lua().raw();
        engine::LuaValue<engine::Component*>::push(L, component);
        std::string name = engine::detail::typeNameAt(L, -1);
        lua_pop(L, 1);
        return name;
    }
    engine::GameObject* probe(const std::string& name) {
        auto* go = engine::GameObject::create<engine::RectTransform>(engine_->scene(), name);
        lua().globals().set(name, go);
        return go;
    }
};

TEST_F(ComponentClasses, EveryBoundComponentClassComesBackAsItself) {
    mainScript("luaMain = {}");
    start();
    ASSERT_TRUE(main_->isInitFramework);
    auto& types = engine::ComponentRegistry::instance();
    const auto& classes = lua().classes();

    std::set<const engine::detail::ClassInfo*> reached;
    for (const std::string& name : types.typeNames()) {
        const engine::ComponentType* type = types.find(name);
        SCOPED_TRACE(name);
        // A transform comes with its object; any other component is added to one.
        engine::GameObject* holder = nullptr;
        engine::Component* component = nullptr;
        if (type->isTransform()) {
            auto transform = std::dynamic_pointer_cast<engine::Transform>(type->create());
            holder = engine::GameObject::createWithTransform(engine_->scene(), "holder", transform);
            lua().globals().set("holder", holder);
            component = transform.get();
        } else {
            holder = probe("holder");
            component = holder->attach(type->create());
        }
        ASSERT_NE(component, nullptr);
        const engine::detail::ClassInfo* bound = classes.findRuntime(typeid(*component));
        if (bound == nullptr) {  // no class of its own: it reaches scripts as a base
            engine_->scene().destroyImmediate(holder);
            continue;
        }
        reached.insert(bound);
        EXPECT_EQ(bound->name, name);
        EXPECT_EQ(classOfPushed(component), bound->qualifiedName);
        EXPECT_EQ(classOfResult("__result = holder:getComponent('" + name + "')"), bound->qualifiedName);
        // Its object's members are reachable, and it compares with itself.
        EXPECT_EQ(classOfResult("local c = holder:getComponent('" + name + "') "
                                "assert(c == holder:getComponent('" + name + "')) __result = c.gameObject"),
                  "Engine.GameObject");
        if (!type->isTransform()) {
            engine::GameObject* fresh = probe("fresh");
            EXPECT_EQ(classOfResult("__result = fresh:addComponent('" + name + "')"), bound->qualifiedName);
            engine_->scene().destroyImmediate(fresh);
        }
        engine_->scene().destroyImmediate(holder);
    }

    // A class bound as a component that no component type reaches (and that is no base of one)
    // could never be added by scripts.
    engine::GameObject* object = probe("object");
    for (const auto& cls : classes.classes) {
        if (!cls->isComponent || cls->fromObject(object) != nullptr) continue;  // the scene object's classes
        bool isBase = false;
        for (const auto* derived : reached) isBase = isBase || (derived != cls.get() && derived->derivesFrom(cls->typeId));
        EXPECT_TRUE(isBase || reached.contains(cls.get())) << cls->qualifiedName << " has no component type";
    }
}

}  // namespace
}  // namespace quillmoor

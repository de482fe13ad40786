#pragma once
// A running engine and a Lua state with the engine's, the UI toolkit's, the renderer's and the
// animation types bound as the shell binds them (each family on its first use), for the
// renderer's script tests.
#include "engine/anim/bindings/AnimBindings.h"
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/render/bindings/RenderBindings.h"
#include "engine/scene/Engine.h"
#include "engine/ui/bindings/UiBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rendertest {

class RenderLuaTest : public ::testing::Test {
protected:
    RenderLuaTest() {
        engine::BindingRegistry registry;
        engine::addEngineBindings(registry);
        engine::addUiBindings(registry);
        engine::addRenderBindings(registry);
        engine::addAnimBindings(registry);
        registry.registerAll(lua_);
        lua_.start();
    }
    void run(const std::string& code) { lua_.doString(code, "=test"); }
    template <class T>
    T eval(const std::string& expression) {
        return testsupport::eval<T>(lua_, expression);
    }
    std::string errorOf(const std::string& code) { return testsupport::errorOf(lua_, code); }

    // Each chunk raises an error containing its text.
    struct ErrorCase {
        const char* code;
        const char* error;
    };
    void expectErrors(const std::vector<ErrorCase>& cases) {
        for (const ErrorCase& c : cases) {
            const std::string message = errorOf(c.code);
            EXPECT_NE(message.find(c.error), std::string::npos) << c.code << "\n  raised: " << message;
        }
    }

    engine::LogCapture log_;
    engine::Engine engine_;
    engine::LuaState lua_;
};

}  // namespace rendertest

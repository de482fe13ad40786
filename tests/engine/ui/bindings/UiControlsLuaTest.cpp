// The input field's editing members and validation callback, the canvas update phases and the
// rect transform's driven-properties callback, as scripts use them.
#include "engine/base/Log.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/LuaState.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "engine/ui/bindings/UiBindings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins a UI screen with a Lua state that has the engine and UI bindings, so a test can change
// objects from a script and check them from C++, or the reverse. Members are destroyed in reverse
// order, so the Lua state goes first, while the screen's objects still exist.
class UiControlsLua : public ::testing::Test {
protected:
    UiControlsLua() {
        // Both binding sets are added before registerAll hands them to the state, and start comes
        // last. The registry itself is gone once the constructor returns.
        engine::BindingRegistry registry;
        engine::addEngineBindings(registry);
        engine::addUiBindings(registry);
        registry.registerAll(lua_);
        lua_.start();
    }
    // The leading "=" makes Lua show the chunk name as plain "test" in its messages.
    void run(const std::string& code) { lua_.doString(code, "=test"); }
    template <class T>
    T eval(const std::string& expression) {
        return testsupport::eval<T>(lua_, expression);
    }
    std::string errorOf(const std::string& code) { return testsupport::errorOf(lua_, code); }

    uitest::Screen s_;
    engine::LuaState lua_;
};

TEST_F(UiControlsLua, AScriptValidatesTypedCharactersAndMovesTheCaret) {
    engine::GameObject* go = s_.add("Field", {0, 0}, {200, 40});
    auto* field = go->addComponent<engine::InputField>();
    field->textComponent = s_.add("Label", {0, 0}, {200, 40}, go)->addComponent<engine::Text>();
    run(R"(
        field = Engine.GameObject.find("Field"):getComponent("InputField")
        seen = {}
        -- Digits refused, letters upper-cased; the arguments as the field gives them.
        field.onValidateInput = function(text, at, c)
            seen[#seen + 1] = text .. "@" .. at
            if c >= 48 and c <= 57 then return 0 end
            if c >= 97 and c <= 122 then return c - 32 end
            return c
        end
        field.lineType = 2
        field:select()
    )");
    s_.frame();
    s_.ui.input().typed("a1b");
    s_.frame();
    EXPECT_EQ(field->text(), "AB");
    // The callback runs once per typed character and sees the text accepted so far. "a" arrives at
    // 0 in an empty text and becomes "A"; "1" arrives at 1 and is dropped, so "b" also finds "A"
    // and position 1.
    EXPECT_EQ(eval<std::string>("table.concat(seen, ' ')"), "@0 A@1 A@1");
    run("field.caretPosition = 1 field.selectionAnchorPosition = 0");
    // The selection runs from 0 to 1, so this joins "A", caret 1 and focus 1.
    EXPECT_EQ(eval<std::string>("field.selectedText .. field.caretPosition .. field.selectionFocusPosition"), "A11");
    run("field:selectAll()");
    EXPECT_EQ(eval<std::string>("field.selectedText"), "AB");
    EXPECT_TRUE(eval<bool>("field.multiLine and field.textComponent.gameObject.name == 'Label'"));

    // A negative answer is no character: refused, with the error.
    engine::LogCapture capture;
    run("field.onValidateInput = function() return -5 end");
    s_.ui.input().typed("z");
    s_.frame();
    EXPECT_EQ(field->text(), "AB");
    EXPECT_TRUE(capture.containsSubstring("the validation callback gave"));
    run("field.onValidateInput = nil");
    s_.ui.input().typed("z");
    s_.frame();
    // The text was still fully selected by selectAll, so an accepted character replaces "AB". The
    // refused one before it left both the text and the selection alone.
    EXPECT_EQ(field->text(), "z");
}

TEST_F(UiControlsLua, ScriptsRunInTheCanvasUpdatePhasesAndReapplyDrivenProperties) {
    s_.add("Box", {0, 0}, {10, 10});
    run(R"(
        order = {}
        local rt = Engine.GameObject.find("Box"):getComponent("RectTransform")
        local R = Engine.UI.CanvasUpdateRegistry
        local function note(phase) order[#order + 1] = tostring(phase) end
        queued = R.registerForGraphicRebuild(rt, note)
        again = R.registerForGraphicRebuild(rt, note)
        R.registerForLayoutRebuild(rt, function(phase)
            note(phase)
            if phase == Engine.UI.CanvasUpdate.Layout then inLayout = R.isRebuildingLayout() end
        end)
        listener = Engine.UI.RectTransform.addReapplyDrivenPropertiesListener(function(driven)
            order[#order + 1] = driven.gameObject.name
            driven.sizeDelta = {x = 30, y = 20}
        end)
        rt:reapplyDrivenProperties()
    )");
    s_.frame();
    // The listener runs inside reapplyDrivenProperties, before the frame, so "Box" comes first.
    // The frame then runs the layout callback for phases 0 to 2 and the graphic one for 3 and 4,
    // although the graphic one was registered first. Registering the same object again returned
    // false and added no second round of calls.
    EXPECT_EQ(eval<std::string>("table.concat(order, ' ')"), "Box 0 1 2 3 4");
    EXPECT_TRUE(eval<bool>("queued and not again and inLayout and Engine.UI.CanvasUpdate.MaxUpdateValue == 5"));
    // The listener's Lua table reached the C++ object as a vector, replacing the width of 10.
    EXPECT_FLOAT_EQ(uitest::Screen::rect(s_.engine.scene().find("Box"))->sizeDelta().x, 30);

    // The callbacks look up the global order on each call, so they would write to this new table
    // if they still ran.
    run("order = {} Engine.UI.RectTransform.removeReapplyDrivenPropertiesListener(listener) "
        "Engine.GameObject.find('Box'):getComponent('RectTransform'):reapplyDrivenProperties()");
    s_.frame();
    // Zero shows two things: the removed listener stays silent, and a rebuild registration lasts
    // for one frame only, as no phase is noted again.
    EXPECT_EQ(eval<std::string>("#order"), "0");
    // A nil callback is refused when registering, with an error raised to the script, rather than
    // later during the frame.
    EXPECT_NE(errorOf("Engine.UI.CanvasUpdateRegistry.registerForLayoutRebuild("
                      "Engine.GameObject.find('Box').transform, nil)")
                  .find("a function is required"),
              std::string::npos);
}

}  // namespace

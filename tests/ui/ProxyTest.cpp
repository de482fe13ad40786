// The named-callback table: declaring names, both kinds of handler, calls by name from scripts and
// from the shell, and the errors of each.
#include "UiScriptFixture.h"
#include "engine/lua/LuaError.h"
#include "ui/Proxy.h"

#include <gtest/gtest.h>

#include <stdexcept>

using engine::GameObject;
using quillmoor::Proxy;

namespace {

// Handlers record what reaches them in `calls`: the handler's name, then the number of its
// arguments and each of them (a table or an object by its name).
constexpr const char* kProxyMain = R"(
calls = {}
function record(tag, ...)
  local parts = { tag, tostring(select('#', ...)) }
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == 'table' then v = v.name or 'table'
    elseif type(v) == 'userdata' and v.name then v = v.name end
    parts[#parts + 1] = tostring(v)
  end
  calls[#calls + 1] = table.concat(parts, ' ')
end
function recorder(tag) return function(...) record(tag, ...) end end
function joined() local s = table.concat(calls, ';') calls = {} return s end
owner = { name = 'owner' }
)";

class ProxyTest : public quillmoor::testing::UiScriptFixture {
protected:
    void SetUp() override {
        proxy_ = GameObject::create(engine_->scene(), "List")->addComponent<Proxy>();
        mainScript(kProxyMain);
        start();
        lua().globals().set("proxy", proxy_);
    }
    std::string calls() { return eval("return joined()"); }
    // The message of the error that `code` raises ("" when it raises none).
    std::string errorOf(const std::string& code) {
        return eval("local ok, e = pcall(function() " + code + " end) return ok and '' or tostring(e)");
    }

    Proxy* proxy_ = nullptr;
};

TEST_F(ProxyTest, AScriptHandlerGetsItsTableThenDataThenEachElementOfArgs) {
    lua().doString(R"(
proxy:initProxy({ 'onItem', 'onEmpty' })
proxy:setProxy(owner, 'onItem', recorder('item'))
proxy:invokeProxy('onItem', 'data', { 1, 'two', true })
proxy:invokeProxy('onItem', 'data')
proxy:invokeProxy('onItem')
proxy:setProxy(nil, 'onItem', recorder('tableless'))
proxy:invokeProxy('onItem', 5, { 6 })
proxy:invokeProxy('onEmpty', 'ignored', { 1 })
)");
    // Three elements of args give five arguments; the table is passed even when it is nil.
    EXPECT_EQ(calls(), "item 5 owner data 1 two true;item 2 owner data;item 2 owner nil;tableless 3 nil 5 6");
}

TEST_F(ProxyTest, TheTwoArgumentFormRunsAFunctionAsAnActionWithoutArguments) {
    lua().doString(R"(
proxy:setProxy('onTab', recorder('action'))
proxy:invokeProxy('onTab', 'data', { 1, 2 })
)");
    EXPECT_EQ(calls(), "action 0");
    EXPECT_TRUE(proxy_->hasProxy("onTab"));  // setProxy declares what it sets
}

TEST_F(ProxyTest, InitProxyKeepsTheHandlersOfNamesAlreadyThere) {
    lua().doString(R"(
proxy:setProxy(owner, 'a', recorder('a'))
proxy:initProxy({ 'a', 'b' })
proxy:invokeProxy('a')
proxy:invokeProxy('b')
proxy:setProxy(owner, 'a', recorder('replaced'))
proxy:invokeProxy('a')
)");
    EXPECT_EQ(calls(), "a 2 owner nil;replaced 2 owner nil");
}

TEST_F(ProxyTest, AnUndeclaredNameIsAnErrorNamingItThatEndsOnlyTheCaller) {
    lua().doString("proxy:initProxy({ 'declared' })");
    const std::string message = errorOf("proxy:invokeProxy('onMissing', 1, { 2 })");
    EXPECT_NE(message.find("Proxy.invokeProxy"), std::string::npos) << message;
    EXPECT_NE(message.find("'onMissing'"), std::string::npos) << message;
    // The proxy and the state carry on.
    lua().doString("proxy:setProxy(owner, 'declared', recorder('after')) proxy:invokeProxy('declared')");
    EXPECT_EQ(calls(), "after 2 owner nil");
    EXPECT_THROW(proxy_->invokeProxy("onMissing", 1), std::out_of_range);
}

TEST_F(ProxyTest, AScriptHandlersErrorReachesTheCallerWithItsTracebackAnActionsIsLogged) {
    lua().doString(R"(
proxy:setProxy(owner, 'bad', function() error('handler broke') end)
proxy:setProxy(owner, 'good', recorder('good'))
)");
    EXPECT_NE(errorOf("proxy:invokeProxy('bad')").find("handler broke"), std::string::npos);
    try {
        proxy_->invokeProxy("bad", 0);
        ADD_FAILURE() << "no error";
    } catch (const engine::LuaError& e) {
        EXPECT_NE(e.message().find("handler broke"), std::string::npos);
        EXPECT_NE(e.traceback().find("stack traceback"), std::string::npos) << e.traceback();
    }
    proxy_->invokeProxy("good", 0);
    EXPECT_EQ(calls(), "good 2 owner 0");

    // A function set as an action is a shell callback: its error is logged, not raised.
    lua().doString("proxy:setProxy('act', function() error('action broke') end)");
    EXPECT_EQ(errorOf("proxy:invokeProxy('act')"), "");
    EXPECT_TRUE(log_.containsSubstring("action broke"));
}

// The shell's side: actions of its own, and script handlers called with C++ values.
TEST_F(ProxyTest, TheShellSetsActionsAndInvokesWithItsOwnArguments) {
    int runs = 0;
    proxy_->setProxy("onRefresh", [&] { ++runs; });
    proxy_->invokeProxy("onRefresh", 1, 2, 3);
    EXPECT_EQ(runs, 1);

    lua().doString("proxy:setProxy(owner, 'onItem', recorder('item'))");
    proxy_->invokeProxy("onItem", proxy_->gameObject(), 7, std::string("seven"), 2.5);
    proxy_->invokeProxy("onItem", engine::LuaRef());
    EXPECT_EQ(calls(), "item 5 owner List 7 seven 2.5;item 2 owner nil");

    proxy_->initProxy({"declaredOnly"});
    proxy_->invokeProxy("declaredOnly", 0);  // nothing to run
}

// A handler may replace or re-declare its own entry while it runs; the call in progress keeps
// the handler it started with.
TEST_F(ProxyTest, AHandlerMayReplaceItsOwnEntryWhileItRuns) {
    int first = 0, second = 0;
    proxy_->setProxy("onTap", [&] {
        ++first;
        proxy_->setProxy("onTap", [&] { ++second; });
        proxy_->initProxy({"onTap"});
    });
    proxy_->invokeProxy("onTap", 0);
    proxy_->invokeProxy("onTap", 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    lua().doString(R"(
proxy:setProxy(owner, 'onScript', function(self) record('old') proxy:setProxy(owner, 'onScript', recorder('new')) end)
proxy:invokeProxy('onScript')
proxy:invokeProxy('onScript')
)");
    EXPECT_EQ(calls(), "old 0;new 2 owner nil");
}

TEST_F(ProxyTest, ScriptsSeeAProxyAsAnEventSenderToo) {
    GameObject* go = box("Tabs");
    go->addComponent<Proxy>();
    EXPECT_EQ(eval(R"(
local go = Engine.GameObject.find('Tabs')
local p, s = go:getComponent('Proxy'), go:getComponent('EventSender')
s.luaTab = { name = 't', onPointerDown = function(self, o) record('down', self, o.name) end }
p:initProxy({ 'x' })
return tostring(p == s) .. ' ' .. tostring(p.luaTab.name)
)"),
              "true t");
    frames();
    press({400, 300});
    EXPECT_EQ(calls(), "down 2 t Tabs");
}

}  // namespace

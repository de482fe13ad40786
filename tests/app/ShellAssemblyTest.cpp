// The shell put together: the order of the script bindings, every component class reaching
// scripts as itself, and the subsystems' way to the scripts.
#include "app/ShellAssembly.h"
#include "app/ShellFixture.h"
#include "engine/lua/ApiReference.h"
#include "engine/lua/BindingRegistry.h"
#include "engine/lua/ClassInfo.h"
#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaTestSupport.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/CUIBase.h"
#include "ui/UiScreen.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace quillmoor {
namespace {

// The folders of the shell form a stack: each includes only the folders below it, the engine
// none of them.
TEST(ShellStack, EachFolderIncludesOnlyTheFoldersBelowIt) {
    const std::map<std::string, std::set<std::string>> below = {
        {"engine", {}},
        {"core", {"engine"}},
        {"scripthost", {"engine", "core"}},
        {"net", {"engine", "core"}},
        {"platform", {"engine", "core"}},
        {"ui", {"engine", "core"}},
        {"tween", {"engine", "core"}},
        // battle stands on the application's base library (its storage paths), which sits in
        // app below the assembly that includes battle.
        {"battle", {"engine", "core", "app"}},
        {"app", {"engine", "core", "scripthost", "net", "platform", "ui", "tween", "battle"}},
        {"hotupdate", {"engine", "core", "app", "scripthost", "net", "platform", "ui", "tween", "battle"}},
        {"host", {"engine", "core", "hotupdate", "app", "scripthost", "net", "platform", "ui", "tween", "battle"}},
    };
    const std::filesystem::path src = std::filesystem::path(QM_SOURCE_DIR) / "src";
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z]+)/)re");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::filesystem::path relative = entry.path().lexically_relative(src);
        if (!entry.is_regular_file() || relative.parent_path().empty()) continue;
        const std::string folder = relative.begin()->string();
        ASSERT_TRUE(below.contains(folder)) << "a folder the stack does not place: " << folder;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, match, include)) continue;
            const std::string used = match[1];
            if (used == folder || !below.contains(used)) continue;  // its own, or nothing of ours
            EXPECT_TRUE(below.at(folder).contains(used)) << entry.path().string() << ": " << line;
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(ShellBindings, TheWidgetClassesTakeTheirPlacesAmongTheShellsClasses) {
    auto names = shellBindings().names();
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("UIRichText"), at("ClickEffect"));
    EXPECT_LT(at("ClickEffect"), at("CGameUtil"));
    EXPECT_LT(at("Colors"), at("CUIBase"));
    EXPECT_LT(at("CUIBase"), at("ByteBuffer"));
    EXPECT_LT(at("CNetworkManager"), at("DoTweenHelper"));
    EXPECT_LT(at("DoTweenHelper"), at("EventSender"));
    EXPECT_LT(at("EventSender"), at("CMonsterUnit"));
    EXPECT_LT(at("CMonsterUnit"), at("CUnitComponent"));
    EXPECT_LT(at("CUnitComponent"), at("CMonsterConfigData"));
    EXPECT_LT(at("CMonsterConfigData"), at("CDelayCallBack"));
    EXPECT_LT(at("CDelayCallBack"), at("CTrapJuChi"));
    EXPECT_LT(at("CTrapJuChi"), at("CTrapPenHuoTa"));
    EXPECT_LT(at("CTrapPenHuoTa"), at("CTrapJiGuangTa"));
    EXPECT_LT(at("CTrapJiGuangTa"), at("CTrapMoFaTa"));
    EXPECT_LT(at("CTrapMoFaTa"), at("CAfterimage"));
    EXPECT_LT(at("CAfterimage"), at("CBulletRotate"));
    EXPECT_LT(at("CBulletRotate"), at("CSDKMangaer"));
    EXPECT_LT(at("CSDKMangaer"), at("BridgeToLua"));
    EXPECT_LT(at("BridgeToLua"), at("CUMengSDK"));
    EXPECT_LT(at("CAppsFlyerSDK"), at("Proxy"));
    EXPECT_LT(at("Proxy"), at("Engine.UI graphics"));
    EXPECT_LT(at("Engine.UI controls"), static_cast<long>(names.size()));
}

// The tweening library follows the shell's own classes and comes before the engine's types; its
// members on those types follow them.
TEST(ShellBindings, TheTweenModuleComesBetweenTheShellsClassesAndTheEnginesTypes) {
    auto names = shellBindings().names();
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Proxy"), at("Tween"));
    EXPECT_LT(at("Tween"), at("Engine.Time"));
    EXPECT_LT(at("Engine.UI controls"), at("Tween shortcuts"));
    EXPECT_LT(at("Tween shortcuts"), static_cast<long>(names.size()));
}

// The steps that wait for their first use name every class they bind, and bind every class they
// name: a script reading one of those names, or the bridge needing one of those classes, finds
// it whole.
TEST(ShellBindings, EachStepOnFirstUseBindsWhatItNames) {
    const engine::BindingRegistry& registry = shellBindings();
    const std::vector<std::string> named = registry.classesOnFirstUse();
    ASSERT_FALSE(named.empty());
    auto boundNames = [](engine::LuaState& state) {
        std::set<std::string> out;
        for (const auto* cls : engine::detail::boundClasses(state.classes())) out.insert(cls->qualifiedName);
        return out;
    };
    for (const std::string& name : named) {
        engine::LuaState state;
        registry.registerAll(state);
        // A global class's table is there from the start; a name read on it binds the class.
        const bool global = name.find('.') == std::string::npos;
        EXPECT_FALSE(boundNames(state).contains(name)) << name;
        const std::string read = global ? name + ".unknownMember == nil" : "type(" + name + ") == 'table'";
        EXPECT_TRUE(testsupport::eval<bool>(state, "type(" + name + ") == 'table' and " + read)) << name;
        EXPECT_TRUE(boundNames(state).contains(name)) << name;
    }

    engine::LuaState state;
    registry.registerAll(state);
    const std::set<std::string> atOnce = boundNames(state);
    state.classes().pending->runUntil([] { return false; });
    const std::set<std::string> all = boundNames(state);
    for (const std::string& name : all) {
        if (atOnce.contains(name) || std::find(named.begin(), named.end(), name) != named.end()) continue;
        // A class nested in a named class (Dropdown.OptionData) comes with it.
        const std::string module = name.substr(0, name.rfind('.'));
        EXPECT_TRUE(all.contains(module) && std::find(named.begin(), named.end(), module) != named.end())
            << name << " is bound on first use by a step that does not name it";
    }
}

class ShellStart : public testing::ShellFixture {};

// A tween made through an engine type's member before scripts used the Tween module binds that
// module by its name, and none of the steps still waiting on the way to it.
TEST_F(ShellStart, ATweenFromAnEngineTypesMemberBindsOnlyTheTweenModule) {
    engine::tween::TweenManager tweens(*engine_);
    mainScript("luaMain = {} function luaMain:start() "
               "tweened = Engine.GameObject.New('x').transform:tweenPosition(Vector3.New(1, 2, 3), 1) ~= nil end");
    start();
    EXPECT_TRUE(testsupport::eval<bool>(lua(), "tweened"));
    std::set<std::string> bound;
    for (const auto* cls : engine::detail::boundClasses(lua().classes())) bound.insert(cls->qualifiedName);
    EXPECT_TRUE(bound.contains("Tween.Tweener"));
    EXPECT_FALSE(bound.contains("Engine.WebRequest"));
    EXPECT_FALSE(bound.contains("Collections.TextDictionary"));
}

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
        const std::string pushedAs = classOfPushed(component);  // binds its class if that waits for its first use
        const engine::detail::ClassInfo* bound = classes.findRuntime(typeid(*component));
        if (bound == nullptr) {  // no class of its own: it reaches scripts as a base
            engine_->scene().destroyImmediate(holder);
            continue;
        }
        reached.insert(bound);
        EXPECT_EQ(bound->name, name);
        EXPECT_EQ(pushedAs, bound->qualifiedName);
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

class ShellReference : public testing::ShellFixture {};

// The reference of the script surface names every parameter of the shell's own classes (the
// engine's live under "Engine").
TEST_F(ShellReference, EveryParameterOfTheShellsClassesIsNamed) {
    engine::RecordingReference recording;
    mainScript("luaMain = {}");
    start();
    ASSERT_TRUE(main_->isInitFramework);
    int parameters = 0;
    for (const auto* cls : engine::detail::boundClasses(lua().classes())) {
        if (cls->qualifiedName.starts_with("Engine.")) continue;
        for (const auto& member : cls->reference)
            for (const auto& overload : member.overloads)
                for (const auto& parameter : overload) {
                    EXPECT_FALSE(parameter.name.empty()) << cls->qualifiedName << "." << member.name;
                    ++parameters;
                }
    }
    EXPECT_GT(parameters, 0);
}

// Errors whose text scripts match reach them as the text stands, without the member's name.
TEST_F(ShellReference, FixedErrorTextsReachScriptsUnchanged) {
    mainScript("luaMain = {}");
    start();
    ASSERT_TRUE(main_->isInitFramework);
    const std::string missing = (dir_ / "missing.txt").string();
    const struct {
        std::string code, prefix;
    } cases[] = {
        {"CGameUtil.Md5file('" + missing + "')", "md5file() fail, error:"},
        {"ByteBuffer.New():WriteInt('x')", "ByteBuffer.WriteInt: argument 1:"},  // argument errors keep their member
    };
    for (const auto& c : cases) {
        lua().doString("ok, message = pcall(function() " + c.code + " end)");
        const std::string message = lua().globalTable("_G").get<std::string>("message");
        EXPECT_EQ(message.rfind(c.prefix, 0), 0u) << c.code << " gave: " << message;
    }
}

class ShellUi : public testing::ShellFixture {
protected:
    testing::UiScreen screen_{*engine_};
};

TEST_F(ShellUi, APanelsClickSoundIsPlayedByTheAudioManagerWithoutForce) {
    engine::GameObject* button = screen_.box("Btn");
    button->addComponent<engine::Button>();
    auto* panel = engine::GameObject::create(engine_->scene(), "Panel")->addComponent<CUIBase>();
    mainScript(R"(
        audio = { playSound = function(self, name, force) print("sound " .. name .. " " .. tostring(force)) end }
        luaMain = { getAudioManager = function() return audio end }
    )");
    start();
    screen_.frames();  // lays the screen out
    lua().doString("Engine.GameObject.find('Panel'):getComponent('CUIBase'):AddClick("
                   "Engine.GameObject.find('Btn'), function() end, nil, 'coin')");
    screen_.click({400, 300});
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "sound coin false"));
    EXPECT_TRUE(panel->isClickBound(button));
}

}  // namespace
}  // namespace quillmoor

// The committed reference and editor annotations are what the bindings give; a change to the
// script surface regenerates them (`quillmoor api`, or this test with QM_UPDATE_API=1).
TEST(ShellApiReference, TheCommittedReferenceIsWhatTheBindingsGive) {
    const std::filesystem::path dir = std::filesystem::path(QM_SOURCE_DIR) / "docs" / "api";
    const struct {
        const char* file;
        engine::ApiFormat format;
    } kFiles[] = {{"reference.md", engine::ApiFormat::Markdown}, {"quillmoor.lua", engine::ApiFormat::LuaLs}};
    const bool update = std::getenv("QM_UPDATE_API") != nullptr;
    for (const auto& f : kFiles) {
        const std::string generated = quillmoor::shellApiReference(f.format);
        if (update) {
            std::filesystem::create_directories(dir);
            std::ofstream(dir / f.file, std::ios::binary) << generated;
            continue;
        }
        std::ifstream in(dir / f.file, std::ios::binary);
        ASSERT_TRUE(in) << (dir / f.file) << " is missing: run this test with QM_UPDATE_API=1";
        const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(committed == generated) << f.file << " differs from the bindings: run this test with QM_UPDATE_API=1";
    }
}

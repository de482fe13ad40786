// The host bridge's costs beside their baselines:
// - one static string call through JavaHost, against the same call written by hand in bare JNI
//   (class and method looked up once, modified-UTF-8 strings);
// - one host message from its arrival to the script function, routed through the application
//   object and the router, against the script function called directly in the same frame loop.
#include "app/CMain.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/java/JavaHost.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "scripthost/CLuaManager.h"
#include "scripthost/CSDKMangaer.h"

#include <benchmark/benchmark.h>
#include <jni.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace {

// Each benchmark here has a partner that does the same work with one layer removed, so the gap
// between the two times is that layer's cost. The JNI pair shares one Java method and one
// argument; the message pair shares a booted shell and runs one engine frame per iteration. The
// class name is in dotted form here, while FindClass needs the same name with slashes.
constexpr const char* kHost = "com.quillmoor.testhost.HostActivity";

engine::JavaHost& vm() {
    engine::JavaHost::Options options;
    options.classPath = QM_TEST_HOST_JAR;
    return engine::JavaHost::start(options);
}

void BM_JniStringCall_Bridge(benchmark::State& state) {
    engine::JavaHost& host = vm();
    for (auto _ : state) benchmark::DoNotOptimize(host.callStaticString(kHost, "echo", "player=1001|gold=250"));
}
BENCHMARK(BM_JniStringCall_Bridge);

void BM_JniStringCall_BareJni(benchmark::State& state) {
    JNIEnv* env = vm().env();
    // FindClass gives a local reference; the global one made from it keeps the class loaded, and
    // with it the method ID, for the whole loop.
    jclass local = env->FindClass("com/quillmoor/testhost/HostActivity");
    auto cls = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    jmethodID echo = env->GetStaticMethodID(cls, "echo", "(Ljava/lang/String;)Ljava/lang/String;");
    for (auto _ : state) {
        jstring arg = env->NewStringUTF("player=1001|gold=250");
        auto result = static_cast<jstring>(env->CallStaticObjectMethod(cls, echo, arg));
        const char* chars = env->GetStringUTFChars(result, nullptr);
        // The characters are copied first, because the pointer is invalid once
        // ReleaseStringUTFChars has run.
        std::string text(chars);
        env->ReleaseStringUTFChars(result, chars);
        // This loop never returns to Java, which would free local references, so without these two
        // deletes they would pile up with each iteration.
        env->DeleteLocalRef(result);
        env->DeleteLocalRef(arg);
        benchmark::DoNotOptimize(text);
    }
    env->DeleteGlobalRef(cls);
}
BENCHMARK(BM_JniStringCall_BareJni);

// A booted shell whose router table counts the calls of onPay.
class BootedShell {
public:
    // The entry script and the data path must be in place before the App object is activated,
    // which is why that comes last.
    BootedShell() {
        dir_ = std::filesystem::temp_directory_path() / ("qm-bench-" + std::to_string(::getpid()));
        engine::files::createDirectories((dir_ / "quillmoor/lua/framework").string());
        engine::files::writeAtomic((dir_ / "quillmoor/lua/framework/luaMain.lua").string(), R"(
            luaMain = {}
            router = { n = 0 }
            function router:onPay(payload) self.n = self.n + 1 end
            function luaMain:start() CSDKMangaer.Init(router) end
        )");
        engine::Application::instance().setPersistentDataPath(dir_.string());
        engine_ = std::make_unique<engine::Engine>();
        app_ = engine::GameObject::create(engine_->scene(), "App");
        app_->setActive(false);
        app_->addComponent<quillmoor::CMain>();
        app_->setActive(true);
    }
    // The engine goes first, then the router is replaced by an empty one while the Lua state that
    // owns its table still exists, and only then is that state reset.
    ~BootedShell() {
        engine_.reset();
        quillmoor::CSDKMangaer::Init({});
        quillmoor::CLuaManager::resetForTests();
        std::filesystem::remove_all(dir_);
    }
    engine::Engine& engine() { return *engine_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    engine::GameObject* app_ = nullptr;
};

void BM_HostMessage_Routed(benchmark::State& state) {
    engine::log::setConsoleLevel(engine::LogLevel::Error);
    BootedShell shell;
    for (auto _ : state) {
        // The text up to the first bar names the router function and the rest is its payload:
        // onPay gets "order=7|ok", bar included.
        shell.engine().scene().postMessage("App", "AndroidCallLua", "onPay|order=7|ok");
        shell.engine().runFrame(1.0f / 45);
    }
}
BENCHMARK(BM_HostMessage_Routed);

void BM_HostMessage_DirectCall(benchmark::State& state) {
    engine::log::setConsoleLevel(engine::LogLevel::Error);
    BootedShell shell;
    const engine::LuaTable& router = quillmoor::CSDKMangaer::luaTable();
    for (auto _ : state) {
        shell.engine().runFrame(1.0f / 45);
        // onPay is declared with a colon, so the table is passed explicitly as self. The lookup by
        // name is repeated in every iteration and counts towards the baseline.
        router.getFunction("onPay").call(router, std::string("order=7|ok"));
    }
}
BENCHMARK(BM_HostMessage_DirectCall);

}  // namespace

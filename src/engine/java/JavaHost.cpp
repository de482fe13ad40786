/*
 * Starts the process's one Java VM and turns host calls into static JNI calls. Each call gets the
 * thread's environment, finds the class and method through a cache shared by all threads, passes
 * the argument as a Java string and turns a pending Java exception into HostCallError. Answers
 * come the other way: Java calls the native function bound in start, which finds the host through
 * g_running and queues the message with deliver. start publishes the host there only once
 * everything is bound, so a message sent earlier is refused with a Java exception.
 */
#include "engine/java/JavaHost.h"

#include "engine/base/Log.h"
#include "engine/java/JavaStrings.h"
#include "engine/java/JvmLibrary.h"

#include <jni.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#ifndef QM_SHELL_JAR
#error "QM_SHELL_JAR must name the jar of the shell's Java classes"
#endif

namespace engine {
namespace {

constexpr jint kJniVersion = JNI_VERSION_1_8;
// The VM's entry points are called with the addresses of jsize and jint variables, so the types
// must be identical, not merely convertible.
static_assert(std::is_same_v<jint, int> && std::is_same_v<jsize, int>, "JvmLibrary's entry points take ints");

std::atomic<JavaHost*> g_running{nullptr};

enum class Returns { Void, Int, String };

// The return type is part of a JNI signature, so asking for a method with the wrong one finds
// nothing, even if the name and parameter match.
const char* signatureOf(Returns returns) {
    switch (returns) {
        case Returns::Void: return "(Ljava/lang/String;)V";
        case Returns::Int: return "(Ljava/lang/String;)I";
        case Returns::String: return "(Ljava/lang/String;)Ljava/lang/String;";
    }
    return "";
}

const char* resultName(Returns returns) {
    switch (returns) {
        case Returns::Void: return "void";
        case Returns::Int: return "int";
        case Returns::String: return "String";
    }
    return "";
}

std::string describeCall(std::string_view className, std::string_view method) {
    std::string text = "host call ";
    text.append(className).append(".").append(method);
    return text;
}

// Heterogeneous lookup: the cache is searched with a reused key buffer, without allocating.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// Goes through UTF-16 because JNI's own UTF-8 functions use a modified form that encodes NUL and
// characters above U+FFFF differently. The buffer is kept per thread to spare an allocation per
// call; NewString copies from it. Null means the VM could not make the string and has an exception
// pending.
jstring newJavaString(JNIEnv* env, std::string_view text) {
    thread_local std::u16string buffer;
    java::utf8ToUtf16(text, buffer);
    return env->NewString(reinterpret_cast<const jchar*>(buffer.data()), static_cast<jsize>(buffer.size()));
}

std::string fromJavaString(JNIEnv* env, jstring value) {
    std::string out;
    // A null reference reads as the empty text, which covers a null payload and a host method that
    // returns null.
    if (!value) return out;
    thread_local std::u16string buffer;
    const jsize length = env->GetStringLength(value);
    buffer.resize(static_cast<size_t>(length));
    // The region call copies the characters out, so there is nothing to release afterwards. Length
    // and buffer both count UTF-16 units.
    env->GetStringRegion(value, 0, length, reinterpret_cast<jchar*>(buffer.data()));
    java::utf16ToUtf8(buffer, out);
    return out;
}

void throwJava(JNIEnv* env, const char* className, const char* message) {
    // ThrowNew only marks the exception as pending; it is raised once the native method returns to
    // Java, so the caller must return promptly. If the class is not found, FindClass leaves its
    // own error pending instead.
    if (jclass cls = env->FindClass(className)) {
        env->ThrowNew(cls, message);
        env->DeleteLocalRef(cls);
    }
}

// quillmoor.Shell.sendMessage: the host's answers, from any Java thread.
void JNICALL shellSendMessage(JNIEnv* env, jclass, jstring object, jstring message, jstring payload) {
    if (!object || !message) {
        throwJava(env, "java/lang/NullPointerException", "Shell.sendMessage: the object and message names are required");
        return;
    }
    JavaHost* host = g_running.load();
    if (!host || !host->deliver(fromJavaString(env, object), fromJavaString(env, message),
                                fromJavaString(env, payload))) {
        throwJava(env, "java/lang/IllegalStateException", "Shell.sendMessage: the shell has no scene to deliver to");
    }
}

}  // namespace

struct JavaHost::Impl {
    struct Method {
        jclass cls;  // global reference, kept for the life of the VM
        jmethodID id;
    };
    std::mutex mutex;
    std::unordered_map<std::string, Method, KeyHash, std::equal_to<>> methods;
    jmethodID objectToString = nullptr;

    // The pending Java exception as its toString(), cleared.
    std::string takeException(JNIEnv* env) {
        // JNI allows hardly any calls while an exception is pending, so it is fetched and cleared
        // before toString is called. If toString throws as well, that second exception is cleared
        // too and the general text stays.
        jthrowable thrown = env->ExceptionOccurred();
        env->ExceptionClear();
        if (!thrown) return "a Java exception";
        std::string text = "a Java exception";
        auto description = static_cast<jstring>(env->CallObjectMethod(thrown, objectToString));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description) {
            text = fromJavaString(env, description);
            env->DeleteLocalRef(description);
        }
        env->DeleteLocalRef(thrown);
        return text;
    }

    Method lookup(JNIEnv* env, std::string_view className, std::string_view method, Returns returns) {
        // The key is class, NUL, method and a digit for the return type, so getGaId asked for as a
        // String ends in "getGaId2" and as an int in "getGaId1". The digit keeps a method ID found
        // for one return type from being used in a call of another.
        thread_local std::string key;
        key.assign(className).push_back('\0');
        key.append(method).push_back(static_cast<char>('0' + static_cast<int>(returns)));

        // Held through the JNI lookup as well, so two threads that miss on the same key cannot
        // both create a global reference for it.
        std::lock_guard lock(mutex);
        if (auto it = methods.find(std::string_view(key)); it != methods.end()) return it->second;

        // The C strings passed to JNI would end at the NUL and name something else. Checking only
        // after a miss is enough: cached keys hold exactly one NUL, the separator, so such a name
        // cannot match one.
        if (className.find('\0') != std::string_view::npos || method.find('\0') != std::string_view::npos)
            throw HostCallError(describeCall(className, method) + ": a name holds a NUL character");
        // FindClass wants slashes: com.example.app.MainActivity becomes
        // com/example/app/MainActivity.
        std::string jniName(className);
        for (char& c : jniName)
            if (c == '.') c = '/';
        jclass local = env->FindClass(jniName.c_str());
        if (!local)
            throw HostCallError(describeCall(className, method) + ": class " + std::string(className) +
                                " cannot be loaded: " + takeException(env));
        jmethodID id = env->GetStaticMethodID(local, std::string(method).c_str(), signatureOf(returns));
        if (!id) {
            // Called only to clear the pending Java error; its text is dropped in favour of the
            // message below.
            takeException(env);
            env->DeleteLocalRef(local);
            throw HostCallError(describeCall(className, method) + ": " + std::string(className) +
                                " has no static method " + std::string(method) + "(String) returning " +
                                resultName(returns));
        }
        // A local reference is good only on this thread and for a limited time. The global one can
        // be used from any thread and keeps the class loaded, without which the method ID would
        // become invalid.
        Method found{static_cast<jclass>(env->NewGlobalRef(local)), id};
        env->DeleteLocalRef(local);
        methods.emplace(key, found);
        return found;
    }
};

JavaHost::JavaHost(JavaVM_* vm, Options options)
    : vm_(vm), options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
JavaHost::~JavaHost() = default;

std::string JavaHost::builtShellJar() { return QM_SHELL_JAR; }

JavaHost* JavaHost::running() { return g_running.load(); }

JavaHost& JavaHost::start(const Options& options) {
    // Makes the check for a running host and the creation of the VM one step, so two threads
    // cannot both try to start it.
    static std::mutex startMutex;
    std::lock_guard lock(startMutex);
    if (JavaHost* host = g_running.load()) {
        // An empty jvmLibrary accepts whichever library the running VM came from; the other
        // options must match exactly.
        if (host->options_.classPath == options.classPath && host->options_.shellJar == options.shellJar &&
            host->options_.vmOptions == options.vmOptions &&
            (options.jvmLibrary.empty() || options.jvmLibrary == host->options_.jvmLibrary))
            return *host;
        throw HostCallError("the Java VM runs already, with other options; a process has one VM");
    }
    const JvmLibrary& jvm = JvmLibrary::open(options.jvmLibrary);
    JavaVM* vm = nullptr;
    jsize created = 0;
    if (jvm.getCreatedJavaVms(&vm, 1, &created) == JNI_OK && created > 0)
        throw HostCallError("a Java VM runs already in this process; a process has one VM");

    std::vector<std::string> texts;
    // With shell.jar and game.jar this gives "-Djava.class.path=shell.jar:game.jar". The colon is
    // left out when classPath is empty, since Java reads an empty entry as the current directory.
    texts.push_back("-Djava.class.path=" + options.shellJar + (options.classPath.empty() ? "" : ":" + options.classPath));
    texts.push_back("-Xrs");
    texts.insert(texts.end(), options.vmOptions.begin(), options.vmOptions.end());
    std::vector<JavaVMOption> vmOptions(texts.size());
    // The options point into the strings of texts, so texts must not change or go away until
    // createJavaVm has returned.
    for (size_t i = 0; i < texts.size(); ++i) vmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = kJniVersion;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail instead of being ignored.
    args.ignoreUnrecognized = JNI_FALSE;

    JNIEnv* env = nullptr;
    const jint status = jvm.createJavaVm(&vm, reinterpret_cast<void**>(&env), &args);
    if (status != JNI_OK)
        throw HostCallError("cannot start the Java VM (JNI status " + std::to_string(status) + ") with class path " +
                            texts[0].substr(texts[0].find('=') + 1));

    auto host = std::unique_ptr<JavaHost>(new JavaHost(vm, options));
    jclass object = env->FindClass("java/lang/Object");
    // takeException needs this method ID, so it is fetched before the first step that may call it.
    host->impl_->objectToString = env->GetMethodID(object, "toString", "()Ljava/lang/String;");
    env->DeleteLocalRef(object);

    jclass shell = env->FindClass("quillmoor/Shell");
    if (!shell) {
        env->ExceptionClear();
        throw HostCallError("quillmoor.Shell is not on the Java class path; the shell's jar is " + options.shellJar);
    }
    // Bound explicitly because the function sits in an unnamed namespace, where the VM could not
    // find it by name. The signature must match the Java declaration: three Strings, no result.
    JNINativeMethod native{const_cast<char*>("sendMessage"),
                           const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&shellSendMessage)};
    const jint bound = env->RegisterNatives(shell, &native, 1);
    env->DeleteLocalRef(shell);
    if (bound != JNI_OK) {
        const std::string why = host->impl_->takeException(env);
        throw HostCallError("cannot bind quillmoor.Shell.sendMessage: " + why);
    }
    log::info("Java VM started from {}; class path {}", jvm.path, texts[0].substr(texts[0].find('=') + 1));
    // The VM lives until the process ends, and so does its host.
    JavaHost* started = host.release();
    g_running.store(started);
    return *started;
}

JNIEnv_* JavaHost::env() {
    JNIEnv* env = nullptr;
    const jint status = vm_->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (status == JNI_OK) return env;
    // A daemon thread does not keep the VM from shutting down. Later calls on this thread find it
    // attached and return above.
    if (status == JNI_EDETACHED &&
        vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK)
        return env;
    throw HostCallError("this thread cannot use the Java VM (JNI status " + std::to_string(status) + ")");
}

void JavaHost::callStatic(std::string_view className, std::string_view method, std::string_view argument) {
    JNIEnv* e = env();
    const Impl::Method m = impl_->lookup(e, className, method, Returns::Void);
    jstring arg = newJavaString(e, argument);
    // A null argument string means an exception is already pending, so the Java call is skipped
    // and the check below reports it.
    if (arg) e->CallStaticVoidMethod(m.cls, m.id, arg);
    // Local references on an attached native thread are not freed by a return to Java and would
    // pile up with each call.
    e->DeleteLocalRef(arg);
    if (e->ExceptionCheck()) throw HostCallError(describeCall(className, method) + " threw " + impl_->takeException(e));
}

int32_t JavaHost::callStaticInt(std::string_view className, std::string_view method, std::string_view argument) {
    JNIEnv* e = env();
    const Impl::Method m = impl_->lookup(e, className, method, Returns::Int);
    jstring arg = newJavaString(e, argument);
    jint result = arg ? e->CallStaticIntMethod(m.cls, m.id, arg) : 0;
    e->DeleteLocalRef(arg);
    // After a Java exception the returned value means nothing, so this check must come before it
    // is used.
    if (e->ExceptionCheck()) throw HostCallError(describeCall(className, method) + " threw " + impl_->takeException(e));
    return result;
}

std::string JavaHost::callStaticString(std::string_view className, std::string_view method,
                                       std::string_view argument) {
    JNIEnv* e = env();
    const Impl::Method m = impl_->lookup(e, className, method, Returns::String);
    jstring arg = newJavaString(e, argument);
    auto result = arg ? static_cast<jstring>(e->CallStaticObjectMethod(m.cls, m.id, arg)) : nullptr;
    e->DeleteLocalRef(arg);
    if (e->ExceptionCheck()) {
        if (result) e->DeleteLocalRef(result);
        throw HostCallError(describeCall(className, method) + " threw " + impl_->takeException(e));
    }
    std::string text = fromJavaString(e, result);
    if (result) e->DeleteLocalRef(result);
    return text;
}

}  // namespace engine

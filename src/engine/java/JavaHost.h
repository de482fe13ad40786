#pragma once
// The host bridge over JNI: the process's Java VM, started through the invocation API, and static
// calls on its classes. The host answers through the native method
// quillmoor.Shell.sendMessage(String object, String message, String payload), from any Java thread;
// the answer is queued on the scene set with setMessageTarget.
//
// A process has at most one Java VM and it cannot be started again once it has ended, so the VM
// lives until the process ends. It runs with -Xrs: the game, not the VM, owns the process's
// interrupt and termination signals.
#include "engine/java/HostBridge.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct JNIEnv_;
struct JavaVM_;

namespace engine {

class JavaHost final : public HostBridge {
public:
    struct Options {
        std::string classPath;              // the host's classes, ':'-separated
        std::string shellJar = builtShellJar();  // holds quillmoor.Shell; put first on the class path
        std::vector<std::string> vmOptions;  // further VM options, e.g. "-Xmx64m"
        std::string jvmLibrary;  // the VM's libjvm.so; empty: found as JvmLibrary::candidates() say
    };

    // Opens the VM's library, starts the VM and binds quillmoor.Shell's native method; a second
    // start with the same options gives the running host. HostCallError when the library cannot
    // be found, when the VM cannot start, when it runs with other options, or when
    // quillmoor.Shell is not on the class path.
    static JavaHost& start(const Options& options);
    // The started host; null before start().
    static JavaHost* running();
    // The jar the build made of the shell's Java side.
    static std::string builtShellJar();

    void callStatic(std::string_view className, std::string_view method, std::string_view argument) override;
    int32_t callStaticInt(std::string_view className, std::string_view method, std::string_view argument) override;
    std::string callStaticString(std::string_view className, std::string_view method,
                                 std::string_view argument) override;

    // The VM, for code that makes JNI calls of its own (benchmarks, tests).
    JavaVM_* vm() const { return vm_; }
    // The calling thread's JNI environment, attaching the thread (as a daemon) when needed.
    JNIEnv_* env();

    ~JavaHost() override;

private:
    struct Impl;
    JavaHost(JavaVM_* vm, Options options);

    JavaVM_* vm_;
    Options options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

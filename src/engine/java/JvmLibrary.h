#pragma once
// The Java VM's library, opened at run time when a Java host is first asked for: a process that
// never starts a VM never loads it, and the program runs on machines without a JDK.
#include <string>
#include <vector>

struct JavaVM_;

namespace engine {

class JvmLibrary {
public:
    // The invocation API's two entry points, JNI_CreateJavaVM and JNI_GetCreatedJavaVMs (jint
    // and jsize are int; the arguments are JavaVMInitArgs* and JNIEnv**).
    using CreateJavaVm = int (*)(JavaVM_** vm, void** env, void* args);
    using GetCreatedJavaVms = int (*)(JavaVM_** vms, int capacity, int* count);
    CreateJavaVm createJavaVm = nullptr;
    GetCreatedJavaVms getCreatedJavaVms = nullptr;
    std::string path;  // the file that was opened

    // Opens the library once per process: `configured` when it is given, else the first of
    // candidates() that exists. HostCallError naming every place tried when none will open.
    static const JvmLibrary& open(const std::string& configured);
    // Where to look without a configured file: $JAVA_HOME's, the system's default Java, the
    // Java the program was built with.
    static std::vector<std::string> candidates();
};

}  // namespace engine

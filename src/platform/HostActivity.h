#pragma once
// The host activity that the shell runs inside: its two settings and the static calls on its
// class, made through the process's host bridge (a Java VM or the desktop host). A call that the
// host cannot take throws engine::HostCallError, which reaches a calling script as a script error.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmoor {

class HostActivity {
public:
    static constexpr const char* DefaultClassName = "com.quillmoor.game.MainActivity";
    static constexpr const char* DefaultSimpleName = "MainActivity";

    // The setting "host activity class name": the dotted Java name of the class called.
    static const std::string& className();
    static void setClassName(std::string name);
    // The setting "host activity simple name": the class name within the application's package,
    // under which the host answers the project-parameter request.
    static const std::string& simpleName();
    static void setSimpleName(std::string name);

    // Static methods of the host activity class with one string argument.
    static void call(std::string_view method, std::string_view argument);
    static int32_t callInt(std::string_view method, std::string_view argument);
    static std::string callString(std::string_view method, std::string_view argument);
};

}  // namespace quillmoor

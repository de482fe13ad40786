#pragma once
// The host of the desktop program when no Java VM is set up: it logs every call at info level as
// "host call: CLASS.METHOD(ARGUMENT)" and answers from a table keyed by method name, usually
// read from a JSON file:
//
//   {"SDKLogin": {"messages": [{"object": "~TarnwickSDK", "message": "loginCallBack", "payload": "ok"}]},
//    "getGaId": {"result": "abc"}, "getIPhoneNotchScreenHeight": {"result": 44}}
//
// The messages of an entry are queued in order at every call of that method, and so reach their
// objects in the next frame; "payload" may be left out (the empty text). A method without an
// entry returns 0 or the empty text. An entry's result must fit the call: an int32 call on an
// entry with a text result (or the reverse) fails as a call to a method of the wrong type would.
#include "engine/java/HostBridge.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct HostMessage {
    std::string object;
    std::string message;
    std::string payload;
};

struct HostAnswer {
    std::vector<HostMessage> messages;
    std::variant<std::monostate, int32_t, std::string> result;
};

class DesktopHostAnswers {
public:
    DesktopHostAnswers() = default;
    // std::runtime_error naming `origin` and what is wrong (syntax with its byte offset, a field
    // of the wrong type, an unknown field).
    static DesktopHostAnswers parse(std::string_view json, std::string_view origin = "host answers");
    static DesktopHostAnswers load(const std::string& path);

    void set(std::string method, HostAnswer answer) { answers_[std::move(method)] = std::move(answer); }
    const HostAnswer* find(std::string_view method) const;
    size_t size() const { return answers_.size(); }

private:
    std::map<std::string, HostAnswer, std::less<>> answers_;
};

class DesktopHost final : public HostBridge {
public:
    explicit DesktopHost(DesktopHostAnswers answers = {}) : answers_(std::move(answers)) {}

    void callStatic(std::string_view className, std::string_view method, std::string_view argument) override;
    int32_t callStaticInt(std::string_view className, std::string_view method, std::string_view argument) override;
    std::string callStaticString(std::string_view className, std::string_view method,
                                 std::string_view argument) override;

    const DesktopHostAnswers& answers() const { return answers_; }

private:
    const HostAnswer* take(std::string_view className, std::string_view method, std::string_view argument);

    DesktopHostAnswers answers_;
};

}  // namespace engine

/*
 * Answers host calls from a table instead of a real host. Parsing walks the JSON from the outer
 * object down to each entry, its messages and their fields, and throws at the first thing that
 * does not fit, so no half-read table comes out of it. At run time the three call methods share
 * take, which logs the call, queues the entry's messages and hands back the entry; the typed calls
 * then read its result. Queuing comes first, so a call that goes on to throw over the result's
 * type has already sent its messages.
 */
#include "engine/java/DesktopHost.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace engine {
namespace {

using nlohmann::json;

[[noreturn]] void fail(std::string_view origin, const std::string& what) {
    throw std::runtime_error(std::string(origin) + ": " + what);
}

// An optional field that is absent gives the empty text, but one that is present must still be a
// string: a payload of null or 5 fails rather than counting as left out.
std::string textField(const json& object, const char* field, std::string_view origin, const std::string& where,
                      bool required) {
    auto it = object.find(field);
    if (it == object.end()) {
        if (required) fail(origin, where + ": \"" + field + "\" is missing");
        return {};
    }
    if (!it->is_string()) fail(origin, where + ": \"" + field + "\" must be a text");
    return it->get<std::string>();
}

HostMessage parseMessage(const json& value, std::string_view origin, const std::string& where) {
    if (!value.is_object()) fail(origin, where + " must be an object");
    // Unknown names fail so that a misspelt optional field is reported instead of quietly becoming
    // an empty payload.
    for (const auto& [key, _] : value.items())
        if (key != "object" && key != "message" && key != "payload")
            fail(origin, where + ": unknown field \"" + key + "\"");
    return {textField(value, "object", origin, where, true), textField(value, "message", origin, where, true),
            textField(value, "payload", origin, where, false)};
}

HostAnswer parseAnswer(const std::string& method, const json& value, std::string_view origin) {
    if (!value.is_object()) fail(origin, "\"" + method + "\" must be an object");
    // An entry may hold either field, both or neither. Without "result" the variant stays at
    // monostate, which the typed calls turn into 0 or the empty text.
    HostAnswer answer;
    for (const auto& [key, field] : value.items()) {
        if (key == "messages") {
            if (!field.is_array()) fail(origin, "\"" + method + "\".messages must be an array");
            for (size_t i = 0; i < field.size(); ++i)
                answer.messages.push_back(
                    parseMessage(field[i], origin, "\"" + method + "\".messages[" + std::to_string(i) + "]"));
        } else if (key == "result") {
            // The alternative stored here decides which typed call the entry can serve. Numbers
            // must be JSON integers within int32: 44 is stored, while 44.0 and 2147483648 both end
            // in the error below.
            if (field.is_string()) {
                answer.result = field.get<std::string>();
            } else if (field.is_number_integer() && field.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                       field.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
                answer.result = static_cast<int32_t>(field.get<int64_t>());
            } else {
                fail(origin, "\"" + method + "\".result must be a text or a 32-bit integer");
            }
        } else {
            fail(origin, "\"" + method + "\": unknown field \"" + key + "\"");
        }
    }
    return answer;
}

std::string describe(std::string_view className, std::string_view method) {
    return std::string(className) + "." + std::string(method);
}

}  // namespace

DesktopHostAnswers DesktopHostAnswers::parse(std::string_view text, std::string_view origin) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        // Any of the library's errors (syntax, a number beyond a double) means the same to the user.
        fail(origin, std::string("not valid JSON: ") + e.what());
    }
    if (!document.is_object()) fail(origin, "the answers must be an object keyed by method name");
    DesktopHostAnswers answers;
    for (const auto& [method, value] : document.items()) answers.set(method, parseAnswer(method, value, origin));
    return answers;
}

DesktopHostAnswers DesktopHostAnswers::load(const std::string& path) { return parse(files::readText(path), path); }

const HostAnswer* DesktopHostAnswers::find(std::string_view method) const {
    // The map's transparent comparator searches with the string_view itself, so no temporary
    // string is built.
    auto it = answers_.find(method);
    return it == answers_.end() ? nullptr : &it->second;
}

const HostAnswer* DesktopHost::take(std::string_view className, std::string_view method, std::string_view argument) {
    log::info("host call: {}.{}({})", className, method, argument);
    const HostAnswer* answer = answers_.find(method);
    if (!answer) return nullptr;
    // deliver takes its strings by value, so the entry keeps its own copies for the next call. A
    // message that finds no scene is logged and dropped, and the result still counts.
    for (const HostMessage& m : answer->messages) {
        if (!deliver(m.object, m.message, m.payload))
            log::warn("host answer {} to {} dropped: no scene to deliver it to", m.message, m.object);
    }
    return answer;
}

void DesktopHost::callStatic(std::string_view className, std::string_view method, std::string_view argument) {
    take(className, method, argument);
}

int32_t DesktopHost::callStaticInt(std::string_view className, std::string_view method, std::string_view argument) {
    const HostAnswer* answer = take(className, method, argument);
    if (!answer || std::holds_alternative<std::monostate>(answer->result)) return 0;
    if (const auto* value = std::get_if<int32_t>(&answer->result)) return *value;
    throw HostCallError("host call " + describe(className, method) + ": the answer is a text, an int32 was asked for");
}

std::string DesktopHost::callStaticString(std::string_view className, std::string_view method,
                                          std::string_view argument) {
    const HostAnswer* answer = take(className, method, argument);
    if (!answer || std::holds_alternative<std::monostate>(answer->result)) return {};
    if (const auto* value = std::get_if<std::string>(&answer->result)) return *value;
    throw HostCallError("host call " + describe(className, method) + ": the answer is a number, a text was asked for");
}

}  // namespace engine

// HTTP requests that scripts start and poll: Engine.WebRequest.
#include "engine/base/TextDictionary.h"
#include "engine/lua/ClassBinder.h"
#include "engine/lua/bindings/EngineBindings.h"
#include "engine/web/WebRequest.h"

#include <optional>

namespace engine {

void registerWebRequest(LuaState& lua) {
    // No constructor is bound, so a script obtains a request from get or post. Starting it is a
    // separate call to send, which leaves room for setHeader and setTimeout in between, and isSent
    // tells the two stages apart.
    ClassBinder<WebRequest>(lua, "WebRequest", "Engine")
        .base<AsyncOperation>()
        .staticFunction("get", [](std::string url) { return WebRequest::get(std::move(url)); }, {"url"})
        .staticFunction("post", [](std::string url, std::string body, TextDictionary* headers) {
            WebHeaders list;
            // The headers are copied out of the script's dictionary, so changing it afterwards
            // doesn't affect this request. Null headers leave the list empty.
            if (headers) list.assign(headers->entries().begin(), headers->entries().end());
            return WebRequest::post(std::move(url), std::move(body), list);
        }, {"url", "body", "headers"})
        .function("setHeader", &WebRequest::setHeader, {"name", "value"})
        .function("setTimeout", &WebRequest::setTimeout, {"seconds"})
        .function("send", &WebRequest::send)
        .function("abort", &WebRequest::abort)
        .property("url", [](WebRequest& r) { return r.url(); })
        .property("isSent", &WebRequest::isSent)
        .property("downloadedBytes", &WebRequest::downloadedBytes)
        .property("responseCode", &WebRequest::responseCode)
        .property("error", [](WebRequest& r) { return r.error(); })
        .property("bytes", [](WebRequest& r) { return r.bytes(); })
        .property("text", &WebRequest::text);
}

}  // namespace engine

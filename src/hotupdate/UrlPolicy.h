#pragma once
// Which URLs the update may fetch content from. Downloaded content is code that will run: it comes
// over https with certificate checks; plain http only from a loopback address, or from anywhere
// when the setting allows it (logged as a warning); file URLs read the local disk, which is as
// trusted as the program. Nothing else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without brackets, userinfo or port
};

std::optional<UrlParts> splitUrl(std::string_view url);
bool isLoopbackHost(std::string_view host);

// Why url may not be fetched, or nullopt. `parentUrl` is the URL the address came from (the
// control file's, for the content base URL): an https parent may not hand over to plain http.
std::optional<std::string> refuseUpdateUrl(std::string_view url, bool allowInsecureHttp,
                                           std::string_view parentUrl = {});

// The schemes a request to url may use and be redirected to: an https or file request stays on
// its own scheme, so a redirect cannot weaken it.
std::vector<std::string> allowedSchemesFor(std::string_view url);

}  // namespace quillmoor

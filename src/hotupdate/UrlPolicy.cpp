/*
 * Decides whether an update address may be fetched and which schemes its request may use. splitUrl
 * reduces an address to a lower-case scheme and host, and the policy functions judge those parts
 * instead of the raw text. No state is kept; a permitted plain http address is logged.
 */
#include "hotupdate/UrlPolicy.h"

#include "engine/base/Log.h"
#include "engine/base/TextCase.h"

#include <algorithm>
#include <cctype>

namespace quillmoor {

std::optional<UrlParts> splitUrl(std::string_view url) {
    size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    UrlParts parts;
    parts.scheme = engine::toLowerAscii(url.substr(0, colon));
    if (!std::all_of(parts.scheme.begin(), parts.scheme.end(), [](unsigned char c) {
            return std::isalnum(c) || c == '+' || c == '-' || c == '.';
        }))
        return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An IPv6 address has colons of its own, so it is read up to its bracket instead of the first
    // colon: "[::1]:8080" gives "::1".
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = engine::toLowerAscii(authority.substr(1, close - 1));
    } else {
        parts.host = engine::toLowerAscii(authority.substr(0, authority.find(':')));
    }
    return parts;
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 written as a dotted address.
    if (host.substr(0, 4) != "127.") return false;
    // Digits and exactly three dots are required, so a host name such as "127.0.0.1.example.com"
    // is not taken for loopback, nor is the short form "127.1".
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return dots == 3;
}

std::optional<std::string> refuseUpdateUrl(std::string_view url, bool allowInsecureHttp, std::string_view parentUrl) {
    auto parts = splitUrl(url);
    if (!parts) return "not an absolute URL";
    if (parts->scheme == "file" || parts->scheme == "https") {
        if (parts->scheme == "https" && parts->host.empty()) return "an https URL without a host";
        return std::nullopt;
    }
    if (parts->scheme != "http") return "the scheme " + parts->scheme + " is not allowed";
    if (parts->host.empty()) return "an http URL without a host";
    // This comes before the loopback and settings checks, so neither can permit a step down from
    // https.
    if (!parentUrl.empty()) {
        auto parent = splitUrl(parentUrl);
        if (parent && parent->scheme == "https") return "an https control file may not send the content over plain http";
    }
    if (isLoopbackHost(parts->host)) return std::nullopt;
    if (!allowInsecureHttp) return "plain http is allowed only from a loopback address";
    // Reached only for a non-loopback host with the setting on, so local http causes no warning.
    engine::log::warn("hot update: fetching {} over plain http, as the settings allow", url);
    return std::nullopt;
}

std::vector<std::string> allowedSchemesFor(std::string_view url) {
    auto parts = splitUrl(url);
    // An address that cannot be split gets an empty list: no scheme is allowed.
    if (!parts) return {};
    if (parts->scheme == "file") return {"file"};
    if (parts->scheme == "https") return {"https"};
    // Plain http may be redirected to https, which is a step up.
    return {"http", "https"};
}

}  // namespace quillmoor

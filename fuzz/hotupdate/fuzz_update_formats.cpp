// The update's parsers of outside bytes: the version text, the update-control file, the local and
// server manifests with their comparison, and the path checks. The input is split at its first
// NUL byte into the local and the server manifest.
#include "hotupdate/ContentVersion.h"
#include "hotupdate/Manifest.h"
#include "hotupdate/UpdateControl.h"
#include "hotupdate/UrlPolicy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    using namespace quillmoor;

    if (auto version = ContentVersion::parse(input)) compareVersions(*version, *version);
    std::string error;
    for (auto platform : {engine::Platform::Desktop, engine::Platform::IPhone}) {
        if (auto info = parseUpdateControl(input, platform, &error)) {
            (void)refuseUpdateUrl(info->baseUrl, false, "https://control.example/u");
            (void)ContentVersion::parse(info->serverVersion);
        }
    }

    size_t split = input.find('\0');
    std::string_view localText = input.substr(0, split);
    std::string_view serverText = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
    auto local = LocalManifest::parse(std::string(localText), &error);
    if (!local) local = LocalManifest::parse("", &error);
    if (auto plan = planUpdate(*local, serverText, &error)) {
        for (const auto& file : plan->files) {
            if (!refuseContentPath(file.path)) {
                std::string encoded = percentEncodePath(file.path);
                if (encoded.find_first_of(" #?") != std::string::npos) __builtin_trap();
            }
            (void)digestMatches(file.digest, "d41d8cd98f00b204e9800998ecf8427e");
        }
    }
    return 0;
}

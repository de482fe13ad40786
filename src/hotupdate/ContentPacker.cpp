#include "hotupdate/ContentPacker.h"

#include "hotupdate/ContentVersion.h"
#include "hotupdate/Manifest.h"
#include "hotupdate/ManifestSignature.h"

#include "engine/base/Files.h"
#include "engine/base/Md5.h"

#include <fmt/format.h>

namespace quillmoor {

PackResult packContentFolder(const std::string& dir, const std::string& version, const std::string& signingKeyPem) {
    if (!ContentVersion::parse(version)) throw PackError("the version \"" + version + "\" is not four integers a.b.c.d");
    if (!engine::files::isDirectory(dir)) throw PackError("no folder " + dir);
    const std::string root = dir.back() == '/' ? dir : dir + "/";
    PackResult result;
    std::string manifest;
    try {
        for (const auto& relative : engine::files::listFilesRecursive(root)) {
            if (relative == "files.txt" || relative == "version.txt" || relative == "files.txt.sig") continue;
            if (auto refused = refuseContentPath(relative))
                throw PackError("cannot publish \"" + relative + "\": " + *refused);
            const std::string path = root + relative;
            const uint64_t size = engine::files::fileSize(path);
            manifest += fmt::format("{}|{}|{}\n", relative, engine::md5HexOfFile(path), size);
            ++result.files;
            result.bytes += size;
        }
        std::string signature;
        if (!signingKeyPem.empty()) {
            signature = signManifest(signingKeyPem, manifest);
            result.signed_ = true;
        }
        engine::files::writeAtomic(root + "files.txt", manifest);
        engine::files::writeAtomic(root + "version.txt", version);
        if (result.signed_)
            engine::files::writeAtomic(root + "files.txt.sig", signature);
        else
            engine::files::removeAll(root + "files.txt.sig");  // a stale signature would refuse the release
    } catch (const SignatureError& e) {
        throw PackError(std::string("the signing key cannot be used: ") + e.what());
    } catch (const engine::FileError& e) {
        throw PackError(e.what());
    }
    return result;
}

}  // namespace quillmoor

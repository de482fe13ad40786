#pragma once
// Deployment settings of the content hot update.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillmoor {

struct HotUpdateSettings {
    // Content files downloaded at the same time; 1 fetches them one after another.
    int parallelDownloads = 4;
    // Plain http from hosts other than loopback ones (a warning is logged for each URL).
    bool allowInsecureHttp = false;
    // PEM text of the Ed25519 key that signs the server's "files.txt" ("files.txt.sig" beside it);
    // empty: manifests are not signed.
    std::string manifestPublicKey;
    // A dead server must not hold the boot screen for ever.
    int connectTimeoutSeconds = 15;
    long lowSpeedBytesPerSecond = 16;
    int lowSpeedSeconds = 30;
    // Nor may a server that trickles: every request has a total time limit. The update-control
    // file, the manifest and its signature get a fixed one; a content file gets the base time
    // plus its declared size at the slowest rate still worth waiting for.
    int controlTimeoutSeconds = 30;
    int contentTimeoutSeconds = 30;
    long contentMinBytesPerSecond = 8 * 1024;
    // The update-control file, the manifest and its signature are read into memory: a longer
    // answer is refused. A content file may not be longer than its manifest line declares.
    std::uint64_t maxControlFileBytes = 16 << 20;
    // Free bytes on the volume of a folder; the file system's answer when unset. Tests replace it.
    std::function<std::optional<uint64_t>(const std::string& folder)> freeSpace;
};

}  // namespace quillmoor

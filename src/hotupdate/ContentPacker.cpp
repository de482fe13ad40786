/*
 * Turns a folder into a release in one pass: it gathers the exclusion patterns, walks the files,
 * checks the ones that stay and collects their manifest lines in memory. The control files are
 * written after the whole walk and the signing have succeeded, so a refused file or key leaves the
 * previous ones in place. Key and file errors come out as PackError, so a caller has one type to
 * catch.
 */
#include "hotupdate/ContentPacker.h"

#include "hotupdate/ContentVersion.h"
#include "hotupdate/Manifest.h"
#include "hotupdate/ManifestSignature.h"

#include "engine/base/Files.h"
#include "engine/base/Md5.h"

#include <fmt/format.h>
#include <fnmatch.h>
#include <lua.hpp>

#include <memory>
#include <sstream>

namespace quillmoor {
namespace {

const std::vector<std::string> kLeftovers = {".git/", "*.swp", "*~", ".DS_Store", ".packignore"};

// `root` must end in "/", because the file name is appended as it is. No `.packignore` means no
// extra patterns.
std::vector<std::string> packIgnorePatterns(const std::string& root) {
    std::vector<std::string> patterns;
    if (!engine::files::isFile(root + ".packignore")) return patterns;
    std::istringstream lines(engine::files::readBytes(root + ".packignore"));
    // Trailing blanks and the "\r" of a CRLF file go first; left on, "*.psd\r" would match no
    // ordinary name.
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        // Tested after the leading blanks, so an indented "#" also starts a comment, while "a#b"
        // stays a pattern.
        if (start == std::string::npos || line[start] == '#') continue;
        patterns.push_back(line.substr(start));
    }
    return patterns;
}

// The compile error of a Lua file, or "" when it compiles: the release must not carry a script
// that fails only once a player's device loads it.
std::string luaCompileError(const std::string& relative, const std::string& path) {
    const std::string source = engine::files::readBytes(path);
    // The state is closed on every way out, after the returned string has been made.
    std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
    if (!L) throw PackError("cannot start Lua to check " + relative);
    // The "@" makes Lua treat the chunk name as a file name, so a message begins like
    // "ui/main.lua:12:".
    const std::string chunk = "@" + relative;
    // Loading compiles the chunk without running it, so no Lua libraries need opening.
    if (luaL_loadbuffer(L.get(), source.data(), source.size(), chunk.c_str()) == 0) return {};
    const char* message = lua_tostring(L.get(), -1);
    return message ? message : relative + ": does not compile";
}

}  // namespace

// The order of the patterns does not matter: one match excludes a file, and no pattern can bring
// it back.
std::vector<std::string> packExclusions(const std::string& root, const std::vector<std::string>& excludes) {
    std::vector<std::string> patterns = kLeftovers;
    patterns.insert(patterns.end(), excludes.begin(), excludes.end());
    for (std::string& p : packIgnorePatterns(root)) patterns.push_back(std::move(p));
    return patterns;
}

bool isExcludedFromPack(const std::string& relative, const std::vector<std::string>& patterns) {
    for (const std::string& raw : patterns) {
        std::string pattern = raw;
        const bool foldersOnly = !pattern.empty() && pattern.back() == '/';
        // The slash is dropped before the test for an inner one, so "build/" still matches a
        // folder name at any depth, while "/build" is tied to the top.
        if (foldersOnly) pattern.pop_back();
        if (pattern.empty()) continue;
        if (pattern.find('/') != std::string::npos) {
            // From the folder's top: the path itself, or a folder that holds it.
            if (pattern.front() == '/') pattern.erase(0, 1);
            // For "art/raw/a.psd" this tries "art", "art/raw" and then the full path, so the
            // pattern "art/raw" excludes everything below that folder. The last try is the file
            // itself, which a folders-only pattern skips.
            for (size_t end = relative.find('/'); ; end = relative.find('/', end + 1)) {
                const std::string prefix = end == std::string::npos ? relative : relative.substr(0, end);
                const bool isFolder = end != std::string::npos;
                if ((isFolder || !foldersOnly) && fnmatch(pattern.c_str(), prefix.c_str(), FNM_PATHNAME) == 0) return true;
                if (end == std::string::npos) break;
            }
            continue;
        }
        // A name anywhere: each folder on the way, then the file's own name.
        size_t begin = 0;
        for (size_t end = relative.find('/'); ; end = relative.find('/', begin)) {
            const bool isFolder = end != std::string::npos;
            const std::string name = relative.substr(begin, isFolder ? end - begin : std::string::npos);
            // Without FNM_PERIOD a leading dot is ordinary, so "*.swp" also catches
            // ".main.lua.swp".
            if ((isFolder || !foldersOnly) && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
            if (!isFolder) break;
            begin = end + 1;
        }
    }
    return false;
}

PackResult packContentFolder(const std::string& dir, const std::string& version, const PackOptions& options) {
    if (!ContentVersion::parse(version)) throw PackError("the version \"" + version + "\" is not four integers a.b.c.d");
    if (!engine::files::isDirectory(dir)) throw PackError("no folder " + dir);
    const std::string root = dir.back() == '/' ? dir : dir + "/";
    PackResult result;
    std::string manifest;
    try {
        const std::vector<std::string> patterns = packExclusions(root, options.excludes);
        for (const auto& relative : engine::files::listFilesRecursive(root)) {
            // Compared with the full relative path: a "files.txt" in a subfolder is content and
            // gets listed.
            if (relative == "files.txt" || relative == "version.txt" || relative == "files.txt.sig") continue;
            if (isExcludedFromPack(relative, patterns)) continue;
            // Comes after the exclusions, so an excluded file with an unacceptable name does not
            // stop the release.
            if (auto refused = refuseContentPath(relative))
                throw PackError("cannot publish \"" + relative + "\": " + *refused);
            const std::string path = root + relative;
            if (options.checkScripts && relative.ends_with(".lua"))
                if (std::string error = luaCompileError(relative, path); !error.empty()) throw PackError(error);
            const uint64_t size = engine::files::fileSize(path);
            manifest += fmt::format("{}|{}|{}\n", relative, engine::md5HexOfFile(path), size);
            ++result.files;
            result.bytes += size;
        }
        std::string signature;
        if (!options.signingKeyPem.empty()) {
            // Signs the very bytes that are written below; changing the manifest text after this
            // point would invalidate the signature.
            signature = signManifest(options.signingKeyPem, manifest);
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

/*
 * Keeps one inotify watch per folder and a map from watch descriptor to path, since an event
 * carries only the descriptor and a bare name. watchTree() fills the map, at construction and
 * again for folders that appear later; changedFiles() drains the events and joins the two into
 * paths.
 */
#include "host/ContentWatcher.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/inotify.h>
#include <unistd.h>

namespace quillmoor {

namespace {
// IN_CREATE matters for new folders only; a new file is reported when it is closed. IN_DELETE_SELF
// lets the map drop a folder that is gone.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF;
}

ContentWatcher::ContentWatcher(std::string root) : root_(std::move(root)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot watch " + root_);
    watchTree(root_);
}

ContentWatcher::~ContentWatcher() { ::close(fd_); }

void ContentWatcher::watchTree(const std::string& folder) {
    // The watch precedes the listing, so a folder made meanwhile shows up in one or the other.
    // Seen in both, it yields the same descriptor and merely overwrites its entry.
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
    if (wd < 0) {
        // The tree is still watched elsewhere; only this folder's edits go unseen.
        engine::log::warn("cannot watch {} for changes: {}", folder, std::error_code(errno, std::generic_category()).message());
        return;
    }
    folders_[wd] = folder;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error)) watchTree(it->path().string());
}

std::vector<std::string> ContentWatcher::changedFiles() {
    std::vector<std::string> changed;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0) break;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Advances before any continue below. Events vary in size: len counts the name with
            // its padding.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_DELETE_SELF | IN_IGNORED)) {
                folders_.erase(event->wd);
                continue;
            }
            auto folder = folders_.find(event->wd);
            if (folder == folders_.end() || event->len == 0) continue;
            const std::string path = folder->second + "/" + event->name;
            if (event->mask & IN_ISDIR) {
                if (event->mask & (IN_CREATE | IN_MOVED_TO)) watchTree(path);
                continue;
            }
            if (!(event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) continue;
            // A file saved twice between two calls is listed once, at its first place.
            if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
        }
    }
    return changed;
}

}  // namespace quillmoor

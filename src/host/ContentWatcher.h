#pragma once
// Tells which files of a folder tree were written since it was last asked, through inotify: a
// file counts once it is closed after writing or moved in (editors that save through a temporary
// file and a rename are seen too); folders made later are watched as they appear. Polled from
// the main thread, never blocking.
#include <map>
#include <string>
#include <vector>

namespace quillmoor {

class ContentWatcher {
public:
    // Watches `root` and every folder below it; throws std::system_error when inotify refuses.
    explicit ContentWatcher(std::string root);
    ~ContentWatcher();
    ContentWatcher(const ContentWatcher&) = delete;
    ContentWatcher& operator=(const ContentWatcher&) = delete;

    // The files written since the last call, each once, as absolute paths, in the order seen.
    std::vector<std::string> changedFiles();

private:
    void watchTree(const std::string& folder);

    std::string root_;
    int fd_ = -1;
    std::map<int, std::string> folders_;  // watch descriptor -> folder
};

}  // namespace quillmoor

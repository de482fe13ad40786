#pragma once
// What `quillmoor run` was asked to do.
#include <string>

namespace quillmoor {

struct RunOptions {
    std::string dataDir;     // writable data directory; the content folder is dataDir/quillmoor/
    std::string contentDir;  // packaged content directory
    std::string updateUrl;   // the update-control URL
    bool headless = false;
    int frames = 0;  // <= 0: until the scripts or the window quit
    bool pacing = true;
};

// Runs the shell until it quits; returns the process exit status.
int runShell(const RunOptions& options);

}  // namespace quillmoor

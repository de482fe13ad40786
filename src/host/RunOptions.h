#pragma once
// What `quillmoor run` was asked to do.
#include <string>

namespace quillmoor {

struct RunOptions {
    std::string dataDir;     // writable data directory; the content folder is dataDir/quillmoor/
    std::string contentDir;  // packaged content directory
    std::string updateUrl;   // the update-control URL
    bool headless = false;
    std::string screenshot;  // PNG file for the last frame, window or not; empty: none
    int frames = 0;  // <= 0: until the scripts or the window quit
    bool pacing = true;

    // The host activity: a Java VM over this class path, or else the desktop host answering
    // from hostAnswers (a JSON file; empty: no answers).
    std::string javaClassPath;
    std::string hostAnswers;
    std::string hostClass;       // the setting "host activity class name"
    std::string hostSimpleName;  // the setting "host activity simple name"
    std::string appId;           // the application identifier
};

// Runs the shell until it quits; returns the process exit status.
int runShell(const RunOptions& options);

}  // namespace quillmoor

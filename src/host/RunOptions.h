#pragma once
// What `quillmoor run` was asked to do.
#include <string>
#include <vector>

namespace quillmoor {

struct RunOptions {
    std::string dataDir;     // writable data directory; the content folder is dataDir/quillmoor/
    std::string contentDir;  // packaged content directory
    std::string updateUrl;   // the update-control URL
    std::string appVersion;  // the application version text that extraction compares
    int language = -1;       // the device language number on the desktop; < 0: from the locale
    // The content hot update: extraction on the first start of an application version, the update
    // check and the downloads. Off: the content folder is used as it is and the game starts at once.
    bool hotUpdate = true;
    int parallelDownloads = 4;
    bool allowInsecureHttp = false;
    std::string manifestPublicKey;  // PEM file of the key that signs update manifests; empty: unsigned
    bool headless = false;
    std::string screenshot;  // PNG file for the last frame, window or not; empty: none
    int screenWidth = 800, screenHeight = 600;  // the window's size, or the screen's when headless
    int frames = 0;  // <= 0: until the scripts or the window quit
    bool pacing = true;
    float fixedDelta = 0;  // > 0: every frame advances game time by exactly this many seconds
    // A script error anywhere quits at the end of that frame, with kScriptErrorStatus.
    bool exitOnScriptError = false;

    // The host activity: a Java VM over this class path, or else the desktop host answering
    // from hostAnswers (a JSON file; empty: no answers).
    std::string javaClassPath;
    std::string jvmLibrary;  // the VM's libjvm.so; empty: looked for where Java is installed
    std::string hostAnswers;
    std::string hostClass;       // the setting "host activity class name"
    std::string hostSimpleName;  // the setting "host activity simple name"
    std::string appId;           // the application identifier
};

// The exit status of a run that --exit-on-script-error ended.
inline constexpr int kScriptErrorStatus = 3;

// Runs the shell until it quits; returns the process exit status.
int runShell(const RunOptions& options);

// `quillmoor pack`: writes the release files of a content folder; returns the exit status.
int runPack(const std::string& dir, const std::string& version, const std::string& signingKeyFile,
            const std::vector<std::string>& excludes);

}  // namespace quillmoor

#pragma once
// What `quillmoor run`, `quillmoor dev` and `quillmoor test` were asked to do.
#include <string>
#include <vector>

namespace quillmoor {

struct RunOptions {
    std::string dataDir;     // writable data directory; the content folder is dataDir/quillmoor/
    std::string contentDir;  // packaged content directory; under `dev`, the folder run as it stands
    // `quillmoor dev`: contentDir is read as it stands (no extraction, no update check), watched,
    // and its changed scripts reloaded in the running state.
    bool dev = false;
    bool console = false;    // Lua lines and ":"-commands typed on the terminal run between frames
    std::string profile;     // file for the scripts' folded stacks when the run ends; empty: none
    std::vector<std::string> luaPaths;         // more folders on the scripts' search path
    std::vector<std::string> scriptArguments;  // Engine.Application.arguments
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

// Writes the script API reference ("markdown") or the editor annotations ("luals") to the file,
// or to standard output when it is empty; returns the exit status.
int runApi(const std::string& format, const std::string& outputFile);

// The exit status of a run that --exit-on-script-error ended.
inline constexpr int kScriptErrorStatus = 3;

// Runs the shell until it quits; returns the process exit status.
int runShell(const RunOptions& options);

// What `quillmoor test` was asked to do.
struct TestOptions {
    std::string dir;         // the game's folder: its *_spec.lua files, its lua/ on the search path
    std::string junitFile;   // empty: no report file
    std::string dataDir;     // empty: a temporary folder, removed afterwards
    float fixedDelta = 1.0f / 45;  // the game time a frame advances
    std::vector<std::string> luaPaths;
};

// Runs every test file; 0 when every test passed, else 1 (a failed test, no test file at all, a
// report that cannot be written).
int runTests(const TestOptions& options);

// `quillmoor pack`: writes the release files of a content folder; returns the exit status.
int runPack(const std::string& dir, const std::string& version, const std::string& signingKeyFile,
            const std::vector<std::string>& excludes);

// `quillmoor bundle`: writes the files of a folder (less the leftovers that packing leaves out) as
// a bundle; returns the exit status.
int runBundle(const std::string& dir, const std::string& output, const std::vector<std::string>& excludes);

}  // namespace quillmoor

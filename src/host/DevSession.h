#pragma once
// What a developer's run adds between frames: under `quillmoor dev`, the watched content folder
// (changed scripts reloaded in the running state, then the main table's "onReload") and F5 to
// restart the scripts; with a console, the terminal's Lua lines and ":"-commands; with a profile
// file, the scripts sampled until the run ends. It runs in the input stage, outside every scene
// hook, so a restart may tear the scene down.
#include "host/ContentWatcher.h"
#include "host/ScriptConsole.h"
#include "host/ScriptProfile.h"
#include "host/ScriptRestart.h"

#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace quillmoor {

struct RunOptions;

class DevSession {
public:
    // Make it after the boot scene and before the scripts start (see ScriptRestart).
    DevSession(engine::Engine& engine, engine::tween::TweenManager& tweens, const RunOptions& options);
    ~DevSession();
    DevSession(const DevSession&) = delete;
    DevSession& operator=(const DevSession&) = delete;

    // Stops the profiler and writes its file; false after a logged failure to write it.
    bool finish();

private:
    void betweenFrames();
    void reload(const std::string& file);
    void command(const std::string& line);

    engine::Engine& engine_;
    ScriptRestart restart_;
    std::string contentFolder_;
    std::unique_ptr<ContentWatcher> watcher_;  // under `dev` only
    std::unique_ptr<ScriptConsole> console_;   // with --console only
    std::string profileFile_;
    ScriptProfile profile_;
    bool restartRequested_ = false;
    int handler_ = 0;
};

}  // namespace quillmoor

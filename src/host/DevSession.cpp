/*
 * Development aids run between frames: reloading edited scripts, console input, restarts and
 * profiling. All of it hangs on one handler in the Input stage, and betweenFrames() fixes the
 * order: edits, then console lines, then a requested restart, then the profiler. Commands and F5
 * only raise a flag for the restart.
 */
#include "host/DevSession.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/Engine.h"
#include "host/FolderPaths.h"
#include "host/RunOptions.h"
#include "scripthost/CLuaManager.h"

#include <cstdio>

namespace quillmoor {

namespace {

constexpr std::string_view kEntryModule = "framework.luaMain";

bool endsWith(std::string_view text, std::string_view end) {
    // The size check must come first, as the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

DevSession::DevSession(engine::Engine& engine, engine::tween::TweenManager& tweens, const RunOptions& options)
    : engine_(engine),
      restart_(engine, tweens),
      contentFolder_(folderPath(options.contentDir)),  // as the script directory is given: absolute
      profileFile_(options.profile) {
    if (options.dev) {
        try {
            watcher_ = std::make_unique<ContentWatcher>(contentFolder_);
        } catch (const std::exception& e) {
            // A failed watcher is not fatal: watcher_ stays null, and betweenFrames() then skips
            // both the reloads and the F5 key.
            engine::log::error("{}: edits are not reloaded", e.what());
        }
    }
    if (options.console) console_ = std::make_unique<ScriptConsole>();
    // The profiler is attached to the Lua state, so it has to let go before a restart closes that
    // state.
    restart_.setBeforeClose([this] { profile_.detach(); });
    handler_ = engine.addStageHandler(engine::Stage::Input, engine::StagePosition::Main, [this] { betweenFrames(); });
}

// The handler captures this, so it must not outlive the session.
DevSession::~DevSession() { engine_.removeStageHandler(handler_); }

bool DevSession::finish() {
    profile_.detach();
    // True as well when no profile was asked for; otherwise the result is that of the write.
    return profileFile_.empty() || profile_.write(profileFile_);
}

void DevSession::betweenFrames() {
    if (watcher_) {
        for (const auto& file : watcher_->changedFiles()) reload(file);
        if (engine::Input::current().getKeyDown(engine::KeyCode::F5)) restartRequested_ = true;
    }
    if (console_)
        for (const auto& line : console_->takeLines()) {
            if (line.empty()) continue;
            if (line[0] == ':') {
                command(line);
            } else if (auto* lua = CLuaManager::Inst().GetLuaState()) {
                ScriptConsole::runLua(*lua, line);
            } else {
                std::printf("the scripts have not started yet\n");
                std::fflush(stdout);
            }
        }
    // Acted on only after the console loop, which may still be using the Lua state. F5 and
    // :restart in one frame make a single restart.
    if (restartRequested_) {
        restartRequested_ = false;
        restart_.restart();
    }
    // Checked every frame because the state appears late and is replaced by a restart;
    // attachedTo() keeps a state from being attached twice.
    if (!profileFile_.empty())
        if (auto* lua = CLuaManager::Inst().GetLuaState(); lua && !profile_.attachedTo(*lua)) profile_.attach(*lua);
}

void DevSession::reload(const std::string& file) {
    // Shortens the path for the log: with the content folder /g/content, /g/content/ui/a.lua is
    // shown as ui/a.lua. The 1 skips the slash.
    const std::string shown = file.size() > contentFolder_.size() + 1 && file.compare(0, contentFolder_.size(), contentFolder_) == 0
                                  ? file.substr(contentFolder_.size() + 1)
                                  : file;
    // An editor's own files beside the one it edits (swap files, backups) are nobody's content.
    const std::string name = file.substr(file.rfind('/') + 1);
    // Skips names such as .a.lua.swp and a.lua~.
    if (name.empty() || name[0] == '.' || name.back() == '~') return;
    if (!endsWith(file, ".lua")) {
        engine::log::info("{} changed: it is read anew at its next load", shown);
        return;
    }
    auto& manager = CLuaManager::Inst();
    engine::LuaState* lua = manager.GetLuaState();
    if (!lua) return;  // the scripts start later and read it then
    const std::string module = lua->moduleNameOf(file);
    if (module.empty()) {
        engine::log::info("{} changed: no module of the scripts' search path", shown);
        return;
    }
    if (module == kEntryModule) {
        engine::log::info("{} changed: the entry file runs again at a restart (F5, or :restart)", shown);
        return;
    }
    try {
        if (!lua->reloadModule(module)) {
            engine::log::info("{} changed: module {} is not loaded yet, it is read when first required", shown, module);
            return;
        }
    } catch (const engine::LuaError& e) {
        engine::log::error("cannot reload {}, its old code runs on: {}", shown, e.message());
        return;
    }
    engine::log::info("reloaded {}", module);
    try {
        // Reached only after a successful reload. It has its own try block, so an error in the
        // hook is logged while the new code stays loaded.
        engine::callMethod(manager.mainTable(), "onReload", module);
    } catch (const std::exception& e) {
        engine::log::error("luaMain.onReload: {}", e.what());
    }
}

void DevSession::command(const std::string& line) {
    if (line == ":restart") {
        restartRequested_ = true;
        return;
    }
    if (line == ":quit") {
        engine_.requestQuit();
        return;
    }
    // An unknown command falls through to the list of valid ones, so it prints both lines.
    if (line != ":help") std::printf("unknown command %s\n", line.c_str());
    std::printf("the console's commands: :restart (the scripts start afresh), :quit (through the normal quit path)\n");
    std::fflush(stdout);
}

}  // namespace quillmoor

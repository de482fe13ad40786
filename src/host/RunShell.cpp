/*
 * Carries one run of the program from its options to its exit status. Paths and settings go into
 * process-wide objects first, then a host is started and the data directory is tried out, and
 * after that the engine is built with its display, tweens and audio. The boot scene either
 * receives the update settings or has its application object activated at once, and the frame loop
 * follows. Teardown order matters, because the application, the host and the script error listener
 * are given pointers or references to locals of runShell.
 */
#include "app/AppConst.h"
#include "app/CMain.h"
#include "app/StoragePaths.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Application.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Preferences.h"
#include "engine/java/DesktopHost.h"
#include "engine/java/JavaHost.h"
#include "engine/lua/ScriptErrors.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/text/Font.h"
#include "host/BootScene.h"
#include "host/DevSession.h"
#include "host/FolderPaths.h"
#include "host/RunOptions.h"
#include "host/ScreenDisplay.h"
#include "hotupdate/CHotUpdate.h"
#include "hotupdate/HotUpdateTerminal.h"
#include "hotupdate/ManifestSignature.h"
#include "platform/HostActivity.h"
#include "platform/SystemLanguage.h"
#include "scripthost/CLuaManager.h"
#include "ui/UIRichText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#ifndef QM_VERSION
#error "QM_VERSION must give the program's version text"
#endif

namespace quillmoor {
namespace {

// The Java VM when a class path is given, else the desktop host; null after a logged failure.
engine::HostBridge* startHost(const RunOptions& options, std::unique_ptr<engine::DesktopHost>& desktop) {
    // The returned pointer is borrowed. A desktop host is owned by the caller's `desktop`, which
    // must outlive every use of the pointer; with a Java class path `desktop` stays null.
    try {
        if (!options.javaClassPath.empty()) {
            engine::JavaHost::Options java;
            java.classPath = options.javaClassPath;
            java.jvmLibrary = options.jvmLibrary;
            return &engine::JavaHost::start(java);
        }
        desktop = std::make_unique<engine::DesktopHost>(
            options.hostAnswers.empty() ? engine::DesktopHostAnswers()
                                        : engine::DesktopHostAnswers::load(options.hostAnswers));
        return desktop.get();
    } catch (const std::exception& e) {
        engine::log::error("cannot start the host: {}", e.what());
        return nullptr;
    }
}

}  // namespace

// Gives 1 when the setup fails. Otherwise the engine's exit status is returned, and a profile or
// screenshot that cannot be written turns a 0 into 1 but leaves any other status as it is.
int runShell(const RunOptions& options) {
    // A `dev` run reads its folder directly, so it skips the update even when the hotUpdate option
    // is left at its default of true.
    const bool hotUpdate = options.hotUpdate && !options.dev;
    if (hotUpdate && !engine::files::isFile(options.contentDir + "/files.txt")) {
        // Without its manifest the extraction would copy nothing and the frames would run empty.
        std::fprintf(stderr,
                     "quillmoor run: %s has no files.txt, so it is no packed content folder. Pack it for a release "
                     "with `quillmoor pack %s --version a.b.c.d`, or run it as it stands with `quillmoor dev %s`.\n",
                     options.contentDir.c_str(), options.contentDir.c_str(), options.contentDir.c_str());
        return 1;
    }
    auto& app = engine::Application::instance();
    app.setArguments(options.scriptArguments);
    app.setVersion(options.appVersion.empty() ? std::string(QM_VERSION) : options.appVersion);
    app.setIdentifier(options.appId);
    app.setPlatform(engine::Platform::Desktop);
    app.setPersistentDataPath(folderPath(options.dataDir));
    app.setDataPath(programFolder());
    app.setStreamingAssetsPath(folderPath(options.contentDir));
    AppConst::setHotUpdateUrl(options.updateUrl);
    // Set before the font folders below are collected, since those are asked from StoragePaths at
    // that moment.
    if (options.dev) StoragePaths::setContentFolder(folderPath(options.contentDir));
    UIRichText::setMarkupWarnings(options.dev);
    engine::Font::setContentFolders({StoragePaths::ContentPath(), StoragePaths::DataPath(), StoragePaths::AppContentPath()});
    if (!options.luaPaths.empty()) {
        std::vector<std::string> luaPaths;
        // Made absolute here, so a relative folder is resolved against the working directory at
        // startup.
        for (const auto& folder : options.luaPaths) luaPaths.push_back(folderPath(folder));
        CLuaManager::Inst().AddSearchFolders(std::move(luaPaths));
    }
    // Number 0 is a language too; a negative number leaves the system's own choice in place.
    if (options.language >= 0) overrideSystemLanguage(static_cast<SystemLanguage>(options.language));
    HotUpdateSettings updateSettings;
    updateSettings.parallelDownloads = options.parallelDownloads;
    updateSettings.allowInsecureHttp = options.allowInsecureHttp;
    if (!options.manifestPublicKey.empty()) {
        try {
            // From here on the setting holds the PEM text, not the file name. Checking it now ends
            // the run with status 1 before a host or a window exists, rather than in the middle of
            // an update.
            updateSettings.manifestPublicKey = engine::files::readBytes(options.manifestPublicKey);
            checkPublicKey(updateSettings.manifestPublicKey);
        } catch (const std::exception& e) {
            engine::log::error("cannot use the update key {}: {}", options.manifestPublicKey, e.what());
            return 1;
        }
    }
    HostActivity::setClassName(options.hostClass);
    HostActivity::setSimpleName(options.hostSimpleName);
    // Declared outside the engine's block so that the desktop host is still alive when the scene
    // is torn down.
    std::unique_ptr<engine::DesktopHost> desktopHost;
    engine::HostBridge* host = startHost(options, desktopHost);
    if (!host) return 1;
    engine::HostBridge::install(host);

    try {
        engine::files::createDirectories(app.persistentDataPath());
        // A folder that exists but cannot be written to is no data directory either. Creating a
        // file tells; the probe need not survive a crash, so it is not flushed to disk.
        const std::string probe = app.persistentDataPath() + "/.write-probe";
        // O_CREAT with O_TRUNC also accepts a probe left over from an interrupted run, so such a
        // leftover does not stop the next start.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw engine::FileError("cannot create " + probe + ": " + std::strerror(errno));
        ::close(fd);
        engine::files::removeAll(probe);
        // Done before the preferences are opened and the engine starts, so this run has no
        // preference or script writes under way in these folders yet.
        for (const auto& folder : {app.persistentDataPath(), StoragePaths::DataPath()})
            if (size_t stale = engine::files::removeStaleTemporaryFiles(folder))
                engine::log::info("removed {} temporary files of interrupted writes in {}", stale, folder);
    } catch (const std::exception& e) {
        engine::log::error("cannot use the data directory: {}", e.what());
        return 1;
    }
    // Beside the content folder, not in it: extraction deletes the content folder whole.
    engine::Preferences preferences(app.persistentDataPath() + "/" + AppConst::AppName + "-preferences.json");
    preferences.setAutoSave(true);
    app.setPreferences(&preferences);
    // A second store in its own file, so the shell's values and the game's do not share keys.
    engine::Preferences shellPreferences(app.persistentDataPath() + "/" + AppConst::AppName + "-shell-preferences.json");
    shellPreferences.setAutoSave(true);
    app.setShellPreferences(&shellPreferences);

    if (options.dev)
        engine::log::info("quillmoor {}: running {} as it stands, data in {}{}", QM_VERSION, StoragePaths::ContentPath(),
                          app.persistentDataPath(), options.headless ? ", headless" : "");
    else
        engine::log::info("quillmoor {}: data in {}, packaged content in {}{}", QM_VERSION, app.persistentDataPath(),
                          app.streamingAssetsPath(), options.headless ? ", headless" : "");

    // Stays 0 unless the block below changes it. The block ends the lives of audio, tweens,
    // display and engine, in that order, while the host and both preference stores are still
    // installed for whatever their destructors run.
    int status = 0;
    {
        engine::Engine engine;
        engine.time().setFixedFrameDelta(options.fixedDelta);
        // Before any screen is made: canvases join the UI system of their engine when enabled.
        ScreenDisplay display(engine, options.headless, options.screenshot, options.screenWidth,
                              options.screenHeight);
        engine::tween::TweenManager tweens(engine);
        engine::AudioSystem audio(engine, options.headless ? engine::AudioSystem::Output::Null
                                                           : engine::AudioSystem::Output::Device);
        if (!display.ready()) {
            // The display has already logged the reason; no scene is built and no frame is run.
            status = 1;
        } else {
            // From before the boot scene: the scripts may start, and fail, while it is built.
            if (options.exitOnScriptError)
                engine::ScriptErrors::setListener([&engine] { engine.requestQuit(kScriptErrorStatus); });
            // Set before the boot scene is built, so that host messages arriving during the build
            // already find the scene.
            host->setMessageTarget(&engine.scene());
            BootScene boot = buildBootScene(engine.scene(), hotUpdate);
            // The session borrows the engine and the tweens, so it has to be gone before either of
            // them. It stays null when neither `dev`, the console nor a profile was asked for.
            std::unique_ptr<DevSession> session;
            if (options.dev || options.console || !options.profile.empty())
                session = std::make_unique<DevSession>(engine, tweens, options);
            if (boot.hotUpdate) {
                // The boot screen runs at the game's rate too (the engine has none until CMain sets it).
                engine.time().setTargetFrameRate(AppConst::GameFrameRate);
                // Written before the first frame is run; the object built by buildBootScene does
                // not have these settings until now.
                boot.hotUpdate->settings = updateSettings;
                if (options.headless) boot.hotUpdateScreen->addComponent<HotUpdateTerminal>();
            } else {
                // The content is used as it is in the data directory: the application object starts at once.
                boot.application->setActive(true);
            }
            // Blocks until a quit is requested or the frame count is used up; a count of 0 or less
            // means no limit.
            const int frames = engine.run(options.frames, options.pacing);
            // The listener captured the engine by reference, so it must be removed before this
            // block ends.
            engine::ScriptErrors::setListener(nullptr);
            // Tells a run whose frame limit was too short from a normal end: nobody asked to quit
            // and CMain has no instance.
            if (!engine.quitRequested() && !CMain::Inst())
                engine::log::info("the run ended after {} frames, before the scripts started", frames);
            status = engine.exitStatus();
            // finish() stands before the status test so that the profile is written even after a
            // failed run. With a script error status of 3 and a failed profile write, the result
            // stays 3.
            if (session && !session->finish() && status == 0) status = 1;
            // Ended before the screenshot is drawn and while the engine, tweens and display still
            // exist.
            session.reset();
            // The same order as above: the screenshot is attempted whatever the status is.
            if (!display.writeScreenshot() && status == 0) status = 1;
            host->setMessageTarget(nullptr);  // answers arriving from now on have nowhere to go
        }
    }
    // The engine is gone by now. Clearing these pointers keeps later code from reaching the
    // desktop host and the preference stores, which are destroyed when this function returns.
    engine::HostBridge::install(nullptr);
    app.setPreferences(nullptr);
    app.setShellPreferences(nullptr);
    return status;
}

}  // namespace quillmoor

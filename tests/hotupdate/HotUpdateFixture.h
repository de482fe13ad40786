#pragma once
// A boot scene over scratch folders: packaged content in DIR/packaged, the data directory in
// DIR/data (content folder DIR/data/quillmoor/), a preference store, the hot-update screen with
// CHotUpdate and an inactive application object (no CMain: the test only sees its activation).
// Frames are stepped by hand; analytics events are read back from the desktop host's log lines.
#include "hotupdate/CHotUpdate.h"
#include "hotupdate/ContentPacker.h"
#include "hotupdate/HotUpdateScreenLayout.h"

#include "app/AppConst.h"
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/base/Preferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "platform/HostActivity.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillmoor::testing {

using Files = std::map<std::string, std::string>;  // relative path -> bytes

class HotUpdateFixture : public ::testing::Test {
public:
    HotUpdateFixture() {
        auto& app = engine::Application::instance();
        saved_.version = app.version();
        saved_.persistent = app.persistentDataPath();
        saved_.streaming = app.streamingAssetsPath();
        saved_.platform = app.platform();
        saved_.url = AppConst::HotUpdateUrl();
        app.setVersion("1.0.0");
        app.setPlatform(engine::Platform::Desktop);
        app.setPersistentDataPath((dir_ / "data").string());
        app.setStreamingAssetsPath((dir_ / "packaged").string());
        prefs_ = std::make_unique<engine::Preferences>((dir_ / "prefs.json").string());
        app.setPreferences(prefs_.get());
        shellPrefs_ = std::make_unique<engine::Preferences>((dir_ / "shell-prefs.json").string());
        app.setShellPreferences(shellPrefs_.get());
        AppConst::setHotUpdateUrl("");
    }
    ~HotUpdateFixture() override {
        ui_.reset();
        engine_.reset();
        auto& app = engine::Application::instance();
        app.setPreferences(nullptr);
        app.setShellPreferences(nullptr);
        app.setVersion(saved_.version);
        app.setPersistentDataPath(saved_.persistent);
        app.setStreamingAssetsPath(saved_.streaming);
        app.setPlatform(saved_.platform);
        AppConst::setHotUpdateUrl(saved_.url);
    }

    std::string packaged() const { return (dir_ / "packaged").string(); }
    std::string data() const { return (dir_ / "data/quillmoor").string(); }
    std::string dataFile(const std::string& relative) const { return testsupport::readFile(dir_ / "data/quillmoor" / relative); }
    bool dataHas(const std::string& relative) const {
        return std::filesystem::exists(dir_ / "data/quillmoor" / relative);
    }

    // Writes a content folder and packs it.
    static void writeRelease(const std::string& folder, const Files& files, const std::string& version,
                             const std::string& key = {}) {
        std::filesystem::create_directories(folder);
        for (const auto& [path, bytes] : files) testsupport::writeFile(std::filesystem::path(folder) / path, bytes);
        // The releases of these tests carry placeholder texts under script names, not scripts.
        PackOptions options;
        options.signingKeyPem = key;
        options.checkScripts = false;
        packContentFolder(folder, version, options);
    }
    void writePackaged(const Files& files, const std::string& version = "1.0.0.1") {
        writeRelease(packaged(), files, version);
    }
    // The content folder as a finished extraction leaves it.
    void writeExtracted(const Files& files, const std::string& version = "1.0.0.1") {
        writeRelease(data(), files, version);
        shellPrefs_->setString("shouldCopyPersistent", engine::Application::instance().version());
    }

    // Builds the boot scene; CHotUpdate starts in the first frame. With widgets, the screen's
    // UI is built too, in a UI system of its own.
    CHotUpdate& boot(std::function<void(CHotUpdate&)> configure = {}, bool withWidgets = false) {
        ui_.reset();
        engine_ = std::make_unique<engine::Engine>();
        if (withWidgets) {
            ui_ = std::make_unique<engine::UiSystem>(*engine_);
            screen_ = engine::GameObject::create<engine::RectTransform>(engine_->scene(), "HotUpdateScreen");
        } else {
            screen_ = engine::GameObject::create(engine_->scene(), "HotUpdateScreen");
        }
        app_ = engine::GameObject::create(engine_->scene(), "App");
        app_->setActive(false);
        hot_ = screen_->addComponent<CHotUpdate>();
        hot_->CMainObj = app_;
        if (withWidgets) buildHotUpdateScreen(*screen_, *hot_);
        if (configure) configure(*hot_);
        return *hot_;
    }
    void frames(int count = 1) {
        for (int i = 0; i < count; ++i) engine_->runFrame(1.0f / 45.0f);
    }
    // Steps frames until done() holds, giving requests real time; false after the limit.
    bool framesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool runToGame() {
        return framesUntil([&] { return app_->activeSelf(); });
    }

    // Analytics events sent so far, in order.
    std::vector<std::string> events() const {
        const std::string prefix = "host call: " + HostActivity::className() + ".customEvent(";
        std::vector<std::string> out;
        for (const auto& line : log_.lines())
            if (line.text.rfind(prefix, 0) == 0) out.push_back(line.text.substr(prefix.size(), line.text.size() - prefix.size() - 1));
        return out;
    }

    testsupport::TempDir dir_;
    engine::LogCapture log_;
    std::unique_ptr<engine::Preferences> prefs_;       // the scripts' store
    std::unique_ptr<engine::Preferences> shellPrefs_;  // the shell's own keys
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::UiSystem> ui_;  // declared after the engine: it goes first
    engine::GameObject* screen_ = nullptr;
    engine::GameObject* app_ = nullptr;
    CHotUpdate* hot_ = nullptr;

private:
    struct {
        std::string version, persistent, streaming, url;
        engine::Platform platform;
    } saved_;
};

}  // namespace quillmoor::testing

#pragma once
// Facts about the running application and the run settings the program applies, held in one
// process-wide instance. The program fills it in at start; everything else reads it. Main thread
// only: nothing here is synchronised.
#include <string>
#include <vector>

namespace engine {

class Preferences;

enum class Platform {
    Desktop,        // our own desktop build
    Android,
    IPhone,
    WindowsEditor,  // development runs inside a content editor
    MacEditor,
};

const char* platformName(Platform platform);

class Application {
public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleepSetting = -2;

    static Application& instance();

    const std::string& version() const { return version_; }
    void setVersion(std::string version) { version_ = std::move(version); }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    // What the program was given for the scripts (the words after "--" on its command line).
    const std::vector<std::string>& arguments() const { return arguments_; }
    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

    Platform platform() const { return platform_; }
    void setPlatform(Platform platform) { platform_ = platform; }
    bool isEditor() const { return platform_ == Platform::WindowsEditor || platform_ == Platform::MacEditor; }

    // Folders, without a trailing "/": the writable data directory, the application's own data
    // folder, and the packaged content directory.
    const std::string& persistentDataPath() const { return persistentDataPath_; }
    void setPersistentDataPath(std::string path);
    const std::string& dataPath() const { return dataPath_; }
    void setDataPath(std::string path);
    const std::string& streamingAssetsPath() const { return streamingAssetsPath_; }
    void setStreamingAssetsPath(std::string path);

    bool runInBackground() const { return runInBackground_; }
    void setRunInBackground(bool run) { runInBackground_ = run; }
    // Seconds of idle before the screen dims, or kNeverSleep / kSystemSleepSetting.
    int sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(int timeout) { sleepTimeout_ = timeout; }
    bool multiTouchEnabled() const { return multiTouchEnabled_; }
    void setMultiTouchEnabled(bool enabled) { multiTouchEnabled_ = enabled; }
    // True when nothing is shown: no window (the desktop program's --headless, or no display).
    bool isHeadless() const { return isHeadless_; }
    void setHeadless(bool headless) { isHeadless_ = headless; }

    bool isFocused() const { return isFocused_; }
    void setFocused(bool focused) { isFocused_ = focused; }

    // The process's preference store, owned by the program; null when none was set up. Scripts
    // read and write it (and may delete all of it).
    Preferences* preferences() const { return preferences_; }
    void setPreferences(Preferences* preferences) { preferences_ = preferences; }
    // Where the shell keeps its own bookkeeping (which content version was extracted), out of the
    // scripts' reach: a script's deleteAll must not make the next start extract the packaged
    // content over a downloaded update. The scripts' store when no separate one was set up.
    Preferences* shellPreferences() const { return shellPreferences_ ? shellPreferences_ : preferences_; }
    void setShellPreferences(Preferences* preferences) { shellPreferences_ = preferences; }

private:
    Application() = default;

    std::string version_ = "0.0.0";
    std::string identifier_;
    std::vector<std::string> arguments_;
    Platform platform_ = Platform::Desktop;
    std::string persistentDataPath_;
    std::string dataPath_;
    std::string streamingAssetsPath_;
    bool runInBackground_ = false;
    int sleepTimeout_ = kSystemSleepSetting;
    bool multiTouchEnabled_ = true;
    bool isFocused_ = true;
    bool isHeadless_ = true;
    Preferences* preferences_ = nullptr;
    Preferences* shellPreferences_ = nullptr;
};

}  // namespace engine

// The desktop program: runs the shell on a developer's machine.
#include "app/AppConst.h"
#include "host/RunOptions.h"
#include "hotupdate/ContentPacker.h"
#include "platform/HostActivity.h"
#include "platform/SystemLanguage.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <string>

#ifndef QM_CONTENT_DIR
#error "QM_CONTENT_DIR must name the repository's content folder"
#endif

namespace {

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return ".";
}

// "WxH", each side 1 to 8192 pixels (a larger screen would not fit a phone's memory either);
// false for anything else.
bool parseScreenSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](const std::string& digits, int& out) {
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(digits);
        return out >= 1 && out <= 8192;
    };
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"quillmoor: the game's native shell on the desktop"};
    app.require_subcommand(1);

    quillmoor::RunOptions options;
    options.dataDir = defaultDataDir();
    options.contentDir = QM_CONTENT_DIR;
    options.updateUrl = quillmoor::AppConst::DefaultHotUpdateUrl;
    options.hostClass = quillmoor::HostActivity::DefaultClassName;
    options.hostSimpleName = quillmoor::HostActivity::DefaultSimpleName;
    options.appId = "com.quillmoor.game";
    options.appVersion = QM_VERSION;

    CLI::App* run = app.add_subcommand("run", "Boot the shell and run the frame loop");
    run->add_option("--data", options.dataDir,
                    "Writable data directory; the content folder is DIR/quillmoor/")
        ->capture_default_str();
    run->add_option("--content", options.contentDir, "Packaged content directory")->capture_default_str();
    run->add_option("--update-url", options.updateUrl, "URL of the update-control file")->capture_default_str();
    run->add_flag("--headless", options.headless, "Run without a window (the default without a display)");
    run->add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file (also headless: then it is the only frame drawn)");
    std::string screen = "800x600";
    run->add_option("--screen", screen, "Size of the window, or of the screen when headless, in pixels")
        ->check([&options](const std::string& text) {
            return parseScreenSize(text, options.screenWidth, options.screenHeight)
                       ? std::string()
                       : "expected WIDTHxHEIGHT, each 1 to 8192 pixels, not \"" + text + "\"";
        })
        ->capture_default_str()
        ->type_name("WxH");
    run->add_option("--frames", options.frames, "Quit after N frames, through the normal quit path")
        ->check(CLI::NonNegativeNumber);
    run->add_option("--java-classpath", options.javaClassPath,
                    "Start a Java VM over this class path and call the host activity in it");
    run->add_option("--jvm-library", options.jvmLibrary,
                    "The Java VM's libjvm.so (default: $JAVA_HOME/lib/server/libjvm.so, else the system's "
                    "default Java)");
    run->add_option("--host-class", options.hostClass, "Java class of the host activity")->capture_default_str();
    run->add_option("--host-simple-name", options.hostSimpleName,
                    "Name of the host activity within the application's package")
        ->capture_default_str();
    run->add_option("--app-id", options.appId, "Application identifier")->capture_default_str();
    run->add_option("--host-answers", options.hostAnswers,
                    "Without a Java VM: JSON file of the desktop host's answers, keyed by method name")
        ->check(CLI::ExistingFile);
    run->add_option("--fixed-delta", options.fixedDelta,
                    "Every frame advances game time by exactly SECONDS, whatever the clock (repeatable runs)")
        ->check(CLI::PositiveNumber)
        ->type_name("SECONDS");
    run->add_flag("--exit-on-script-error", options.exitOnScriptError,
                  "A script error quits at the end of its frame, through the normal quit path, with exit status 3");
    bool noPacing = false;
    run->add_flag("--no-pacing", noPacing, "Do not wait for the frame time of the target frame rate");
    run->add_option("--app-version", options.appVersion,
                    "Application version text; a new one extracts the packaged content again")
        ->capture_default_str();
    run->add_option("--language", options.language,
                    "Device language number (the platform's numbering, e.g. 10 English, 23 Korean)")
        ->check(CLI::Range(0, static_cast<int>(quillmoor::SystemLanguage::Unknown)));
    bool noHotUpdate = false;
    run->add_flag("--no-hot-update", noHotUpdate,
                  "Use the content folder as it is: no extraction, no update check");
    run->add_option("--parallel-downloads", options.parallelDownloads, "Update files downloaded at the same time")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    run->add_flag("--allow-http", options.allowInsecureHttp,
                  "Allow update content over plain http from hosts other than loopback ones");
    run->add_option("--update-public-key", options.manifestPublicKey,
                    "PEM file of the Ed25519 key that signs update manifests (files.txt.sig)")
        ->check(CLI::ExistingFile);

    std::string packDir, packVersion, packKey;
    CLI::App* pack = app.add_subcommand("pack", "Write files.txt and version.txt of a content folder for a release");
    pack->add_option("DIR", packDir, "Content folder")->required()->check(CLI::ExistingDirectory);
    pack->add_option("--version", packVersion, "Content version a.b.c.d")->required();
    std::vector<std::string> packExcludes;
    pack->add_option("--exclude", packExcludes,
                     "Leave out files matching this pattern (repeatable; also one a line in DIR/.packignore)");
    pack->add_option("--sign", packKey, "PEM file of an Ed25519 private key: also write files.txt.sig")
        ->check(CLI::ExistingFile);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    if (pack->parsed()) return quillmoor::runPack(packDir, packVersion, packKey, packExcludes);

    options.pacing = !noPacing;
    options.hotUpdate = !noHotUpdate;
    if (!haveDisplay()) options.headless = true;
    return quillmoor::runShell(options);
}

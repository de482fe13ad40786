// The desktop program: runs the shell on a developer's machine.
#include "app/AppConst.h"
#include "host/RunOptions.h"
#include "hotupdate/ContentPacker.h"
#include "platform/HostActivity.h"
#include "platform/SystemLanguage.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef QM_CONTENT_DIR
#error "QM_CONTENT_DIR must name the repository's content folder"
#endif

namespace {

// An empty variable counts as unset. With HOME=/home/me and no XDG_DATA_HOME the answer is
// /home/me/.local/share; with neither it is the current folder.
std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return ".";
}

// "WxH", each side 1 to 8192 pixels (a larger screen would not fit a phone's memory either);
// false for anything else.
bool parseScreenSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x', so in "800x600x2" the second side is "600x2" and fails on its
    // letter. An upper-case 'X' is not accepted.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto side = [](const std::string& digits, int& out) {
        // Digits only, and at most four of them, so stoi below can neither throw nor overflow.
        // "9999" gets through here and is refused by the range; "0" likewise.
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(digits);
        return out >= 1 && out <= 8192;
    };
    // The width is stored before the height is looked at: "800x" sets the width and still returns
    // false. A caller must not use the numbers after a failure.
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}

// Looks at the environment only and connects to nothing, so a stale DISPLAY still counts as a
// display. An empty variable does not.
bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The options that `run` and `dev` share: where the game writes, the screen, the frames, the
// host, and the developer's aids.
struct SharedRunOptions {
    // Shown as the default in the help. The size the program uses is in RunOptions and is written
    // by the check on --screen, which runs only when the option is given.
    std::string screen = "800x600";
    // Holds the flag as typed; main turns it round into options.pacing.
    bool noPacing = false;
};

// Called once for run and once for dev with the same two objects, which cannot clash because one
// command line has exactly one subcommand. The options keep references to both objects, so they
// must outlive the parse. The defaults must already be in `options`, since capture_default_str
// copies the value of the moment into the help.
void addSharedRunOptions(CLI::App* command, quillmoor::RunOptions& options, SharedRunOptions& shared) {
    command->add_option("--data", options.dataDir,
                        "Writable data directory; the content folder is DIR/quillmoor/")
        ->capture_default_str();
    command->add_flag("--headless", options.headless, "Run without a window (the default without a display)");
    command->add_option("--screenshot", options.screenshot,
                        "Write the last frame to this PNG file (also headless: then it is the only frame drawn)");
    // The check doubles as the parser: it stores width and height as it tests them. For CLI11 an
    // empty string means accepted, and other text is the error to show.
    command->add_option("--screen", shared.screen, "Size of the window, or of the screen when headless, in pixels")
        ->check([&options](const std::string& text) {
            return parseScreenSize(text, options.screenWidth, options.screenHeight)
                       ? std::string()
                       : "expected WIDTHxHEIGHT, each 1 to 8192 pixels, not \"" + text + "\"";
        })
        ->capture_default_str()
        ->type_name("WxH");
    command->add_option("--frames", options.frames, "Quit after N frames, through the normal quit path")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--java-classpath", options.javaClassPath,
                        "Start a Java VM over this class path and call the host activity in it");
    command->add_option("--jvm-library", options.jvmLibrary,
                        "The Java VM's libjvm.so (default: $JAVA_HOME/lib/server/libjvm.so, else the system's "
                        "default Java)");
    command->add_option("--host-class", options.hostClass, "Java class of the host activity")->capture_default_str();
    command->add_option("--host-simple-name", options.hostSimpleName,
                        "Name of the host activity within the application's package")
        ->capture_default_str();
    command->add_option("--app-id", options.appId, "Application identifier")->capture_default_str();
    // The file's existence is checked while parsing, so a mistyped path ends with a usage error
    // before the shell starts.
    command->add_option("--host-answers", options.hostAnswers,
                        "Without a Java VM: JSON file of the desktop host's answers, keyed by method name")
        ->check(CLI::ExistingFile);
    // Zero and negative values are refused, so a given delta moves game time forward in every
    // frame.
    command->add_option("--fixed-delta", options.fixedDelta,
                        "Every frame advances game time by exactly SECONDS, whatever the clock (repeatable runs)")
        ->check(CLI::PositiveNumber)
        ->type_name("SECONDS");
    command->add_flag("--exit-on-script-error", options.exitOnScriptError,
                      "A script error quits at the end of its frame, through the normal quit path, with exit status 3");
    command->add_flag("--no-pacing", shared.noPacing, "Do not wait for the frame time of the target frame rate");
    command->add_option("--app-version", options.appVersion,
                        "Application version text; a new one extracts the packaged content again")
        ->capture_default_str();
    // The bounds are inclusive, so Unknown itself may be given and is the highest number accepted.
    command->add_option("--language", options.language,
                        "Device language number (the platform's numbering, e.g. 10 English, 23 Korean)")
        ->check(CLI::Range(0, static_cast<int>(quillmoor::SystemLanguage::Unknown)));
    command->add_flag("--console", options.console,
                      "Run Lua lines typed on the terminal between frames and print their results; "
                      "lines starting with ':' are commands (:restart, :quit, :help)");
    command->add_option("--profile", options.profile,
                        "Sample the scripts with LuaJIT's profiler and write folded stacks (for a flame graph) "
                        "to FILE when the run ends")
        ->type_name("FILE");
    // A repeated option adds to the list, which keeps the folders in the order they were typed.
    command->add_option("--lua-path", options.luaPaths,
                        "Also search this folder for scripts (after the content's own); repeatable")
        ->check(CLI::ExistingDirectory)
        ->type_name("DIR");
}

}  // namespace

// Turns the command line into the option objects and passes them to the one subcommand that was
// named. A wrong command line gives exit status 2; otherwise the status is that of the help
// request or of the subcommand.
int main(int argc, char** argv) {
    // The words after "--" are the scripts' own (Engine.Application.arguments), never options.
    std::vector<std::string> scriptArguments;
    // Cuts the command line at the first "--" before CLI11 sees it; a later "--" stays among the
    // scripts' words. For "quillmoor run --frames 5 -- level 3", argc falls from 7 to 4 and the
    // scripts get "level" and "3".
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--") {
            // Copied before argc is shortened, because the end of the range is still the old argc.
            scriptArguments.assign(argv + i + 1, argv + argc);
            argc = i;
            break;
        }

    CLI::App app{"quillmoor: the game's native shell on the desktop"};
    // Exactly one subcommand must be given, which is why the dispatch below can test them one
    // after another.
    app.require_subcommand(1);

    // Filled before the options are registered: a registered option overwrites its field only when
    // it is typed, and the help shows the value found here.
    quillmoor::RunOptions options;
    options.dataDir = defaultDataDir();
    options.contentDir = QM_CONTENT_DIR;
    options.updateUrl = quillmoor::AppConst::DefaultHotUpdateUrl;
    options.hostClass = quillmoor::HostActivity::DefaultClassName;
    options.hostSimpleName = quillmoor::HostActivity::DefaultSimpleName;
    options.appId = "com.quillmoor.game";
    options.appVersion = QM_VERSION;
    options.scriptArguments = scriptArguments;
    SharedRunOptions shared;

    CLI::App* run = app.add_subcommand("run", "Boot the shell as a phone does and run the frame loop "
                                              "(script arguments after --)");
    addSharedRunOptions(run, options, shared);
    run->add_option("--content", options.contentDir, "Packaged content directory (a folder packed by quillmoor pack)")
        ->capture_default_str();
    run->add_option("--update-url", options.updateUrl, "URL of the update-control file")->capture_default_str();
    // Typed as a negative so that leaving it out keeps updates on; it is turned round after the
    // parse.
    bool noHotUpdate = false;
    run->add_flag("--no-hot-update", noHotUpdate,
                  "Use the content folder as it is: no extraction, no update check");
    // A value outside 1 to 64 is a usage error and is not clamped.
    run->add_option("--parallel-downloads", options.parallelDownloads, "Update files downloaded at the same time")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    run->add_flag("--allow-http", options.allowInsecureHttp,
                  "Allow update content over plain http from hosts other than loopback ones");
    run->add_option("--update-public-key", options.manifestPublicKey,
                    "PEM file of the Ed25519 key that signs update manifests (files.txt.sig)")
        ->check(CLI::ExistingFile);

    // Kept apart from options.contentDir, which holds the packaged default that the help of run
    // shows. It replaces that value only once dev is known to be the chosen command.
    std::string devDir;
    CLI::App* dev = app.add_subcommand(
        "dev", "Run a content folder as it stands and reload its edits live: no manifest, extraction or update "
               "check; F5 in the window restarts the scripts (script arguments after --)");
    dev->add_option("DIR", devDir, "Content folder (scripts in DIR/lua, the entry DIR/lua/framework/luaMain.lua)")
        ->required()
        ->check(CLI::ExistingDirectory);
    addSharedRunOptions(dev, options, shared);

    // An object of its own, so --data and --fixed-delta of test have their own defaults and do not
    // touch those of run and dev.
    quillmoor::TestOptions tests;
    CLI::App* test = app.add_subcommand(
        "test", "Run the game's Lua tests: every *_spec.lua below DIR, headless, a fresh state each file");
    test->add_option("DIR", tests.dir, "Folder of the *_spec.lua test files (its lua/ folder, when there is one, is on the search path)")
        ->required()
        ->check(CLI::ExistingDirectory);
    test->add_option("--junit", tests.junitFile, "Also write the results to FILE as JUnit XML")->type_name("FILE");
    // No default is captured: an empty folder name is how runTests knows to make a temporary
    // directory and remove it at the end.
    test->add_option("--data", tests.dataDir, "Writable data directory (default: a temporary one, removed afterwards)");
    test->add_option("--fixed-delta", tests.fixedDelta, "The game time that a frame advances, in seconds")
        ->check(CLI::PositiveNumber)
        ->capture_default_str()
        ->type_name("SECONDS");
    test->add_option("--lua-path", tests.luaPaths, "Also search this folder for scripts; repeatable")
        ->check(CLI::ExistingDirectory)
        ->type_name("DIR");

    std::string packDir, packVersion, packKey;
    CLI::App* pack = app.add_subcommand("pack", "Write files.txt and version.txt of a content folder for a release");
    pack->add_option("DIR", packDir, "Content folder")->required()->check(CLI::ExistingDirectory);
    // The form a.b.c.d is only told in the help; the parse asks for some text and does not look at
    // its shape.
    pack->add_option("--version", packVersion, "Content version a.b.c.d")->required();
    std::vector<std::string> packExcludes;
    pack->add_option("--exclude", packExcludes,
                     "Leave out files matching this pattern (repeatable; also one a line in DIR/.packignore)");
    // Without the option the key path stays empty, and that is what runPack receives.
    pack->add_option("--sign", packKey, "PEM file of an Ed25519 private key: also write files.txt.sig")
        ->check(CLI::ExistingFile);

    std::string bundleDir, bundleOutput;
    std::vector<std::string> bundleExcludes;
    CLI::App* bundle = app.add_subcommand(
        "bundle", "Write a folder of assets as a bundle (a zip archive); the same folder gives the same bytes");
    bundle->add_option("DIR", bundleDir, "Folder of the assets; their paths below it are the entry names")->required();
    bundle->add_option("OUT", bundleOutput, "The bundle file to write")->required();
    bundle->add_option("--exclude", bundleExcludes,
                       "Leave out files matching this pattern, as pack does (repeatable; also DIR/.packignore)");

    // The format starts as one of the two words the check allows. The check looks at typed values
    // only, so a new default has to be kept in step with its list by hand.
    std::string apiFormat = "markdown", apiOutput;
    CLI::App* api = app.add_subcommand("api", "Write the script API reference, generated from the bindings");
    api->add_option("--format", apiFormat, "markdown for reading, luals for the Lua language server's annotations")
        ->check(CLI::IsMember({"markdown", "luals"}));
    api->add_option("-o,--output", apiOutput, "Write to this file instead of standard output")->type_name("FILE");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // A request for help arrives as an exception as well. Success derives from ParseError in
        // CLI11, so it has to be caught first, or asking for help would end with status 2.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; its own code is dropped, so every usage error ends
        // with the same status as the check below.
        app.exit(e);
        return 2;
    }
    // Possible only after the parse, when the chosen command is known. The other commands do not
    // receive these words, so they are refused here instead of being dropped silently. A bare "--"
    // with nothing after it leaves the list empty and passes.
    if (!scriptArguments.empty() && !run->parsed() && !dev->parsed()) {
        std::fprintf(stderr, "script arguments after -- are for run and dev only\n");
        return 2;
    }

    // These four commands return here without starting the shell, so what follows concerns run and
    // dev only.
    if (pack->parsed()) return quillmoor::runPack(packDir, packVersion, packKey, packExcludes);
    if (bundle->parsed()) return quillmoor::runBundle(bundleDir, bundleOutput, bundleExcludes);
    if (test->parsed()) return quillmoor::runTests(tests);
    if (api->parsed()) return quillmoor::runApi(apiFormat, apiOutput);

    // Both flags are typed as negatives and stored as positives. The assignment has to follow the
    // parse; before it, the flags still hold their initial false.
    options.pacing = !shared.noPacing;
    options.hotUpdate = !noHotUpdate;
    if (dev->parsed()) {
        options.dev = true;
        // The content folder is the positional DIR, which the parse required and found to exist.
        options.contentDir = devDir;
    }
    // Only ever switches headless on: --headless is respected where a display exists, and a
    // machine without one runs without a window even if the flag was left out.
    if (!haveDisplay()) options.headless = true;
    return quillmoor::runShell(options);
}

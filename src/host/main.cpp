// The desktop program: runs the shell on a developer's machine.
#include "app/AppConst.h"
#include "host/RunOptions.h"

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

    CLI::App* run = app.add_subcommand("run", "Boot the shell and run the frame loop");
    run->add_option("--data", options.dataDir,
                    "Writable data directory; the content folder is DIR/quillmoor/")
        ->capture_default_str();
    run->add_option("--content", options.contentDir, "Packaged content directory")->capture_default_str();
    run->add_option("--update-url", options.updateUrl, "URL of the update-control file")->capture_default_str();
    run->add_flag("--headless", options.headless, "Run without a window (the default without a display)");
    run->add_option("--frames", options.frames, "Quit after N frames, through the normal quit path")
        ->check(CLI::NonNegativeNumber);
    bool noPacing = false;
    run->add_flag("--no-pacing", noPacing, "Do not wait for the frame time of the target frame rate");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    options.pacing = !noPacing;
    if (!haveDisplay()) options.headless = true;
    return quillmoor::runShell(options);
}

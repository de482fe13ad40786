// The host guide's Java host activity: the example game run under `quillmoor dev` with a Java VM
// over the example's MainActivity logs in through it, as it does with the desktop answers file.
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

TEST(GuideJavaHost, ExampleGameLogsInThroughTheVm) {
    testsupport::TempDir dir;
    const fs::path game = dir / "game";
    fs::copy(fs::path(QM_SOURCE_DIR) / "docs/examples/game", game, fs::copy_options::recursive);
    fs::create_directories(game / "bundles");
    testsupport::writeZip((game / "bundles/game_ui.bundle").string(),
                          {{"Login.template", testsupport::readFile(game / "ui/Login.template")}});
    const testsupport::CommandOutcome outcome = testsupport::runCommand(
        std::string(QM_PROGRAM) + " dev " + quoted(game.string()) + " --headless --frames 2250 --exit-on-script-error" +
        " --data " + quoted((dir / "data").string()) + " --java-classpath " + quoted(QM_GUIDE_HOST_JAR) +
        " < /dev/null");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("game: logged in as p-1"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("game: the host's push token is ab|cd"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("game: the advertising id is ga-0000"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("game: all done"), std::string::npos) << outcome.output;
}

}  // namespace

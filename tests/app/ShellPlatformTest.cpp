// The engine's platform types that the shell binds, from the shell's scripts over the desktop
// host: the handheld's vibration and the content's resources folder.
#include "app/HostShell.h"
#include "app/StoragePaths.h"
#include "engine/base/Files.h"
#include "engine/java/DesktopHost.h"

#include <gtest/gtest.h>

namespace quillmoor::testing {
namespace {

class ShellPlatformTest : public HostShell {
protected:
    ShellPlatformTest() { boot(desktop_, "com.example.Main"); }
    ~ShellPlatformTest() override { detach(); }
    engine::DesktopHost desktop_;
};

TEST_F(ShellPlatformTest, VibrationGoesToTheShellsVibratorForTheDefaultDuration) {
    run("Engine.Handheld.vibrate()");
    EXPECT_EQ(log_.count(engine::LogLevel::Info, "host call: com.example.zemandroidutils.ZemAndroidUtils.SetVibrator(400)"),
              1u);
}

TEST_F(ShellPlatformTest, ResourcesComeFromTheResourcesFolderOfTheDataDirectory) {
    engine::files::writeAtomic(StoragePaths::DataPath() + "resources/texts/greeting.txt", "hello");
    run("assert(Engine.Resources.load('texts/greeting', 'TextAsset').text == 'hello')");
}

}  // namespace
}  // namespace quillmoor::testing

/*
 * Checks the one process-wide application object: its desktop defaults, and folder setters that
 * strip trailing slashes, however many there are in the inputs tried.
 */
#include "engine/base/Application.h"

#include <gtest/gtest.h>

using engine::Application;
using engine::Platform;

TEST(Application, DesktopDefaultsAndFoldersWithoutTrailingSlash) {
    auto& app = Application::instance();
    EXPECT_EQ(&app, &Application::instance());
    EXPECT_EQ(app.platform(), Platform::Desktop);
    EXPECT_FALSE(app.isEditor());

    app.setPersistentDataPath("/data/user/");
    app.setStreamingAssetsPath("/pkg/content//");
    EXPECT_EQ(app.persistentDataPath(), "/data/user");
    EXPECT_EQ(app.streamingAssetsPath(), "/pkg/content");

    app.setPlatform(Platform::MacEditor);
    EXPECT_TRUE(app.isEditor());
    // The instance outlives this test, so the platform is put back.
    app.setPlatform(Platform::Desktop);
}

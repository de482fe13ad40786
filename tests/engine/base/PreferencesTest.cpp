/*
 * Exercises a typed key-value store kept in a JSON file. Setters change memory and mark the store
 * dirty; save, or each change while auto-save is on, writes the file. Most tests open another
 * store on the same path to see what really reached the disk. Bad files and failed saves are
 * logged, not thrown.
 */
#include "engine/base/Preferences.h"

#include "engine/base/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace engine;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(Preferences, ValuesSurviveSaveAndReloadWithTheirTypes) {
    TempDir dir;
    const auto path = (dir / "prefs/store.json").string();
    {
        // The first store lives in its own scope, so the second can only know what was saved.
        Preferences prefs(path);
        EXPECT_FALSE(prefs.hasKey("shouldCopyPersistent"));
        prefs.setString("shouldCopyPersistent", "1.0.3");
        prefs.setString("unicode", "\xE4\xB8\xAD\xE6\x96\x87");
        // The smallest int, written as a difference because 2147483648 does not fit an int
        // literal.
        prefs.setInt("count", -2147483647 - 1);
        // A whole float must stay a float in the file: read back as an int, it gives the default 7
        // below.
        prefs.setFloat("whole", 1.0f);
        prefs.setFloat("volume", 0.1f);
        prefs.setInt("gone", 1);
        prefs.deleteKey("gone");
        EXPECT_TRUE(prefs.dirty());
        EXPECT_TRUE(prefs.save());
        EXPECT_FALSE(prefs.dirty());
    }
    Preferences prefs(path);
    EXPECT_EQ(prefs.getString("shouldCopyPersistent"), "1.0.3");
    EXPECT_EQ(prefs.getString("unicode"), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(prefs.getInt("count"), -2147483647 - 1);
    EXPECT_EQ(prefs.getFloat("whole"), 1.0f);
    EXPECT_EQ(prefs.getFloat("volume"), 0.1f);
    EXPECT_FALSE(prefs.hasKey("gone"));
    // A type mismatch or a missing key gives the default.
    EXPECT_EQ(prefs.getInt("whole", 7), 7);
    EXPECT_EQ(prefs.getFloat("count", 2.5f), 2.5f);
    EXPECT_EQ(prefs.getString("count", "d"), "d");
    EXPECT_EQ(prefs.getString("missing"), "");
}

TEST(Preferences, AutoSaveWritesOnEverySetAndNothingBefore) {
    TempDir dir;
    const auto path = (dir / "store.json").string();
    Preferences prefs(path);
    prefs.setAutoSave(true);
    EXPECT_FALSE(std::filesystem::exists(path));
    prefs.setString("curLanguage_hw", "th");
    // A second store on the same path sees the value although save was never called.
    EXPECT_EQ(Preferences(path + "").getString("curLanguage_hw"), "th");
    // Clearing everything is written at once too.
    prefs.deleteAll();
    EXPECT_FALSE(Preferences(path).hasKey("curLanguage_hw"));
}

TEST(Preferences, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* label;
        std::string content;
    };
    // The numbers fail at different limits: 4294967296 is 2^32 and too big for an int, 1e300 fits
    // a double but not a float, and 1e5555 does not even fit a double. One bad value makes the
    // whole file count as unreadable.
    const Case cases[] = {
        {"not json", "{\"a\": 1"},
        {"not an object", "[1, 2]"},
        {"unsupported value", "{\"a\": true}"},
        {"int out of range", "{\"a\": 4294967296}"},
        {"float out of range", "{\"a\": 1e300}"},
        {"number beyond a double", "{\"a\": 1e5555}"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = (dir / "store.json").string();
        writeFile(path, c.content);
        LogCapture log;
        Preferences prefs(path);
        EXPECT_FALSE(prefs.hasKey("a")) << c.label;
        EXPECT_TRUE(log.containsSubstring("preferences " + path + " unreadable: ")) << c.label;
        EXPECT_TRUE(log.containsSubstring("; starting empty")) << c.label;
        // The bad file is moved, not copied: its content survives under the new name, and the save
        // below cannot overwrite it.
        EXPECT_EQ(readFile(path + ".corrupt"), c.content) << c.label;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.label;
        prefs.setInt("a", 1);
        ASSERT_TRUE(prefs.save());
        EXPECT_EQ(Preferences(path).getInt("a"), 1) << c.label;
    }
}

TEST(Preferences, NonFiniteFloatIsRefusedSoTheFileStaysReadable) {
    TempDir dir;
    const auto path = (dir / "store.json").string();
    LogCapture log;
    Preferences prefs(path);
    // JSON has no notation for NaN or infinity.
    prefs.setFloat("f", std::nanf(""));
    prefs.setFloat("g", INFINITY);
    EXPECT_FALSE(prefs.hasKey("f"));
    EXPECT_FALSE(prefs.hasKey("g"));
    EXPECT_EQ(
        log.count(LogLevel::Error, "preferences " + path + ": float for \"f\" is not finite; not stored"),
        1u);
}

TEST(Preferences, FailedSaveIsLoggedAndKeepsTheChanges) {
    TempDir dir;
    writeFile(dir / "blocker", "");
    // The parent of this path is a file, so the store's folder cannot be made.
    const auto path = (dir / "blocker/store.json").string();
    LogCapture log;
    Preferences prefs(path);
    prefs.setInt("a", 3);
    EXPECT_FALSE(prefs.save());
    // Staying dirty shows that the change is still waiting to be written.
    EXPECT_TRUE(prefs.dirty());
    EXPECT_EQ(prefs.getInt("a"), 3);
    EXPECT_TRUE(log.containsSubstring("preferences " + path + " not saved: "));
}

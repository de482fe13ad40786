#pragma once
// A key-value store of int, float and text values kept as a JSON object in one file. Reads come
// from memory; set* marks the store dirty and save() replaces the file atomically (or every set
// saves at once with setAutoSave). A file that cannot be read as a store is moved aside to
// FILE.corrupt and the store starts empty. Used on the main thread only.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    explicit Preferences(std::string path);
    ~Preferences();  // saves what is unsaved
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    const std::string& path() const { return path_; }

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // A missing key, or one holding another type, gives the default.
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Writes the file when something changed; a failed write is logged at error level, the
    // store stays dirty and false is returned.
    bool save();
    bool dirty() const { return dirty_; }
    void setAutoSave(bool autoSave) { autoSave_ = autoSave; }
    bool autoSave() const { return autoSave_; }

    // The file format: parse gives the values or the reason the text is not a store.
    static std::optional<Values> parse(std::string_view text, std::string* reason = nullptr);
    static std::string serialize(const Values& values);

private:
    void set(std::string_view key, Value value);
    void changed();
    void load();

    std::string path_;
    Values values_;
    bool dirty_ = false;
    bool autoSave_ = false;
};

}  // namespace engine

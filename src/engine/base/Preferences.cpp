/*
 * Keeps typed settings (int, float or string) in memory and mirrors them in a JSON file. The
 * constructor loads the file; each change marks the store dirty and, with automatic saving on,
 * writes it at once. Otherwise the change waits for save() or the destructor. The form of a JSON
 * number decides its type on loading, so parse and serialize must agree on how floats are written.
 */
#include "engine/base/Preferences.h"

#include "engine/base/Files.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace engine {

using Json = nlohmann::json;

Preferences::Preferences(std::string path) : path_(std::move(path)) { load(); }

Preferences::~Preferences() {
    if (dirty_) save();
}

// A missing file is normal and leaves the store empty without a log line. Values are taken over
// only when the whole text parsed, so a bad file never leaves half its entries.
void Preferences::load() {
    if (!files::exists(path_)) return;
    std::string reason;
    try {
        if (auto values = parse(files::readText(path_), &reason)) {
            values_ = std::move(*values);
            return;
        }
    } catch (const FileError& e) {
        reason = e.what();
    } catch (const Json::exception& e) {
        reason = std::string("not valid JSON: ") + e.what();
    }
    log::error("preferences {} unreadable: {}; starting empty", path_, reason);
    const std::string aside = path_ + ".corrupt";
    // Moves the unreadable file out of the way, so that the next save does not overwrite what
    // could still be rescued by hand.
    if (std::rename(path_.c_str(), aside.c_str()) != 0)
        log::error("preferences {} not kept aside as {}: {}", path_, aside, std::strerror(errno));
}

// All or nothing: one unsuitable value refuses the whole text. The reason may be null when the
// caller does not want it.
std::optional<Preferences::Values> Preferences::parse(std::string_view text, std::string* reason) {
    auto refuse = [&](std::string why) -> std::optional<Values> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    Json document = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return refuse("not valid JSON");
    if (!document.is_object()) return refuse("not a JSON object");
    Values values;
    for (auto& [key, value] : document.items()) {
        // True for signed and unsigned alike. 3000000000 is above 2147483647, so it is refused
        // rather than wrapped to a negative int.
        if (value.is_number_integer()) {
            // Unsigned values beyond int64 arrive as number_unsigned; both must fit an int.
            bool fits = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                            : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (!fits) return refuse("value of \"" + key + "\" is out of the int range");
            values.emplace(key, static_cast<int>(value.get<std::int64_t>()));
        } else if (value.is_number_float()) {
            double number = value.get<double>();
            // Written as a negated test so that NaN would be refused too. 1e39 fits a double but
            // not a float, and is refused.
            if (!(std::abs(number) <= double(std::numeric_limits<float>::max())))
                return refuse("value of \"" + key + "\" is out of the float range");
            values.emplace(key, static_cast<float>(number));
        } else if (value.is_string()) {
            values.emplace(key, value.get<std::string>());
        } else {
            // Booleans, null, arrays and nested objects end up here.
            return refuse("value of \"" + key + "\" is not an int, float or string");
        }
    }
    return values;
}

std::string Preferences::serialize(const Values& values) {
    Json document = Json::object();
    for (auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value)) document[key] = *i;
        // A float is written with a fraction or exponent so it reads back as a float.
        else if (auto* f = std::get_if<float>(&value)) document[key] = static_cast<double>(*f);
        else document[key] = std::get<std::string>(value);
    }
    // Invalid UTF-8 in a string is replaced with U+FFFD instead of making dump throw, so such a
    // string reads back changed.
    return document.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Removing an absent key is no change, so it causes no write.
    if (it == values_.end()) return;
    values_.erase(it);
    changed();
}

void Preferences::deleteAll() {
    values_.clear();
    changed();
}

// Types are not converted: after setFloat("a", 1), getInt("a", 7) gives 7, the same as for a
// missing key. The other getters work alike.
int Preferences::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    auto* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float Preferences::getFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    auto* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    auto* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

void Preferences::setInt(std::string_view key, int value) { set(key, value); }
void Preferences::setFloat(std::string_view key, float value) {
    // JSON has no infinities or NaN; storing one would make the file unreadable.
    if (!std::isfinite(value)) {
        log::error("preferences {}: float for \"{}\" is not finite; not stored", path_, key);
        return;
    }
    set(key, value);
}
void Preferences::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

// Replaces the type along with the value, so a key can turn from int to string. Storing an equal
// value still counts as a change.
void Preferences::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) values_.emplace(std::string(key), std::move(value));
    else it->second = std::move(value);
    changed();
}

void Preferences::changed() {
    // Must come before save(), which returns at once when nothing is dirty.
    dirty_ = true;
    if (autoSave_) save();
}

// True also when there was nothing to write. After a failure the store stays dirty, so a later
// save() or the destructor tries again.
bool Preferences::save() {
    if (!dirty_) return true;
    try {
        files::writeAtomic(path_, serialize(values_));
    } catch (const FileError& e) {
        log::error("preferences {} not saved: {}", path_, e.what());
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace engine

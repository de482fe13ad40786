/*
 * Turns the JSON text of a material into a Material, or into one reason why it cannot be. parse()
 * limits the size, reads the JSON, then fills the material section by section, while the helpers
 * check kind, length and range and throw through refuse(). The `what` passed along names the place
 * for the message. The material is handed out at the very end, so a failure halfway drops the
 * partly filled one.
 */
#include "engine/render/MaterialFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace engine {
namespace {

using nlohmann::json;

// Each failure is thrown as its reason and caught once in parse().
[[noreturn]] void refuse(const std::string& reason) { throw std::runtime_error(reason); }

float number(const json& j, const std::string& what) {
    if (!j.is_number()) refuse(fmt::format("{} is not a number", what));
    const double v = j.get<double>();
    // The bound lies just under the largest float, about 3.4e38, so the cast below cannot
    // overflow: 1e39 is a finite double but is refused.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) refuse(fmt::format("{} is not a finite number", what));
    return static_cast<float>(v);
}

// Between `least` and `most` numbers, returned padded with `fill`.
std::array<float, 4> numbers(const json& j, size_t least, size_t most, float fill, const std::string& what) {
    // Callers keep `most` at 4 or less; this check is what keeps out[i] inside the array.
    if (!j.is_array() || j.size() < least || j.size() > most)
        refuse(least == most ? fmt::format("{} is not a list of {} numbers", what, least)
                             : fmt::format("{} is not a list of {} to {} numbers", what, least, most));
    // With fill 1, the colour [1, 0.5, 0.5] comes back as 1, 0.5, 0.5, 1.
    std::array<float, 4> out{fill, fill, fill, fill};
    for (size_t i = 0; i < j.size(); ++i) out[i] = number(j[i], fmt::format("{} [{}]", what, i));
    return out;
}

// Returns its own argument, so the loops in parse() run over part of `root` and not over a copy.
const json& object(const json& j, const std::string& what) {
    if (!j.is_object()) refuse(fmt::format("{} is not an object", what));
    // Counted for each object on its own: 256 floats and 256 colours pass together.
    if (j.size() > MaterialFile::kMaxProperties)
        refuse(fmt::format("{} has {} entries, more than {}", what, j.size(), MaterialFile::kMaxProperties));
    return j;
}

// A misspelt key would otherwise be dropped silently and leave its default in place.
void onlyKeys(const json& j, std::initializer_list<const char*> known, const std::string& what) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) refuse(fmt::format("{}: unknown key \"{}\"", what, it.key()));
    }
}

}  // namespace

// `error` is written on failure alone, so judge success by the returned pointer.
std::shared_ptr<Material> MaterialFile::parse(std::string_view text, const std::string& name,
                                              const TextureLookup& textures, std::string& error) {
    // Tested before parsing, so an oversized text costs no parsing work.
    if (text.size() > kMaxBytes) {
        error = fmt::format("{} bytes, more than the {} a material may have", text.size(), kMaxBytes);
        return nullptr;
    }
    try {
        const json root = json::parse(text.begin(), text.end());
        object(root, "the material");
        onlyKeys(root, {"shader", "renderQueue", "floats", "colors", "vectors", "textures"}, "the material");
        const auto shader = root.find("shader");
        // The order matters: get_ref() may run only once the value is known to exist and to be a
        // string.
        if (shader == root.end() || !shader->is_string() || shader->get_ref<const std::string&>().empty())
            refuse("no \"shader\" name");
        auto material = std::make_shared<Material>(shader->get<std::string>());
        material->setName(name);
        if (auto q = root.find("renderQueue"); q != root.end()) {
            // 2450.0 counts as a float to the JSON library and is refused. Without the key the
            // material keeps -1.
            if (!q->is_number_integer() || q->get<int64_t>() < -1 || q->get<int64_t>() > 5000)
                refuse("\"renderQueue\" is not a queue from -1 to 5000");
            material->setRenderQueue(static_cast<int>(q->get<int64_t>()));
        }
        if (auto f = root.find("floats"); f != root.end())
            for (auto& [key, value] : object(*f, "\"floats\"").items())
                material->setFloat(key, number(value, fmt::format("float \"{}\"", key)));
        if (auto c = root.find("colors"); c != root.end())
            for (auto& [key, value] : object(*c, "\"colors\"").items()) {
                const auto v = numbers(value, 3, 4, 1, fmt::format("colour \"{}\"", key));
                material->setColor(key, Color{v[0], v[1], v[2], v[3]});
            }
        if (auto v = root.find("vectors"); v != root.end())
            for (auto& [key, value] : object(*v, "\"vectors\"").items()) {
                // Exactly four are required, so the fill is never seen here.
                const auto n = numbers(value, 4, 4, 0, fmt::format("vector \"{}\"", key));
                material->setVector(key, Vector4{n[0], n[1], n[2], n[3]});
            }
        if (auto t = root.find("textures"); t != root.end())
            for (auto& [key, value] : object(*t, "\"textures\"").items()) {
                const std::string what = fmt::format("texture \"{}\"", key);
                object(value, what);
                onlyKeys(value, {"texture", "scale", "offset"}, what);
                // Scale and offset may go in before the texture, because setTexture() leaves them
                // alone in the slot.
                if (auto scale = value.find("scale"); scale != value.end()) {
                    const auto s = numbers(*scale, 2, 2, 0, what + " scale");
                    material->setTextureScale(key, {s[0], s[1]});
                }
                if (auto offset = value.find("offset"); offset != value.end()) {
                    const auto o = numbers(*offset, 2, 2, 0, what + " offset");
                    material->setTextureOffset(key, {o[0], o[1]});
                }
                auto entry = value.find("texture");
                // A missing or null texture still makes the slot, so hasProperty() finds the name
                // and the scale and offset are kept.
                if (entry == value.end() || entry->is_null()) {
                    material->setTexture(key, nullptr);
                    continue;
                }
                if (!entry->is_string()) refuse(what + ": \"texture\" is not an entry name");
                // Calling an empty std::function would throw; without a lookup a named texture
                // counts as not found and refuses the material.
                std::shared_ptr<Texture2D> texture = textures ? textures(entry->get<std::string>()) : nullptr;
                if (!texture) refuse(fmt::format("{}: no texture \"{}\" in the bundle", what, entry->get<std::string>()));
                material->setTexture(key, std::move(texture));
            }
        return material;
    } catch (const json::exception& e) {
        // json::exception derives from std::exception, so this handler has to come before the
        // general one, which receives the reasons from refuse().
        error = fmt::format("not JSON: {}", e.what());
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

}  // namespace engine

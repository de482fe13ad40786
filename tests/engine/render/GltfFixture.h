#pragma once
// Writes small glTF models for the tests: buffers filled from typed lists, accessors over them,
// and the document as .gltf JSON (the buffer embedded as a data: URI, or named as a file) or as
// a .glb.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gltftest {

inline std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out += digits[(v >> (6 * k)) & 63];
    }
    if (size_t rest = bytes.size() - i) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (rest == 2 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += rest == 2 ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

struct Fixture {
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
    std::string bin;

    // A buffer view over `values` appended to the buffer (4-byte aligned).
    template <class T>
    int view(const std::vector<T>& values) {
        while (bin.size() % 4) bin += '\0';
        size_t offset = bin.size();
        bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        return int(doc["bufferViews"].size()) - 1;
    }
    int accessor(int view, int componentType, size_t count, const char* type) {
        doc["accessors"].push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return int(doc["accessors"].size()) - 1;
    }
    int floats(const std::vector<float>& values, const char* type, int perElement) {
        return accessor(view(values), 5126, values.size() / size_t(perElement), type);
    }
    int indices(const std::vector<uint16_t>& values) { return accessor(view(values), 5123, values.size(), "SCALAR"); }
    int bytesView(const std::string& bytes) {
        return view(std::vector<char>(bytes.begin(), bytes.end()));
    }

    // The document with the buffer as a data: URI, or named `bufferUri`.
    std::string gltf(const std::string& bufferUri = "") {
        nlohmann::json d = doc;
        d["buffers"] = {{{"byteLength", bin.size()},
                         {"uri", bufferUri.empty() ? "data:application/octet-stream;base64," + base64(bin) : bufferUri}}};
        return d.dump();
    }
    std::string glb() {
        nlohmann::json d = doc;
        d["buffers"] = {{{"byteLength", bin.size()}}};
        std::string json = d.dump();
        while (json.size() % 4) json += ' ';
        std::string data = bin;
        while (data.size() % 4) data += '\0';
        std::string out = "glTF";
        auto u32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        u32(2);
        u32(uint32_t(12 + 8 + json.size() + 8 + data.size()));
        u32(uint32_t(json.size()));
        u32(0x4E4F534A);
        out += json;
        u32(uint32_t(data.size()));
        u32(0x004E4942);
        out += data;
        return out;
    }
};

}  // namespace gltftest

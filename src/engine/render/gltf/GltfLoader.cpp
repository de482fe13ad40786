/*
 * Turns glTF bytes, text or binary, into a GltfModel, or into a null result with one line of
 * reason. load() lets tinygltf parse while BundleFiles answers its file requests from the asset
 * source and ViewCheck proves buffer views before image bytes are copied. A Converter then fills
 * GltfModel::Contents stage by stage, later stages using the indices and objects that earlier ones
 * stored. Positions, normals, rotations and matrices are mirrored along z on the way, and triangle
 * winding is reversed to match. Broken input is thrown as a Refusal from any depth and ends in
 * load()'s catch, so a half-built model is never returned.
 */
#include "engine/render/gltf/GltfLoader.h"

#include "engine/assets/BundleArchive.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gltf/TinyGltf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace engine {
namespace {

// The one set of limits that setLimits() overwrites and load() hands to its Converter by
// reference. As a function-local static it is built on first use, so it does not depend on the
// order in which globals are initialised.
GltfLimits& currentLimits() {
    static GltfLimits limits;
    return limits;
}

// Every refusal is thrown as one of these and caught by load().
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Being noreturn, it can end a branch or a function that would otherwise need a value: topology()
// finishes with it, and animation() leaves `width` and `mode` unset on the branches that refuse.
[[noreturn]] void refuse(const std::string& why) { throw Refusal(why); }

// Labels a part of the model for messages and for default names, so item("mesh", 3) gives "mesh
// 3".
std::string item(const char* kind, size_t index) { return std::string(kind) + " " + std::to_string(index); }

// --- The bundle as the parser's file system -------------------------------------------------

// The parser asks for "uri" and then "./uri" (relative to an empty base folder); both mean the
// entry beside the model. The first URI that leaves the bundle is remembered and refuses the
// model, whatever the parser makes of the missing file.
struct BundleFiles {
    // Borrowed from load()'s caller and set before parsing starts; exists() dereferences it
    // without a null check.
    const AssetSource* source = nullptr;
    std::string folder;  // of the model's entry, with a trailing "/" (or empty)
    // Holds the first refusal only. load() reads it before the parser's own error, because the
    // parser sees a refused URI merely as a file that does not exist.
    std::string refused;
    // Filled by exists() and emptied by readWhole(), so an entry's bytes stay here only between
    // those two calls.
    std::map<std::string, std::string, std::less<>> read;  // entry name -> bytes, until taken

    // The entry a URI names, or empty (and `refused` set) when it leaves the bundle.
    std::string entryFor(std::string uri) {
        // Both spellings the parser tries must give the same entry name, since that name is the
        // key into `read`. One leading "./" goes here; further "." parts are dropped in the loop
        // below.
        if (uri.rfind("./", 0) == 0) uri.erase(0, 2);
        // Records the reason unless an earlier one is already there, and returns the empty string
        // that callers take as "no entry". The message shows the URI after its leading "./" was
        // removed.
        auto leaves = [&](const char* why) {
            if (refused.empty()) refused = "URI \"" + uri + "\" " + why;
            return std::string();
        };
        if (uri.empty()) return leaves("is empty");
        if (uri.front() == '/' || uri.front() == '\\') return leaves("is an absolute path");
        // Any colon is refused, wherever it stands, so "http:" and drive letters such as "C:" both
        // end here.
        if (uri.find(':') != std::string::npos) return leaves("names a scheme other than data:");
        if (uri.find('\\') != std::string::npos) return leaves("has a backslash");
        std::string path = folder;
        size_t start = 0;
        // Rebuilds the path part by part. With folder "models/", the URI "tex//./a.png" has the
        // parts "tex", "", "." and "a.png" and gives "models/tex/a.png/", whose last slash is cut
        // after the loop. With `<=` the empty part after a trailing slash is visited too and
        // skipped.
        while (start <= uri.size()) {
            size_t end = std::min(uri.find('/', start), uri.size());
            std::string_view part(uri.data() + start, end - start);
            // Refused even where the path would stay inside the bundle, as in "a/../b.png"; the
            // parts are never resolved against each other.
            if (part == "..") return leaves("leaves the bundle (\"..\")");
            if (!part.empty() && part != ".") {
                path += part;
                path += '/';
            }
            start = end + 1;
        }
        if (!path.empty()) path.pop_back();
        // The joined path, folder included, must also pass the bundle's own rule for entry names,
        // whatever the checks on the single parts let through.
        if (!isSafeEntryName(path)) return leaves("is no entry name of the bundle");
        return path;
    }

    // Answers by actually reading the entry and keeping its bytes, because the source offers a
    // read and no separate test for presence. readWhole() then hands over those bytes without a
    // second read.
    static bool exists(const std::string& uri, void* user) {
        auto& self = *static_cast<BundleFiles*>(user);
        std::string entry = self.entryFor(uri);
        if (entry.empty()) return false;
        // The parser may ask for a file more than once before it reads it; the bytes already held
        // answer that.
        if (self.read.count(entry)) return true;
        std::string error;
        // An asset source may come without a readEntry function. Then every external file counts
        // as missing, and only data inside the model itself can be used.
        std::optional<std::string> bytes = self.source->readEntry ? self.source->readEntry(entry, error) : std::nullopt;
        if (!bytes) return false;
        self.read.emplace(entry, std::move(*bytes));
        return true;
    }
    // Entry names need no expansion of "~" or variables, so the path goes back unchanged.
    static std::string expand(const std::string& path, void*) { return path; }
    // Works only after exists() has said yes to the same URI, since it looks in `read` and never
    // asks the source. A refused URI gives the empty name, which exists() never stores, so it is
    // not found here either.
    static bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& uri, void* user) {
        auto& self = *static_cast<BundleFiles*>(user);
        auto it = self.read.find(self.entryFor(uri));
        if (it == self.read.end()) {
            if (err) *err = "not in the bundle";
            return false;
        }
        out->assign(it->second.begin(), it->second.end());
        // The parser now has its own copy, so this one is dropped. A later URI naming the same
        // entry makes exists() read it from the source again.
        self.read.erase(it);
        return true;
    }
    // The callback set has a slot for writing; this fills it with a plain failure.
    static bool write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
        if (err) *err = "models are read only";
        return false;
    }
};

// --- Declared sizes, before the parser trusts them --------------------------------------------

// The first buffer view that does not lie inside its buffer, as a reason to refuse the model;
// empty when every view does. The parser makes each buffer's data exactly its declared length,
// or refuses it.
std::string viewPastItsBuffer(const tinygltf::Model& model) {
    for (size_t i = 0; i < model.bufferViews.size(); ++i) {
        const tinygltf::BufferView& view = model.bufferViews[i];
        if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size())
            return item("buffer view", i) + ": no buffer " + std::to_string(view.buffer);
        const size_t bufferLength = model.buffers[size_t(view.buffer)].data.size();
        // Compares by subtracting, so a huge offset plus length cannot wrap round and look small.
        // With a 10-byte buffer, offset 8 and length 5, the test is 5 > 10 - 8 and the view is
        // reported. The first half guarantees that the subtraction does not go below zero.
        if (view.byteOffset > bufferLength || view.byteLength > bufferLength - view.byteOffset)
            return item("buffer view", i) + " (bytes " + std::to_string(view.byteOffset) + " to " +
                   std::to_string(view.byteOffset + view.byteLength) + ") lies past its buffer's " +
                   std::to_string(bufferLength) + " bytes";
    }
    return {};
}

// The parser hands an image's buffer view to the image callback without checking that the view
// lies inside its buffer, so the callback checks every view first; the buffers and views are
// parsed by then. A model without images has its views checked after parsing.
struct ViewCheck {
    // Points at the model being parsed, which the parser is still filling when the image callback
    // first calls run().
    const tinygltf::Model* model = nullptr;
    bool done = false;
    std::string refused;

    void run() {
        // The check covers all views at once, so the first image pays for it and later images, and
        // load() itself, reuse the stored result.
        if (done) return;
        done = true;
        refused = viewPastItsBuffer(*model);
    }
};

// Images stay encoded until the conversion decodes the ones that textures use.
bool keepEncodedImage(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                      const unsigned char* bytes, int size, void* user) {
    auto* views = static_cast<ViewCheck*>(user);
    views->run();
    // Returning false stops the parse before the image's bytes are touched. No message is needed
    // here, because load() reports `refused` ahead of the parser's error.
    if (!views->refused.empty()) return false;
    if (size < 0) {  // the parser's length of a view beyond 2 GiB
        if (err) *err += "an image beyond 2 GiB";
        return false;
    }
    // `image->image` holds the bytes of the encoded file here, not pixels. Converter::textures()
    // relies on that when it passes them to Texture2D::loadFromMemory().
    image->image.assign(bytes, bytes + size);
    return true;
}

// --- Accessors ------------------------------------------------------------------------------

// An accessor's elements, checked to lie inside their buffer view and buffer.
struct Elements {
    // Points into the parsed model's buffer data without owning it, so an Elements value must not
    // outlive that model.
    const uint8_t* base = nullptr;  // null: every component reads 0 (no buffer view)
    // `stride` is the distance in bytes from one element to the next. It stays 0 when `base` is
    // null, where component() returns before using it.
    size_t count = 0, stride = 0;
    int componentType = 0, componentSize = 0, components = 0;
    bool normalized = false;

    // Reads component c of element i as a double, whatever its stored type. Neither i nor c is
    // checked, so callers stay below `count` and `components`; elements() has proved that range to
    // be readable.
    double component(size_t i, int c) const {
        if (!base) return 0;
        const uint8_t* at = base + i * stride + size_t(c) * size_t(componentSize);
        // Copies the bytes out instead of casting the pointer, since the file's offsets need not
        // suit the alignment of the type.
        auto read = [at](auto v) {
            std::memcpy(&v, at, sizeof v);
            return v;
        };
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: return read(float{});
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? read(uint8_t{}) / 255.0 : read(uint8_t{});
            // Signed types have one more value below zero than above: -128 / 127 is about -1.008,
            // so the result is held at -1.
            case TINYGLTF_COMPONENT_TYPE_BYTE: return normalized ? std::max(read(int8_t{}) / 127.0, -1.0) : read(int8_t{});
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return normalized ? read(uint16_t{}) / 65535.0 : read(uint16_t{});
            case TINYGLTF_COMPONENT_TYPE_SHORT:
                return normalized ? std::max(read(int16_t{}) / 32767.0, -1.0) : read(int16_t{});
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return read(uint32_t{});
            case TINYGLTF_COMPONENT_TYPE_INT: return read(int32_t{});
        }
        return 0;
    }
    // Passing through double loses nothing, as a double represents every 32-bit integer exactly.
    // mesh() makes sure the component type is an unsigned integer before it calls this.
    uint32_t index(size_t i) const { return static_cast<uint32_t>(component(i, 0)); }
};

// The single way from an accessor index to readable data: it refuses a wrong index, type, count or
// byte range, so the loops that follow need no checks per element. `what` names the user of the
// accessor in messages, and `maxCount` is how many elements that user can still accept.
Elements elements(const tinygltf::Model& model, int index, int wantType, size_t maxCount, const std::string& what) {
    if (index < 0 || size_t(index) >= model.accessors.size()) refuse(what + ": no accessor " + std::to_string(index));
    const tinygltf::Accessor& a = model.accessors[size_t(index)];
    std::string name = what + " (" + item("accessor", size_t(index)) + ")";
    if (a.sparse.isSparse) refuse(name + ": sparse accessors are not read");
    if (a.type != wantType)
        refuse(name + ": " + std::to_string(tinygltf::GetNumComponentsInType(uint32_t(wantType))) +
               " components expected");
    // Checked before callers size their arrays by the count, and before the byte range is computed
    // from it.
    if (a.count > maxCount) refuse(name + ": " + std::to_string(a.count) + " elements, beyond the limit of " +
                                   std::to_string(maxCount));
    Elements e;
    e.count = a.count;
    e.componentType = a.componentType;
    e.normalized = a.normalized;
    e.componentSize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    e.components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    // Doubles are the parser's own extension, not glTF's.
    if (e.componentSize <= 0 || e.components <= 0 || a.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE)
        refuse(name + ": unknown component type");
    // `count`, `components` and the component type are already set, so callers treat such an
    // accessor like any other and component() supplies the zeros.
    if (a.bufferView < 0) return e;  // all zeros, as glTF says
    if (size_t(a.bufferView) >= model.bufferViews.size()) refuse(name + ": no buffer view " + std::to_string(a.bufferView));
    const tinygltf::BufferView& view = model.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size())
        refuse(name + ": no buffer " + std::to_string(view.buffer));
    const auto& data = model.buffers[size_t(view.buffer)].data;
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        refuse(name + ": its buffer view lies past its buffer");
    size_t elementSize = size_t(e.componentSize) * size_t(e.components);
    // A byteStride of 0 means tightly packed: three floats then follow each other every 12 bytes.
    e.stride = view.byteStride ? view.byteStride : elementSize;
    if (e.stride < elementSize) refuse(name + ": a stride shorter than an element");
    // count is within the limits, so this cannot overflow.
    size_t end = e.count ? a.byteOffset + (e.count - 1) * e.stride + elementSize : 0;
    // The last element needs only its own size and not a full stride. Ten elements of 12 bytes at
    // stride 24 from offset 0 end at 9 * 24 + 12 = 228, so a view of 228 bytes is enough. An empty
    // accessor has end 0, but its offset must still lie within the view.
    if (a.byteOffset > view.byteLength || end > view.byteLength)
        refuse(name + ": " + std::to_string(e.count) + " elements reach past its buffer view's " +
               std::to_string(view.byteLength) + " bytes");
    e.base = data.data() + view.byteOffset + a.byteOffset;
    return e;
}

// --- Space ----------------------------------------------------------------------------------

Vector3 mirrored(Vector3 v) { return {v.x, v.y, -v.z}; }
// Mirroring z turns rotations about x and y the other way and leaves those about z alone, hence
// the two changed signs. animation() repeats this rule on single components, so the two must stay
// in step.
Quaternion mirrored(Quaternion q) { return {-q.x, -q.y, q.z, q.w}; }

// S M S with S = diag(1, 1, -1), from glTF's column-major numbers.
Matrix4x4 mirroredMatrix(const double* numbers) {
    Matrix4x4 m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // An entry changes sign when exactly one of its row and column is the z one. The z
            // translation (column 3, row 2) flips, while the z diagonal (column 2, row 2) is
            // negated twice and stays.
            float sign = ((c == 2) != (r == 2)) ? -1.0f : 1.0f;
            m.m[c][r] = float(numbers[c * 4 + r]) * sign;
        }
    return m;
}

// Translation, rotation and scale of an affine matrix without shear.
void decompose(const Matrix4x4& m, Vector3& t, Quaternion& q, Vector3& s) {
    // m.m is indexed [column][row], so column 3 is the translation and columns 0 to 2 are the
    // scaled axes.
    t = {m.m[3][0], m.m[3][1], m.m[3][2]};
    Vector3 c[3];
    for (int i = 0; i < 3; ++i) c[i] = {m.m[i][0], m.m[i][1], m.m[i][2]};
    s = {c[0].magnitude(), c[1].magnitude(), c[2].magnitude()};
    // Lengths cannot show a reflection, but a negative determinant does. Giving the minus sign to
    // x makes the division below turn column 0 round, which leaves a proper rotation for the
    // quaternion.
    if (Vector3::dot(Vector3::cross(c[0], c[1]), c[2]) < 0) s.x = -s.x;
    for (int i = 0; i < 3; ++i) {
        float k = (&s.x)[i];
        // An axis scaled to zero has no direction to recover, so its column stays zero and a
        // division by zero is avoided.
        if (k != 0) c[i] = c[i] * (1.0f / k);
    }
    // R(row, column) = c[column] component row.
    float r00 = c[0].x, r11 = c[1].y, r22 = c[2].z;
    float trace = r00 + r11 + r22;
    // Each branch derives first the quaternion component that is large for this matrix, because
    // the others are divided by it and a small one would magnify rounding. For the identity the
    // trace is 3, k is 4, and w becomes 0.25 * 4 = 1.
    if (trace > 0) {
        float k = std::sqrt(trace + 1.0f) * 2;
        q = {(c[1].z - c[2].y) / k, (c[2].x - c[0].z) / k, (c[0].y - c[1].x) / k, 0.25f * k};
    } else if (r00 > r11 && r00 > r22) {
        float k = std::sqrt(1.0f + r00 - r11 - r22) * 2;
        q = {0.25f * k, (c[1].x + c[0].y) / k, (c[2].x + c[0].z) / k, (c[1].z - c[2].y) / k};
    } else if (r11 > r22) {
        float k = std::sqrt(1.0f + r11 - r00 - r22) * 2;
        q = {(c[1].x + c[0].y) / k, 0.25f * k, (c[2].y + c[1].z) / k, (c[2].x - c[0].z) / k};
    } else {
        float k = std::sqrt(1.0f + r22 - r00 - r11) * 2;
        q = {(c[2].x + c[0].z) / k, (c[2].y + c[1].z) / k, 0.25f * k, (c[0].y - c[1].x) / k};
    }
    q = q.normalized();
}

// --- The conversion -------------------------------------------------------------------------

class Converter {
public:
    // Keeps references to all four arguments, so they must live until run() returns. load() builds
    // the Converter and runs it within one statement.
    Converter(const tinygltf::Model& in, GltfModel::Contents& out, const GltfLimits& limits, const std::string& name)
        : in_(in), out_(out), limits_(limits), name_(name) {}

    void run() {
        // These counts are tested before any stage starts, so no array is sized from a count
        // beyond the limits.
        auto bounded = [&](size_t count, const char* what) {
            if (count > limits_.maxItems)
                refuse(std::to_string(count) + " " + what + ", beyond the limit of " + std::to_string(limits_.maxItems));
        };
        bounded(in_.meshes.size(), "meshes");
        bounded(in_.materials.size(), "materials");
        bounded(in_.textures.size(), "textures");
        bounded(in_.images.size(), "images");
        bounded(in_.skins.size(), "skins");
        bounded(in_.animations.size(), "animations");
        if (in_.nodes.size() > limits_.maxNodes)
            refuse(std::to_string(in_.nodes.size()) + " nodes, beyond the limit of " + std::to_string(limits_.maxNodes));
        // The order matters. Materials look up out_.textures, meshes look up out_.materials, nodes
        // need the meshes' blend shapes, skins walk the finished nodes, and animations need node
        // paths and shape names.
        textures();
        materials();
        for (size_t i = 0; i < in_.meshes.size(); ++i) mesh(i);
        nodes();
        skins();
        for (size_t i = 0; i < in_.animations.size(); ++i) animation(i);
    }

private:
    // Fills out_.textures with one entry for each glTF texture, in the same order, so a texture
    // index from the file can be used on it directly.
    void textures() {
        // One slot per image: two textures naming the same image share a single Texture2D, and an
        // image that no texture names is never decoded.
        std::vector<std::shared_ptr<Texture2D>> decoded(in_.images.size());
        for (size_t i = 0; i < in_.textures.size(); ++i) {
            int source = in_.textures[i].source;
            if (source < 0 || size_t(source) >= in_.images.size()) refuse(item("texture", i) + ": no image " + std::to_string(source));
            const tinygltf::Image& image = in_.images[size_t(source)];
            std::string what = item("image", size_t(source)) + (image.uri.empty() ? "" : " (\"" + image.uri + "\")");
            if (!decoded[size_t(source)]) {
                // An image whose file was not found arrives here without bytes. It refuses the
                // model only because a texture uses it.
                if (image.image.empty()) refuse(what + ": not in the bundle");
                decoded[size_t(source)] = Texture2D::loadFromMemory(image.image, name_ + " " + what);
                if (!decoded[size_t(source)]) refuse(what + ": not a PNG or JPEG image this build can read");
                decoded[size_t(source)]->setName(!image.name.empty() ? image.name : what);
            }
            out_.textures.push_back(decoded[size_t(source)]);
        }
    }

    // Takes the base colour and its texture from each glTF material; nothing else of the material
    // is read here. out_.materials keeps the file's order, since mesh() indexes it with the
    // primitive's material number.
    void materials() {
        for (size_t i = 0; i < in_.materials.size(); ++i) {
            const tinygltf::Material& m = in_.materials[i];
            auto material = std::make_shared<Material>("Standard");
            material->setName(m.name.empty() ? item("material", i) : m.name);
            const auto& pbr = m.pbrMetallicRoughness;
            // A factor that does not have four numbers is ignored and leaves the material's own
            // colour in place.
            if (pbr.baseColorFactor.size() == 4)
                material->setColor(Color{float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                         float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])});
            if (int t = pbr.baseColorTexture.index; t >= 0) {
                if (size_t(t) >= out_.textures.size()) refuse(item("material", i) + ": no texture " + std::to_string(t));
                material->setMainTexture(out_.textures[size_t(t)]);
            }
            out_.materials.push_back(std::move(material));
        }
    }

    // Joins all primitives of a glTF mesh into one Mesh: their vertices are appended to shared
    // arrays, and each primitive becomes one index part with one material. The arrays are handed
    // to the Mesh only at the end, when all primitives have been checked.
    void mesh(size_t meshIndex) {
        const tinygltf::Mesh& m = in_.meshes[meshIndex];
        std::string what = item("mesh", meshIndex);
        if (m.primitives.size() > limits_.maxItems) refuse(what + ": too many primitives");
        auto mesh = std::make_shared<Mesh>(m.name.empty() ? name_ + " " + what : m.name);
        std::vector<Vector3> positions, normals;
        std::vector<Vector2> uv, uv2;
        std::vector<Color32> colors;
        std::vector<BoneWeight> weights;
        // Set once any primitive brings the attribute. The whole mesh then gets that array, with
        // default values for the vertices of primitives without it; an attribute that no primitive
        // has is not set at all.
        bool hasNormals = false, hasUv = false, hasUv2 = false, hasColors = false, hasWeights = false;
        struct Part {
            std::vector<uint32_t> indices;
            MeshTopology topology;
        };
        std::vector<Part> parts;
        GltfModel::ModelMesh entry;
        // Blend shapes belong to the whole mesh, so primitive 0 sets their number and each other
        // primitive must match it.
        size_t targets = m.primitives.empty() ? 0 : m.primitives.front().targets.size();
        if (targets > limits_.maxItems) refuse(what + ": too many morph targets");
        std::vector<BlendShape> shapes(targets);
        std::vector<bool> shapeNormals(targets, false);

        for (size_t p = 0; p < m.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = m.primitives[p];
            std::string where = what + " primitive " + std::to_string(p);
            auto attribute = [&](const char* key, int type) -> std::optional<Elements> {
                auto it = prim.attributes.find(key);
                if (it == prim.attributes.end()) return std::nullopt;
                return elements(in_, it->second, type, limits_.maxVertices - vertexTotal_, where + " " + key);
            };
            std::optional<Elements> pos = attribute("POSITION", TINYGLTF_TYPE_VEC3);
            if (!pos) refuse(where + ": no POSITION");
            // `base` is where this primitive's vertices start in the joined arrays. All its writes
            // and indices are shifted by it.
            size_t base = positions.size(), count = pos->count;
            vertexTotal_ += count;
            // Refuses an attribute whose length differs from the positions', and otherwise tells
            // whether it is present. An absent attribute passes and gives false.
            auto sameCount = [&](const std::optional<Elements>& e, const char* key) {
                if (e && e->count != count)
                    refuse(where + ": " + std::to_string(e->count) + " " + key + " for " + std::to_string(count) +
                           " positions");
                return e.has_value();
            };
            std::optional<Elements> nor = attribute("NORMAL", TINYGLTF_TYPE_VEC3), tex0 = attribute("TEXCOORD_0", TINYGLTF_TYPE_VEC2),
                                    tex1 = attribute("TEXCOORD_1", TINYGLTF_TYPE_VEC2), joints = attribute("JOINTS_0", TINYGLTF_TYPE_VEC4),
                                    wts = attribute("WEIGHTS_0", TINYGLTF_TYPE_VEC4);
            std::optional<Elements> col;
            if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end()) {
                // Colours may have three or four components, so the accessor's own type decides
                // which to ask for. Any other type, or a bad index, falls to VEC4 and is refused
                // inside elements(). A negative index becomes a huge size_t and so fails the range
                // test.
                int type = size_t(it->second) < in_.accessors.size() && in_.accessors[size_t(it->second)].type == TINYGLTF_TYPE_VEC3
                               ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4;
                col = attribute("COLOR_0", type);
            }
            hasNormals |= sameCount(nor, "normals");
            hasUv |= sameCount(tex0, "TEXCOORD_0");
            hasUv2 |= sameCount(tex1, "TEXCOORD_1");
            hasColors |= sameCount(col, "colours");
            sameCount(joints, "joints");
            sameCount(wts, "weights");
            // The vertex loop tests only `joints` before it reads both, so weights must be there
            // whenever joints are.
            if (joints.has_value() != wts.has_value()) refuse(where + ": JOINTS_0 and WEIGHTS_0 come together");
            if (joints && joints->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                joints->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)
                refuse(where + " JOINTS_0: unsigned bytes or shorts expected");
            hasWeights |= joints.has_value();
            if (prim.targets.size() != targets)
                refuse(where + ": " + std::to_string(prim.targets.size()) + " morph targets where primitive 0 has " +
                       std::to_string(targets));
            // Every target stores an offset for each vertex, even where the file gives none: 1000
            // vertices with 4 targets count as 4000. The test comes before the offset arrays are
            // resized.
            if (targets && count * targets > limits_.maxBlendShapeVertices - morphTotal_)
                refuse(what + ": blend shapes beyond the limit of " + std::to_string(limits_.maxBlendShapeVertices) +
                       " vertex offsets");
            morphTotal_ += count * targets;

            // All arrays grow to the same length whether or not this primitive has the attribute.
            // Otherwise the next primitive's values would land on the wrong vertices.
            positions.resize(base + count);
            normals.resize(base + count);
            uv.resize(base + count);
            uv2.resize(base + count);
            // White is the neutral colour, so vertices without COLOR_0 are not tinted when another
            // primitive of the mesh has colours.
            colors.resize(base + count, Color32{255, 255, 255, 255});
            weights.resize(base + count);
            for (size_t v = 0; v < count; ++v) {
                auto vec3 = [v](const Elements& e) { return Vector3{float(e.component(v, 0)), float(e.component(v, 1)), float(e.component(v, 2))}; };
                // glTF measures v from the top of the image and the engine from the bottom, so
                // 0.25 becomes 0.75.
                auto vec2 = [v](const Elements& e) { return Vector2{float(e.component(v, 0)), 1.0f - float(e.component(v, 1))}; };
                positions[base + v] = mirrored(vec3(*pos));
                if (nor) normals[base + v] = mirrored(vec3(*nor));
                if (tex0) uv[base + v] = vec2(*tex0);
                if (tex1) uv2[base + v] = vec2(*tex1);
                if (col)
                    colors[base + v] = Color32::from(Color{float(col->component(v, 0)), float(col->component(v, 1)),
                                                           float(col->component(v, 2)),
                                                           col->components == 4 ? float(col->component(v, 3)) : 1.0f});
                if (joints)
                    for (int k = 0; k < 4; ++k) {
                        weights[base + v].bones[size_t(k)] = uint16_t(joints->component(v, k));
                        weights[base + v].weights[size_t(k)] = float(wts->component(v, k));
                    }
            }
            for (size_t t = 0; t < targets; ++t) {
                const auto& target = prim.targets[t];
                std::string at = where + " morph target " + std::to_string(t);
                auto offsets = [&](const char* key) -> std::optional<Elements> {
                    auto it = target.find(key);
                    if (it == target.end()) return std::nullopt;
                    // With `count` as the limit, too many offsets are already refused in
                    // elements(); the comparison below then catches too few.
                    Elements e = elements(in_, it->second, TINYGLTF_TYPE_VEC3, count, at + " " + key);
                    if (e.count != count)
                        refuse(at + ": " + std::to_string(e.count) + " " + key + " offsets for " + std::to_string(count) +
                               " positions");
                    return e;
                };
                std::optional<Elements> dp = offsets("POSITION"), dn = offsets("NORMAL");
                BlendShape& shape = shapes[t];
                // Resized even if this primitive moves nothing, so that an offset keeps the same
                // index as its vertex in the joined mesh.
                shape.deltaVertices.resize(base + count);
                shape.deltaNormals.resize(base + count);
                // Remembers whether any primitive gives normal offsets for this shape. If none
                // does, the zero-filled array is dropped before the shape is added.
                shapeNormals[t] = shapeNormals[t] || dn.has_value();
                for (size_t v = 0; v < count; ++v) {
                    auto vec3 = [v](const Elements& e) { return Vector3{float(e.component(v, 0)), float(e.component(v, 1)), float(e.component(v, 2))}; };
                    if (dp) shape.deltaVertices[base + v] = mirrored(vec3(*dp));
                    if (dn) shape.deltaNormals[base + v] = mirrored(vec3(*dn));
                }
            }

            Part part;
            if (prim.indices >= 0) {
                Elements idx = elements(in_, prim.indices, TINYGLTF_TYPE_SCALAR, limits_.maxIndices - indexTotal_, where + " indices");
                if (idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                    idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                    idx.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
                    refuse(where + " indices: unsigned integers expected");
                part.indices.resize(idx.count);
                for (size_t i = 0; i < idx.count; ++i) {
                    uint32_t index = idx.index(i);
                    // Tested before `base` is added, because a shifted index could pass as a
                    // vertex of another primitive.
                    if (index >= count)
                        refuse(where + ": index " + std::to_string(index) + " past the " + std::to_string(count) + " vertices");
                    // Indices in the file count from the primitive's own first vertex. With base
                    // 10, index 2 becomes 12.
                    part.indices[i] = uint32_t(base) + index;
                }
            } else {
                // A primitive without indices draws its vertices in order, so the running numbers
                // are written out and topology() can treat both kinds alike.
                part.indices.resize(count);
                for (size_t i = 0; i < count; ++i) part.indices[i] = uint32_t(base + i);
            }
            indexTotal_ += part.indices.size();
            // May change the index list as well as name the topology, so it has to run before the
            // part is stored.
            part.topology = topology(prim.mode, part.indices, where);
            parts.push_back(std::move(part));

            int material = prim.material;
            if (material >= 0 && size_t(material) >= out_.materials.size())
                refuse(where + ": no material " + std::to_string(material));
            // One material is pushed for every primitive, matching the part numbers given to
            // setIndices() below.
            entry.materials.push_back(material >= 0 ? out_.materials[size_t(material)] : defaultMaterial());
        }

        std::string error;
        // The chain stops at the first setter that fails, so `error` still holds that setter's
        // message when it is refused further down.
        bool ok = mesh->setVertices(std::move(positions), &error) && (!hasNormals || mesh->setNormals(std::move(normals), &error)) &&
                  (!hasUv || mesh->setUv(std::move(uv), &error)) && (!hasUv2 || mesh->setUv2(std::move(uv2), &error)) &&
                  (!hasColors || mesh->setColors(std::move(colors), &error)) &&
                  (!hasWeights || mesh->setBoneWeights(std::move(weights), &error));
        for (size_t p = 0; ok && p < parts.size(); ++p)
            ok = mesh->setIndices(parts[p].indices, parts[p].topology, int(p), &error);
        std::vector<std::string> names = targetNames(m, targets, what);
        for (size_t t = 0; ok && t < targets; ++t) {
            shapes[t].name = std::move(names[t]);
            // An empty array says that the shape leaves normals alone, where an array of zeros
            // would only take up space.
            if (!shapeNormals[t]) shapes[t].deltaNormals.clear();
            ok = mesh->addBlendShape(std::move(shapes[t]), &error);
        }
        if (!ok) refuse(what + ": " + error);
        if (!m.weights.empty() && m.weights.size() != targets)
            refuse(what + ": " + std::to_string(m.weights.size()) + " weights for " + std::to_string(targets) + " morph targets");
        // These are the starting weights for nodes that give none of their own; nodes() copies
        // them.
        entry.blendShapeWeights.assign(m.weights.begin(), m.weights.end());
        entry.mesh = std::move(mesh);
        // One empty slot per skin. skins() fills those for which a node really draws this mesh
        // with that skin.
        entry.skinned.resize(in_.skins.size());
        out_.meshes.push_back(std::move(entry));
    }

    // The engine's topology for a glTF mode, rewriting the indices where the engine has no such
    // topology; triangles come out with their winding reversed (see the header).
    static MeshTopology topology(int mode, std::vector<uint32_t>& idx, const std::string& where) {
        switch (mode) {
            case TINYGLTF_MODE_POINTS: return MeshTopology::Points;
            case TINYGLTF_MODE_LINE: return MeshTopology::Lines;
            case TINYGLTF_MODE_LINE_STRIP: return MeshTopology::LineStrip;
            case TINYGLTF_MODE_LINE_LOOP:
                // A closed loop becomes a strip that returns to its start: 0 1 2 turns into 0 1 2
                // 0. An empty list has no first index to repeat.
                if (!idx.empty()) idx.push_back(idx.front());
                return MeshTopology::LineStrip;
            case TINYGLTF_MODE_TRIANGLES:
                if (idx.size() % 3) refuse(where + ": " + std::to_string(idx.size()) + " indices do not make whole triangles");
                // Mirroring along z turns every triangle inside out, and swapping two corners
                // turns it back: 0 1 2 becomes 0 2 1.
                for (size_t i = 0; i + 2 < idx.size(); i += 3) std::swap(idx[i + 1], idx[i + 2]);
                return MeshTopology::Triangles;
            case TINYGLTF_MODE_TRIANGLE_STRIP:
            case TINYGLTF_MODE_TRIANGLE_FAN: {
                std::vector<uint32_t> list;
                // Each step makes one triangle from three indices, so a list shorter than three
                // gives none.
                for (size_t i = 0; i + 2 < idx.size(); ++i) {
                    uint32_t a, b, c;
                    // Triangles of a fan all share the first index. In a strip every second
                    // triangle runs the other way, so its first two corners are exchanged to give
                    // all the same facing.
                    if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
                        a = idx[0], b = idx[i + 1], c = idx[i + 2];
                    else if (i % 2 == 0)
                        a = idx[i], b = idx[i + 1], c = idx[i + 2];
                    else
                        a = idx[i + 1], b = idx[i], c = idx[i + 2];
                    // Written as a, c, b to reverse the winding, as for plain triangles. The strip
                    // 0 1 2 3 gives 0 2 1 and 2 3 1; the fan 0 1 2 3 gives 0 2 1 and 0 3 2.
                    list.insert(list.end(), {a, c, b});
                }
                idx = std::move(list);
                return MeshTopology::Triangles;
            }
        }
        refuse(where + ": unknown mode " + std::to_string(mode));
    }

    // Copies each node's names, links and placement under its original index, then proves that the
    // links form trees, and last picks the roots. Later stages, nodePath() among them, follow
    // parent links without a guard and depend on that proof.
    void nodes() {
        size_t count = in_.nodes.size();
        // Sized in full before the loop, since a node may name a child that comes after it and the
        // child's parent is written at once.
        out_.nodes.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const tinygltf::Node& n = in_.nodes[i];
            GltfModel::Node& node = out_.nodes[i];
            node.name = n.name.empty() ? item("node", i) : n.name;
            if (n.mesh >= 0 && size_t(n.mesh) >= in_.meshes.size()) refuse(item("node", i) + ": no mesh " + std::to_string(n.mesh));
            if (n.skin >= 0 && size_t(n.skin) >= in_.skins.size()) refuse(item("node", i) + ": no skin " + std::to_string(n.skin));
            node.mesh = n.mesh;
            // A skin means something only together with a mesh. Dropping it otherwise lets skins()
            // use node.mesh as an index whenever node.skin is set.
            node.skin = n.mesh >= 0 ? n.skin : -1;
            if (n.mesh >= 0) {
                const auto& own = out_.meshes[size_t(n.mesh)];
                size_t targets = size_t(own.mesh->blendShapeCount());
                if (!n.weights.empty() && n.weights.size() != targets)
                    refuse(item("node", i) + ": " + std::to_string(n.weights.size()) + " weights for " +
                           std::to_string(targets) + " morph targets");
                // Weights given on the node replace those of its mesh as a whole; the two lists
                // are never mixed.
                if (n.weights.empty())
                    node.blendShapeWeights = own.blendShapeWeights;
                else
                    node.blendShapeWeights.assign(n.weights.begin(), n.weights.end());
            }
            // A full matrix takes precedence, and translation, rotation and scale are then not
            // looked at. Properties the node does not give keep the defaults of GltfModel::Node.
            if (n.matrix.size() == 16) {
                decompose(mirroredMatrix(n.matrix.data()), node.position, node.rotation, node.scale);
            } else {
                if (n.translation.size() == 3)
                    node.position = mirrored(Vector3{float(n.translation[0]), float(n.translation[1]), float(n.translation[2])});
                if (n.rotation.size() == 4)
                    node.rotation = mirrored(Quaternion{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]),
                                                        float(n.rotation[3])}).normalized();
                // Scale is not mirrored: negating z before and after scaling cancels out.
                if (n.scale.size() == 3) node.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
            }
            for (int child : n.children) {
                if (child < 0 || size_t(child) >= count) refuse(item("node", i) + ": no child node " + std::to_string(child));
                GltfModel::Node& c = out_.nodes[size_t(child)];
                // Also refuses a child listed twice by the same node, because its parent is set by
                // then, and a node that lists itself.
                if (c.parent >= 0 || size_t(child) == i)
                    refuse(item("node", size_t(child)) + " has more than one parent");
                c.parent = int(i);
                node.children.push_back(child);
            }
        }
        // Every node must hang from a parentless one within the depth limit; one that does not
        // sits on a cycle.
        for (size_t i = 0; i < count; ++i) {
            size_t depth = 0;
            // Climbs from every node towards its top. On a cycle the climb never ends by itself,
            // so the depth limit is what stops it. With a limit of 3, a node with three ancestors
            // passes and one with four is refused.
            for (int at = out_.nodes[i].parent; at >= 0; at = out_.nodes[size_t(at)].parent)
                if (++depth > limits_.maxNodeDepth) refuse(item("node", i) + ": deeper than " + std::to_string(limits_.maxNodeDepth) + " levels or on a cycle");
        }
        // The file's default scene is used if it names one, otherwise the first scene. With no
        // scenes at all, every parentless node becomes a root.
        int scene = in_.defaultScene >= 0 ? in_.defaultScene : (in_.scenes.empty() ? -1 : 0);
        if (scene >= 0) {
            if (size_t(scene) >= in_.scenes.size()) refuse("no scene " + std::to_string(scene));
            for (int root : in_.scenes[size_t(scene)].nodes) {
                if (root < 0 || size_t(root) >= count) refuse(item("scene", size_t(scene)) + ": no node " + std::to_string(root));
                // A root below another node would appear in the tree twice, once as a root and
                // once as a child.
                if (out_.nodes[size_t(root)].parent >= 0) refuse(item("scene", size_t(scene)) + ": node " + std::to_string(root) + " has a parent");
                out_.roots.push_back(root);
            }
        } else {
            for (size_t i = 0; i < count; ++i)
                if (out_.nodes[i].parent < 0) out_.roots.push_back(int(i));
        }
    }

    // Stores each skin's joints and puts its bind poses on mesh copies. It reads out_.nodes to
    // learn which meshes a skin is used with, so nodes() must have run.
    void skins() {
        for (size_t s = 0; s < in_.skins.size(); ++s) {
            const tinygltf::Skin& skin = in_.skins[s];
            std::string what = item("skin", s);
            if (skin.joints.size() > limits_.maxJoints)
                refuse(what + ": " + std::to_string(skin.joints.size()) + " joints, beyond the limit of " + std::to_string(limits_.maxJoints));
            GltfModel::Skin out;
            out.name = skin.name.empty() ? what : skin.name;
            for (int joint : skin.joints) {
                if (joint < 0 || size_t(joint) >= in_.nodes.size()) refuse(what + ": no joint node " + std::to_string(joint));
                out.joints.push_back(joint);
            }
            if (skin.skeleton >= 0 && size_t(skin.skeleton) >= in_.nodes.size()) refuse(what + ": no skeleton node " + std::to_string(skin.skeleton));
            out.skeleton = skin.skeleton;
            std::vector<Matrix4x4> bindposes(skin.joints.size());
            // Without this accessor the bind poses keep the default value of Matrix4x4.
            if (skin.inverseBindMatrices >= 0) {
                Elements e = elements(in_, skin.inverseBindMatrices, TINYGLTF_TYPE_MAT4, limits_.maxJoints, what + " inverse bind matrices");
                // More matrices than joints are accepted and the surplus is ignored; fewer would
                // leave joints without a bind pose.
                if (e.count < bindposes.size()) refuse(what + ": fewer inverse bind matrices than joints");
                for (size_t j = 0; j < bindposes.size(); ++j) {
                    double numbers[16];
                    for (int k = 0; k < 16; ++k) numbers[k] = e.component(j, k);
                    // The bind matrices need the same mirroring as the nodes and vertices, or the
                    // skinned mesh would not fit its joints.
                    bindposes[j] = mirroredMatrix(numbers);
                }
            }
            // Each mesh drawn with this skin gets a copy binding it.
            for (const GltfModel::Node& node : out_.nodes) {
                if (node.skin != int(s)) continue;
                auto& skinned = out_.meshes[size_t(node.mesh)].skinned[s];
                // Several nodes may draw the same mesh with the same skin; the first one makes the
                // copy and the others share it.
                if (skinned) continue;
                // Bind poses are stored on the mesh, so a mesh used with two skins needs two
                // copies. The unskinned original stays as it is for nodes without a skin.
                skinned = out_.meshes[size_t(node.mesh)].mesh->clone();
                skinned->setName(out_.meshes[size_t(node.mesh)].mesh->name());
                skinned->setBindposes(bindposes);
            }
            out_.skins.push_back(std::move(out));
        }
    }

    // The names of a mesh's morph targets: "extras": {"targetNames": [...]} where the file gives
    // them, "target N" where it does not.
    static std::vector<std::string> targetNames(const tinygltf::Mesh& m, size_t targets, const std::string& what) {
        std::vector<std::string> names(targets);
        // The reader asserts that a value it is asked a key of is an object: extras may be anything.
        static const tinygltf::Value kNone;
        const tinygltf::Value& given = m.extras.IsObject() ? m.extras.Get("targetNames") : kNone;
        // A list of another length is refused, as its names could not be matched to the targets. A
        // missing list, or one that is no array, is accepted and gives numbered names.
        if (given.IsArray() && given.ArrayLen() != targets)
            refuse(what + ": " + std::to_string(given.ArrayLen()) + " target names for " + std::to_string(targets) +
                   " morph targets");
        for (size_t t = 0; t < targets; ++t) {
            const tinygltf::Value& name = given.IsArray() ? given.Get(int(t)) : tinygltf::Value();
            // A name that is empty or no string falls back to its number singly, while the other
            // names of the list are kept.
            names[t] = name.IsString() && !name.Get<std::string>().empty() ? name.Get<std::string>()
                                                                           : "target " + std::to_string(t);
        }
        return names;
    }

    // The path of node names from the node's top ancestor down to it.
    std::string nodePath(int index) const {
        std::string path = out_.nodes[size_t(index)].name;
        for (int at = out_.nodes[size_t(index)].parent; at >= 0; at = out_.nodes[size_t(at)].parent)
            path = out_.nodes[size_t(at)].name + "/" + path;
        return path;
    }

    enum class Interpolation { Linear, Step, CubicSpline };

    // One animated value of a sampler: its keys' values and, for cubic splines, tangents.
    struct Track {
        // All three arrays are indexed by key. `in` and `out` are filled for cubic splines only
        // and stay empty otherwise.
        std::vector<float> in, value, out;
    };

    // Builds one curve from the shared key times and one track, so `track.value` must be as long
    // as `times`. The interpolation mode is expressed through the tangents alone.
    static AnimationCurve curveOf(const std::vector<float>& times, const Track& track, Interpolation mode) {
        std::vector<Keyframe> keys(times.size());
        for (size_t k = 0; k < times.size(); ++k) {
            Keyframe& key = keys[k];
            key.time = times[k];
            key.value = track.value[k];
            switch (mode) {
            case Interpolation::Step:
                // The infinite slope stands for a value that holds until the next key and then
                // jumps.
                key.outTangent = std::numeric_limits<float>::infinity();
                break;
            case Interpolation::CubicSpline:
                // Taken over unscaled: glTF multiplies its tangents by the length of the segment,
                // just as a Hermite curve does with slopes.
                key.inTangent = track.in[k];
                key.outTangent = track.out[k];
                break;
            case Interpolation::Linear: {
                // Tangents along the straight segments on either side make Hermite segments straight.
                auto slope = [&](size_t a) {
                    float dt = times[a + 1] - times[a];
                    // Two keys may share the same time, which would divide by zero, so their slope
                    // is 0. Otherwise values 1 and 5 at times 0 and 2 give a slope of 2.
                    return dt > 0 ? (track.value[a + 1] - track.value[a]) / dt : 0.0f;
                };
                if (k > 0) key.inTangent = slope(k - 1);
                if (k + 1 < times.size()) key.outTangent = slope(k);
                break;
            }
            }
        }
        return AnimationCurve(std::move(keys));
    }

    // Interpolates along the arc between two unit quaternions. It does not choose the shorter way
    // itself; arcKeys() has already turned `b` to the side of `a`.
    static Quaternion slerp(Quaternion a, Quaternion b, float t) {
        // Rounding can push the dot product of two unit quaternions slightly past 1, where acos
        // gives NaN.
        float d = std::clamp(Quaternion::dot(a, b), -1.0f, 1.0f);
        float angle = std::acos(d);
        // For nearly equal rotations the sine goes to zero and the divisions below would blow up;
        // `b` is close enough for any t.
        if (angle < 1e-4f) return b;
        float s = std::sin(angle);
        float wa = std::sin((1 - t) * angle) / s, wb = std::sin(t * angle) / s;
        return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
    }

    // Linear rotation keys as component keys: each key turned to the same side as the one before
    // (the shorter way), and long segments cut into pieces along the arc. The pieces' keys count
    // against the limit of key values.
    void arcKeys(std::vector<float>& times, std::vector<Track>& tracks, const std::string& at) {
        // The four components are interpolated separately, which cuts straight across the arc.
        // Short pieces keep that chord near the true rotation and its speed nearly even.
        constexpr float kMaxPieceRadians = 20.0f * 3.14159265f / 180.0f;
        std::vector<float> t;
        std::vector<Quaternion> q;
        for (size_t k = 0; k < times.size(); ++k) {
            Quaternion key =
                Quaternion{tracks[0].value[k], tracks[1].value[k], tracks[2].value[k], tracks[3].value[k]}.normalized();
            if (!q.empty()) {
                Quaternion last = q.back();
                // q and -q are the same rotation, but moving between opposite signs would take the
                // long way round. The previous key as already turned is the reference, so the
                // choice carries on along the track.
                if (Quaternion::dot(last, key) < 0) key = {-key.x, -key.y, -key.z, -key.w};
                // The angle between two quaternions is half of the rotation between them, hence
                // the factor 2. A turn of 90 degrees gives ceil(90 / 20) = 5 pieces, so 4 keys are
                // added, which count as 16 key values.
                float angle = 2 * std::acos(std::clamp(Quaternion::dot(last, key), -1.0f, 1.0f));
                int pieces = std::max(1, int(std::ceil(angle / kMaxPieceRadians)));
                if (size_t(pieces - 1) * 4 > limits_.maxAnimationKeys - keyTotal_)
                    refuse(at + ": key values beyond the limit of " + std::to_string(limits_.maxAnimationKeys));
                keyTotal_ += size_t(pieces - 1) * 4;
                // Read before the loop, because t.back() changes with each key that is added.
                float start = t.back();
                for (int p = 1; p < pieces; ++p) {
                    float u = float(p) / float(pieces);
                    t.push_back(start + (times[k] - start) * u);
                    q.push_back(slerp(last, key, u));
                }
            }
            t.push_back(times[k]);
            q.push_back(key);
        }
        // Replaces the caller's times as well, so from here on the number of keys is times.size()
        // and no longer the count in the file.
        times = std::move(t);
        for (Track& track : tracks) track.value.resize(q.size());
        for (size_t k = 0; k < q.size(); ++k) {
            tracks[0].value[k] = q[k].x, tracks[1].value[k] = q[k].y, tracks[2].value[k] = q[k].z, tracks[3].value[k] = q[k].w;
        }
    }

    // Makes one clip per glTF animation. Each channel is checked, split into one track per
    // component, or per blend shape for weights, and added as separate curves under the path of
    // its target node.
    void animation(size_t index) {
        const tinygltf::Animation& a = in_.animations[index];
        std::string what = item("animation", index);
        if (a.channels.size() > limits_.maxItems || a.samplers.size() > limits_.maxItems)
            refuse(what + ": too many channels or samplers");
        auto clip = std::make_shared<AnimationClip>(a.name.empty() ? what : a.name);
        for (size_t c = 0; c < a.channels.size(); ++c) {
            const tinygltf::AnimationChannel& channel = a.channels[c];
            std::string where = what + " channel " + std::to_string(c);
            if (channel.sampler < 0 || size_t(channel.sampler) >= a.samplers.size())
                refuse(where + ": no sampler " + std::to_string(channel.sampler));
            if (channel.target_node < 0 || size_t(channel.target_node) >= out_.nodes.size())
                refuse(where + ": no node " + std::to_string(channel.target_node));
            const GltfModel::Node& node = out_.nodes[size_t(channel.target_node)];
            const std::string& path = channel.target_path;
            size_t width;  // values per key
            if (path == "translation" || path == "scale") {
                width = 3;
            } else if (path == "rotation") {
                width = 4;
            } else if (path == "weights") {
                // Weights have one value per blend shape of the node's mesh, so the width depends
                // on the mesh and not on the path alone. A node without a mesh has width 0 and is
                // refused.
                width = node.mesh >= 0 ? size_t(out_.meshes[size_t(node.mesh)].mesh->blendShapeCount()) : 0;
                if (width == 0) refuse(where + ": weights of a node without blend shapes");
            } else {
                refuse(where + ": the path \"" + path + "\" is not translation, rotation, scale or weights");
            }

            const tinygltf::AnimationSampler& sampler = a.samplers[size_t(channel.sampler)];
            std::string at = where + " (sampler " + std::to_string(channel.sampler) + ")";
            Interpolation mode;
            if (sampler.interpolation == "LINEAR") mode = Interpolation::Linear;
            else if (sampler.interpolation == "STEP") mode = Interpolation::Step;
            else if (sampler.interpolation == "CUBICSPLINE") mode = Interpolation::CubicSpline;
            else refuse(at + ": unknown interpolation \"" + sampler.interpolation + "\"");

            Elements input = elements(in_, sampler.input, TINYGLTF_TYPE_SCALAR, limits_.maxAnimationKeys, at + " input");
            if (input.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) refuse(at + " input: float times expected");
            if (input.count == 0) refuse(at + ": no keys");
            std::vector<float> times(input.count);
            for (size_t k = 0; k < input.count; ++k) {
                times[k] = float(input.component(k, 0));
                if (!std::isfinite(times[k])) refuse(at + ": key time " + std::to_string(k) + " is not a finite number");
                // Equal neighbouring times are allowed and only a step back is refused; curveOf()
                // copes with the zero distance.
                if (k > 0 && times[k] < times[k - 1]) refuse(at + ": key time " + std::to_string(k) + " goes backwards");
            }
            // A cubic spline stores three entries for every key: in-tangent, value and
            // out-tangent, in this order.
            size_t perKey = mode == Interpolation::CubicSpline ? 3 : 1;
            // Weights come as a flat list of single numbers, unlike the vectors of the other
            // paths. That is why `elementsPerKey` includes the width for weights only.
            int outputType = path == "weights" ? TINYGLTF_TYPE_SCALAR : width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3;
            size_t elementsPerKey = perKey * (path == "weights" ? width : 1);
            Elements output = elements(in_, sampler.output, outputType, limits_.maxAnimationKeys, at + " output");
            // Integer outputs are usable only if normalized, since component() then turns them
            // into fractions.
            if (output.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !output.normalized)
                refuse(at + " output: floats or normalized integers expected");
            if (output.count != input.count * elementsPerKey)
                refuse(at + ": " + std::to_string(output.count) + " output values for " + std::to_string(input.count) +
                       " keys");
            // Counted per channel, so a sampler used by two channels counts twice, as its curves
            // are also built twice.
            if (output.count * size_t(output.components) > limits_.maxAnimationKeys - keyTotal_)
                refuse(at + ": key values beyond the limit of " + std::to_string(limits_.maxAnimationKeys));
            keyTotal_ += output.count * size_t(output.components);

            // Track j of key k, part 0 (in-tangent), 1 (value) or 2 (out-tangent) of a cubic key.
            std::vector<Track> tracks(width);
            for (size_t j = 0; j < width; ++j) {
                Track& track = tracks[j];
                track.value.resize(input.count);
                if (mode == Interpolation::CubicSpline) track.in.resize(input.count), track.out.resize(input.count);
                for (size_t k = 0; k < input.count; ++k)
                    for (size_t part = 0; part < perKey; ++part) {
                        size_t element = k * perKey + part;
                        // For weights the targets of one key part lie side by side. With 2 targets
                        // on a cubic spline, key 1, out-tangent and target 1 give element 1 * 3 +
                        // 2 = 5 and scalar 5 * 2 + 1 = 11, the last of that key's scalars 6 to 11.
                        float v = path == "weights" ? float(output.component(element * width + j, 0))
                                                    : float(output.component(element, int(j)));
                        if (!std::isfinite(v)) refuse(at + ": output value of key " + std::to_string(k) + " is not a finite number");
                        // Mirrored into the engine's space: z of a translation, x and y of a rotation.
                        if ((path == "translation" && j == 2) || (path == "rotation" && j < 2)) v = -v;
                        std::vector<float>& into = mode != Interpolation::CubicSpline || part == 1 ? track.value
                                                   : part == 0                                     ? track.in
                                                                                                   : track.out;
                        // The sign change above has been applied to tangents as well as values, so
                        // a cubic curve is mirrored as a whole.
                        into[k] = v;
                    }
            }
            // Only linear rotations are cut up. Stepped ones have nothing between their keys, and
            // cubic ones bring their own tangents.
            if (path == "rotation" && mode == Interpolation::Linear) arcKeys(times, tracks, at);

            std::string target = nodePath(channel.target_node);
            static constexpr AnimatedProperty kTranslation[] = {AnimatedProperty::PositionX, AnimatedProperty::PositionY,
                                                                AnimatedProperty::PositionZ};
            static constexpr AnimatedProperty kRotation[] = {AnimatedProperty::RotationX, AnimatedProperty::RotationY,
                                                             AnimatedProperty::RotationZ, AnimatedProperty::RotationW};
            static constexpr AnimatedProperty kScale[] = {AnimatedProperty::ScaleX, AnimatedProperty::ScaleY,
                                                          AnimatedProperty::ScaleZ};
            // Null for a node without a mesh, but dereferenced only for weights, where a width
            // above 0 has already shown that a mesh exists.
            const Mesh* shapes = node.mesh >= 0 ? out_.meshes[size_t(node.mesh)].mesh.get() : nullptr;
            for (size_t j = 0; j < width; ++j) {
                AnimationCurve curve = curveOf(times, tracks[j], mode);
                if (path == "weights")
                    clip->addFieldCurve(target, "SkinnedMeshRenderer", "blendShape." + shapes->blendShapes()[j].name,
                                        std::move(curve));
                else
                    clip->addCurve(target, path == "translation" ? kTranslation[j] : path == "rotation" ? kRotation[j] : kScale[j],
                                   std::move(curve));
            }
        }
        out_.animations.push_back(std::move(clip));
    }

    // Made when the first primitive without a material asks for it, then shared by all of them. It
    // is not added to out_.materials, whose indices must go on matching the file's.
    const std::shared_ptr<Material>& defaultMaterial() {
        if (!defaultMaterial_) {
            defaultMaterial_ = std::make_shared<Material>("Standard");
            defaultMaterial_->setName(name_ + " default material");
        }
        return defaultMaterial_;
    }

    const tinygltf::Model& in_;
    GltfModel::Contents& out_;
    std::shared_ptr<Material> defaultMaterial_;
    const GltfLimits& limits_;
    const std::string& name_;
    // Totals over the whole model, so that many small meshes or animations cannot add up past a
    // limit. The vertex, morph and key totals grow only by amounts just compared with what is
    // left, which keeps `limit - total` from wrapping below zero.
    size_t vertexTotal_ = 0, indexTotal_ = 0, morphTotal_ = 0, keyTotal_ = 0;
};

// Parser errors can span several lines; "a\nb\n" becomes "a;b". The end is trimmed first, so that
// no trailing semicolon is left over.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ';');
    return text;
}

}  // namespace

GltfLimits GltfLoader::limits() { return currentLimits(); }
// A load reads the limits when its conversion starts, so new values apply to later loads and leave
// finished models alone.
void GltfLoader::setLimits(const GltfLimits& limits) { currentLimits() = limits; }

// Returns the model, or null with the reason in `error`; on success `error` is left untouched. The
// name goes into the model and into the default names of its parts.
std::shared_ptr<GltfModel> GltfLoader::load(const std::string& name, std::string_view bytes, const AssetSource& source,
                                            std::string& error) {
    try {
        // The parser takes the length as an unsigned int, and a larger size would be cut off
        // silently by the casts below.
        if (bytes.size() > std::numeric_limits<unsigned int>::max()) refuse("larger than 4 GiB");
        BundleFiles files;
        files.source = &source;
        // URIs are relative to the model's own entry: "models/car.gltf" gives the folder
        // "models/". An entry without a slash keeps an empty folder.
        if (auto slash = source.entryName.rfind('/'); slash != std::string::npos)
            files.folder = source.entryName.substr(0, slash + 1);
        tinygltf::TinyGLTF parser;
        // The parser keeps the plain pointer to `files`, and below it the one to `views`, so both
        // must stay alive through the parse.
        parser.SetFsCallbacks({&BundleFiles::exists, &BundleFiles::expand, &BundleFiles::readWhole, &BundleFiles::write, &files});
        tinygltf::Model parsed;
        ViewCheck views;
        views.model = &parsed;
        parser.SetImageLoader(&keepEncodedImage, &views);
        std::string parseError, warning;
        // Binary files begin with these four characters. The content decides and not the file
        // extension; everything else is parsed as JSON text.
        bool binary = bytes.size() >= 4 && bytes.substr(0, 4) == "glTF";
        bool ok = binary ? parser.LoadBinaryFromMemory(&parsed, &parseError, &warning,
                                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                                       static_cast<unsigned int>(bytes.size()), "")
                         : parser.LoadASCIIFromString(&parsed, &parseError, &warning, bytes.data(),
                                                      static_cast<unsigned int>(bytes.size()), "");
        // The causes found by the callbacks go first, as the parser would report them only as a
        // missing file or a failed image, or perhaps succeed. A URI that was refused therefore
        // refuses the model even after a successful parse.
        if (!files.refused.empty()) refuse(files.refused);
        // Does nothing if an image has already triggered the check. After a failed parse it is
        // skipped, as the buffers and views may be incomplete.
        if (ok) views.run();
        if (!views.refused.empty()) refuse(views.refused);
        if (!ok) refuse(parseError.empty() ? "not a glTF file" : oneLine(parseError));
        GltfModel::Contents contents;
        // Runs only on a model that was parsed and whose views were checked. `contents` is moved
        // into the GltfModel only if no stage threw.
        Converter(parsed, contents, currentLimits(), name).run();
        return std::make_shared<GltfModel>(name, std::move(contents));
    } catch (const std::exception& e) {
        // Catches every standard exception and not only a Refusal, so running out of memory on a
        // large model is reported the same way.
        error = e.what();
        return nullptr;
    }
}

}  // namespace engine

// glTF models: what a valid file gives (meshes in the engine's left-handed space, winding
// reversed, materials and textures, the node tree in the scene), how a .glb and a .gltf with
// its files beside it in a bundle load the same, and what is refused, with its reason.
#include "GltfFixture.h"

#include "engine/assets/AssetBundle.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/gltf/GltfLoader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>

using namespace engine;
using gltftest::Fixture;

namespace {

using testsupport::expectNear;

// Small models built in memory go through the loader, and the result is compared with hand-worked
// values in the engine's space. Most tests start from texturedModel, edit its JSON, serialise it
// and pass it to loadHero, which gives the loader a MemoryBundle to read neighbouring files from.
// expectTexturedModel is the shared check that keeps the different containers equal. The loader's
// limits are global state, so the test that lowers them puts them back. Later tests go through a
// real zip, a scene and the models written by the Python tool.
std::string pngBytes(int width, int height, Color32 c) {
    testsupport::TempDir dir;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
    std::string path = (dir / "image.png").string();
    EXPECT_TRUE(writePngFile(path, width, height, pixels));
    return files::readBytes(path);
}

// A bundle held in memory: the entries a model may read, and the names it asked for.
struct MemoryBundle {
    // The transparent comparator lets find take the loader's string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> entries;
    std::vector<std::string> asked;
    // The returned reader captures this, so the bundle must outlive the source and stay where it
    // is. A name is recorded before the lookup, hit or miss, so an empty list of names proves that
    // the loader turned a URI down before trying to read it.
    AssetSource source(std::string entryName) {
        return {std::move(entryName), [this](std::string_view name, std::string& error) -> std::optional<std::string> {
                    asked.emplace_back(name);
                    auto it = entries.find(name);
                    if (it == entries.end()) {
                        error = "no entry";
                        return std::nullopt;
                    }
                    // Hands out a copy, so one bundle can serve several loads.
                    return it->second;
                }};
    }
};

// A root node placed and turned, holding a mesh of two primitives (a triangle with a textured
// material and a line without a material); the texture's PNG lies in the buffer.
Fixture texturedModel(bool imageInBuffer = true) {
    Fixture f;
    // The order of these calls matters: it numbers the accessors 0 positions, 1 normals, 2 texture
    // coordinates, 3 triangle indices, 4 line indices, and the buffer views alike, with the image
    // in view 5. The refusal tests edit entries by these numbers.
    int pos = f.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, "VEC3", 3);
    int nor = f.floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    int uv = f.floats({0, 0, 1, 0, 0, 1, 0.25f, 0.75f}, "VEC2", 2);
    int tri = f.indices({0, 1, 2});
    int line = f.indices({0, 3});
    // Both primitives share these accessors, yet the loaded mesh holds 4 + 4 = 8 vertices, since
    // the loader copies them per primitive.
    nlohmann::json attributes = {{"POSITION", pos}, {"NORMAL", nor}, {"TEXCOORD_0", uv}};
    f.doc["meshes"] = {{{"name", "Body"},
                        {"primitives",
                         {{{"attributes", attributes}, {"indices", tri}, {"material", 0}},
                          {{"attributes", attributes}, {"indices", line}, {"mode", 1}}}}}};
    f.doc["materials"] = {{{"name", "Skin"},
                           {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}, {"baseColorTexture", {{"index", 0}}}}}}};
    f.doc["textures"] = {{{"source", 0}}};
    // A caller passing false must add "images" itself, because the texture above still refers to
    // image 0.
    if (imageInBuffer)
        f.doc["images"] = {{{"bufferView", f.bytesView(pngBytes(2, 3, {10, 20, 30, 255}))}, {"mimeType", "image/png"}}};
    // The rotation is a unit quaternion, 0.36 + 0.64 = 1, so its components can be compared after
    // loading without rescaling.
    f.doc["nodes"] = {{{"name", "Root"}, {"translation", {1, 2, 3}}, {"rotation", {0, 0.6, 0, 0.8}}, {"children", {1}}},
                      {{"name", "Body"}, {"mesh", 0}, {"scale", {2, 2, 2}}}};
    f.doc["scenes"] = {{{"nodes", {0}}}};
    f.doc["scene"] = 0;
    return f;
}

// Without a bundle an empty one stands in, so a file named by URI counts as missing. The entry
// name matters even then: its folder, "models/", is what relative URIs are resolved against.
std::shared_ptr<GltfModel> loadHero(const std::string& bytes, std::string* error = nullptr, MemoryBundle* bundle = nullptr,
                                const std::string& entry = "models/hero.gltf") {
    MemoryBundle none;
    std::string why;
    auto model = GltfLoader::load("hero", bytes, (bundle ? bundle : &none)->source(entry), why);
    if (error) *error = why;
    return model;
}

// A failed ASSERT leaves just this function, not the calling test, so a caller carries on with its
// own checks afterwards.
void expectTexturedModel(const GltfModel& model) {
    ASSERT_EQ(model.meshes().size(), 1u);
    const Mesh& mesh = *model.meshes()[0].mesh;
    EXPECT_EQ(mesh.name(), "Body");
    ASSERT_EQ(mesh.vertexCount(), 8u);  // each primitive brings its vertices
    ASSERT_EQ(mesh.subMeshCount(), 2);
    // z is mirrored, v counts from the image's bottom row.
    expectNear(mesh.vertices()[3], {0, 0, -1});
    expectNear(mesh.normals()[0], {0, 0, -1});
    EXPECT_FLOAT_EQ(mesh.uv()[3].x, 0.25f);
    // The file's v of 0.75 becomes 1 - 0.75 = 0.25, while u stays.
    EXPECT_FLOAT_EQ(mesh.uv()[3].y, 0.25f);
    EXPECT_EQ(mesh.indices(0), (std::vector<uint32_t>{0, 2, 1}));  // winding reversed
    EXPECT_EQ(mesh.topology(0), MeshTopology::Triangles);
    // Indices 0 and 3 move up by the four vertices of the first primitive. A line has no front, so
    // its order is kept.
    EXPECT_EQ(mesh.indices(1), (std::vector<uint32_t>{4, 7}));  // the second primitive's own vertices
    EXPECT_EQ(mesh.topology(1), MeshTopology::Lines);

    ASSERT_EQ(model.materials().size(), 1u);
    const Material& material = *model.materials()[0];
    EXPECT_EQ(material.shaderName(), "Standard");
    EXPECT_EQ(material.name(), "Skin");
    EXPECT_FLOAT_EQ(material.color().g, 0.5f);
    EXPECT_FLOAT_EQ(material.color().b, 0.25f);
    ASSERT_TRUE(material.mainTexture());
    EXPECT_EQ(material.mainTexture()->width(), 2);
    EXPECT_EQ(material.mainTexture()->height(), 3);
    // The picture has one colour throughout, so this checks the channel order, not which row comes
    // first.
    EXPECT_EQ(material.mainTexture()->pixel(1, 1).g, 20);
    // One material per submesh, in primitive order. The first is the same object as in the model's
    // list, not a copy; the default made for the line is absent from that list, which holds one
    // material.
    const auto& materials = model.meshes()[0].materials;
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0], model.materials()[0]);
    ASSERT_TRUE(materials[1]);  // the line gets the plain default
    EXPECT_EQ(materials[1]->shaderName(), "Standard");

    ASSERT_EQ(model.nodes().size(), 2u);
    const GltfModel::Node& root = model.nodes()[0];
    expectNear(root.position, {1, 2, -3});
    EXPECT_FLOAT_EQ(root.rotation.y, -0.6f);  // (x, y, z, w) -> (-x, -y, z, w)
    EXPECT_FLOAT_EQ(root.rotation.w, 0.8f);
    // The scene lists node 0 alone; Body is reached as its child.
    EXPECT_EQ(model.rootNodes(), std::vector<int>{0});
    EXPECT_EQ(model.nodes()[1].parent, 0);
    EXPECT_EQ(model.mesh("Body"), model.meshes()[0].mesh);
    EXPECT_EQ(model.mesh("Nobody"), nullptr);
}

}  // namespace

TEST(Gltf, ReadsMeshesMaterialsAndNodesIntoTheEnginesSpace) {
    Fixture f = texturedModel();
    std::string error;
    auto model = loadHero(f.gltf(), &error);
    ASSERT_TRUE(model) << error;
    expectTexturedModel(*model);
}

TEST(Gltf, ReadsTheBinaryContainerAlike) {
    Fixture f = texturedModel();
    std::string error;
    // Here the buffer, PNG included, travels as a raw chunk instead of base64 text, and the same
    // expectations must hold.
    auto model = loadHero(f.glb(), &error);
    ASSERT_TRUE(model) << error;
    expectTexturedModel(*model);
}

TEST(Gltf, ReadsBuffersAndImagesBesideItInTheBundle) {
    Fixture f = texturedModel(false);
    // The URI is percent-decoded before the lookup: "%20" has to find the entry with a space in
    // its name. Likewise "./hero.bin" below has to lose its "./" and become "models/hero.bin".
    f.doc["images"] = {{{"uri", "textures/skin%20tone.png"}}};
    MemoryBundle bundle;
    bundle.entries["models/hero.bin"] = f.bin;
    bundle.entries["models/textures/skin tone.png"] = pngBytes(2, 3, {10, 20, 30, 255});
    std::string error;
    auto model = loadHero(f.gltf("./hero.bin"), &error, &bundle);
    ASSERT_TRUE(model) << error;
    expectTexturedModel(*model);
}

TEST(Gltf, ConvertsNodeMatricesStripsAndFans) {
    Fixture f;
    // No primitive has indices, so the four vertices are taken in order, and the three copies
    // start at 0, 4 and 8 in the mesh.
    int pos = f.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3", 3);
    f.doc["meshes"] = {{{"primitives",
                         {{{"attributes", {{"POSITION", pos}}}, {"mode", 5}},
                          {{"attributes", {{"POSITION", pos}}}, {"mode", 6}},
                          {{"attributes", {{"POSITION", pos}}}, {"mode", 2}}}}}};
    // Turned a quarter about +Y and moved by (1, 2, 3) in glTF's space.
    f.doc["nodes"] = {{{"mesh", 0}, {"matrix", {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1}}}};
    std::string error;
    auto model = loadHero(f.gltf(), &error);
    ASSERT_TRUE(model) << error;
    const Mesh& mesh = *model->meshes()[0].mesh;
    EXPECT_EQ(mesh.name(), "hero mesh 0");
    // A strip flips every second triangle to keep one facing. Its triangles are (0, 1, 2) and (2,
    // 1, 3); with the last two corners swapped for the mirrored space they become (0, 2, 1) and
    // (2, 3, 1).
    EXPECT_EQ(mesh.indices(0), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
    // The fan turns around its first vertex: (4, 5, 6) and (4, 6, 7), each then reversed.
    EXPECT_EQ(mesh.indices(1), (std::vector<uint32_t>{4, 6, 5, 4, 7, 6}));
    // A line loop becomes a strip that repeats its first vertex, 8, to close the ring.
    EXPECT_EQ(mesh.indices(2), (std::vector<uint32_t>{8, 9, 10, 11, 8}));
    EXPECT_EQ(mesh.topology(2), MeshTopology::LineStrip);
    const GltfModel::Node& node = model->nodes()[0];
    EXPECT_EQ(node.name, "node 0");
    // glTF stores matrices by column, so the translation is the last four numbers, and its z
    // changes sign.
    expectNear(node.position, {1, 2, -3});
    expectNear(node.scale, {1, 1, 1});
    // glTF's +X turned to -Z, mirrored: +X turns to +Z.
    expectNear(node.rotation * Vector3{1, 0, 0}, {0, 0, 1});
    // The engine's +Z is glTF's -Z. The matrix takes glTF's +Z to +X, so -Z goes to -X, and
    // mirroring z leaves that as it is.
    expectNear(node.rotation * Vector3{0, 0, 1}, {-1, 0, 0});
}

TEST(Gltf, RefusesBrokenFilesWithTheReason) {
    // Builds a fresh model for each case, so one edit cannot leak into the next and a refusal
    // comes from that edit.
    auto edited = [](auto edit) {
        Fixture f = texturedModel();
        edit(f);
        return f.gltf();
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    std::string glb = texturedModel().glb();
    // The edits are chosen against the fixture's real sizes. For example, a count of 40 positions
    // needs 40 * 12 = 480 bytes where the view holds 48, and cutting the texture coordinates to 3
    // leaves them one short of the 4 positions.
    const Case cases[] = {
        {"no glTF at all", "hello", "parse error"},
        {"a truncated document", texturedModel().gltf().substr(0, 100), ""},
        {"a truncated binary container", glb.substr(0, glb.size() - 40), ""},
        {"a buffer view past its buffer",
         edited([](Fixture& f) { f.doc["bufferViews"][0]["byteLength"] = 4096; }), "lies past its buffer"},
        {"an image's buffer view past its buffer",  // the parser hands it on unchecked
         edited([](Fixture& f) {
             // The view's number is read from the document, so this keeps aiming at the image if
             // the fixture gains more views.
             f.doc["bufferViews"][f.doc["images"][0]["bufferView"].get<int>()]["byteOffset"] = 1 << 20;
         }),
         "lies past its buffer"},
        {"a buffer view of no buffer", edited([](Fixture& f) { f.doc["bufferViews"][1]["buffer"] = 5; }),
         "buffer view 1: no buffer 5"},
        {"a buffer declaring more than its data",
         [] {
             // gltf() writes "buffers" anew from the bytes it holds, so a wrong length set on the
             // fixture's document would be overwritten. The finished text is parsed and changed
             // instead.
             Fixture f = texturedModel();
             nlohmann::json d = nlohmann::json::parse(f.gltf());
             d["buffers"][0]["byteLength"] = f.bin.size() + 64;
             return d.dump();
         }(),
         ""},
        {"an accessor past its buffer view", edited([](Fixture& f) { f.doc["accessors"][0]["count"] = 40; }),
         "reach past its buffer view"},
        {"an accessor of the wrong type", edited([](Fixture& f) { f.doc["accessors"][0]["type"] = "VEC2"; }),
         "3 components expected"},
        {"a sparse accessor",
         edited([](Fixture& f) {
             f.doc["accessors"][0]["sparse"] = {{"count", 1},
                                                {"indices", {{"bufferView", 3}, {"componentType", 5123}}},
                                                {"values", {{"bufferView", 0}}}};
         }),
         "sparse accessors are not read"},
        {"attributes of different lengths", edited([](Fixture& f) { f.doc["accessors"][2]["count"] = 3; }),
         "3 TEXCOORD_0 for 4 positions"},
        {"joints as floats",
         edited([](Fixture& f) {
             // Sixteen floats make four VEC4 elements, one per position, so the lengths agree and
             // the component type is what gets refused.
             int four = f.floats(std::vector<float>(16, 0.0f), "VEC4", 4);
             f.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = four;
             f.doc["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"] = four;
         }),
         "JOINTS_0: unsigned bytes or shorts expected"},
        {"a node that is its own grandchild",
         edited([](Fixture& f) { f.doc["nodes"][1]["children"] = {0}; }), "on a cycle"},
        {"a node with two parents",
         edited([](Fixture& f) { f.doc["nodes"].push_back({{"children", {1}}}); }), "has more than one parent"},
        {"a missing mesh", edited([](Fixture& f) { f.doc["nodes"][1]["mesh"] = 7; }), "no mesh 7"},
        {"a missing material",
         edited([](Fixture& f) { f.doc["meshes"][0]["primitives"][0]["material"] = 3; }), "no material 3"},
        {"an image that is no image",
         edited([](Fixture& f) { f.doc["images"][0]["bufferView"] = 0; }), "not a PNG or JPEG image"},
        {"a missing image file", edited([](Fixture& f) { f.doc["images"] = {{{"uri", "gone.png"}}}; }),
         "image 0 (\"gone.png\"): not in the bundle"},
        {"a missing buffer file", [] { return texturedModel().gltf("gone.bin"); }(), "gone.bin"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(loadHero(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // An index past the vertices.
    Fixture f = texturedModel();
    // Replaces the triangle's index accessor. The message counts the primitive's own 4 vertices,
    // not the 8 of the joined mesh: the index is checked before it is shifted into the mesh.
    f.doc["accessors"][3] = {{"bufferView", f.view(std::vector<uint16_t>{0, 1, 9})}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}};
    std::string error;
    EXPECT_FALSE(loadHero(f.gltf(), &error));
    EXPECT_NE(error.find("index 9 past the 4 vertices"), std::string::npos) << error;
}

TEST(Gltf, RefusesModelsBeyondTheLimits) {
    GltfLimits saved = GltfLoader::limits();
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*limit)(GltfLimits&);
        const char* reason;
    };
    // The vertex and index limits are budgets for the whole file, and the message gives what is
    // left. With 6 vertices allowed the first primitive takes 4, so the second meets a limit of 2;
    // with 4 indices allowed the triangle takes 3 and the line meets a limit of 1. For depth, Body
    // is one level below the root, which is already too deep at 0.
    const Case cases[] = {
        {"vertices", [](GltfLimits& l) { l.maxVertices = 6; }, "beyond the limit of 2"},
        {"indices", [](GltfLimits& l) { l.maxIndices = 4; }, "beyond the limit of 1"},
        {"nodes", [](GltfLimits& l) { l.maxNodes = 1; }, "2 nodes, beyond the limit of 1"},
        {"depth", [](GltfLimits& l) { l.maxNodeDepth = 0; }, "deeper than 0 levels"},
        {"items", [](GltfLimits& l) { l.maxItems = 0; }, "1 meshes, beyond the limit of 0"},
    };
    for (const Case& c : cases) {
        // Starts from the saved limits each time, so a case lowers one limit and the others stay
        // as they were.
        GltfLimits limits = saved;
        c.limit(limits);
        GltfLoader::setLimits(limits);
        std::string error;
        EXPECT_FALSE(loadHero(texturedModel().gltf(), &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    // The limits apply to later loads too, so they must be restored. The loop uses EXPECT rather
    // than ASSERT so that a failed case still reaches this line.
    GltfLoader::setLimits(saved);
}

TEST(Gltf, RefusesUrisThatLeaveTheBundle) {
    const char* uris[] = {"../secret.bin", "/etc/passwd", "file:///etc/passwd", "http://example.invalid/a.bin",
                          "deeper/../../secret.bin", "%2e%2e/secret.bin", "C:\\secret.bin", "a\\..\\..\\secret.bin"};
    for (const char* uri : uris) {
        MemoryBundle bundle;
        // The data lies exactly where "../secret.bin" would lead from "models/". A loader that
        // followed the path would find it and succeed, so the failure expected here cannot come
        // from a missing entry.
        bundle.entries["secret.bin"] = texturedModel().bin;
        std::string error;
        EXPECT_FALSE(loadHero(texturedModel().gltf(uri), &error, &bundle)) << uri;
        EXPECT_NE(error.find("URI"), std::string::npos) << uri << ": " << error;
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(bundle.asked.empty()) << uri << " reached the bundle as " << bundle.asked.front();
    }
    // The same file read beside the model loads.
    MemoryBundle bundle;
    // The counterpart to the loop: a plain relative name resolves to "models/secret.bin" and
    // loads, which shows that the refusals above were about the paths.
    bundle.entries["models/secret.bin"] = texturedModel().bin;
    std::string error;
    EXPECT_TRUE(loadHero(texturedModel().gltf("secret.bin"), &error, &bundle)) << error;
}

TEST(Gltf, LoadsFromABundleAndLogsARefusalNamingTheAsset) {
    // The bundle needs a loader for models before it is asked for one, so registration comes
    // first.
    registerRenderAssetLoaders();
    testsupport::TempDir dir;
    std::string path = (dir / "models.zip").string();
    Fixture f = texturedModel();
    testsupport::writeZip(path, {{"models/hero.gltf", f.gltf("hero.bin")},
                                 {"models/hero.bin", f.bin},
                                 {"models/broken.glb", f.glb().substr(0, 30)}});
    auto request = AssetBundle::loadFromFileAsync(path);
    // The deadline keeps a load that does not finish from hanging the run; the checks on the
    // bundle then report it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto bundle = request->bundle();
    ASSERT_TRUE(bundle);
    auto model = bundle->loadAsset<GltfModel>("models/hero.gltf");
    ASSERT_TRUE(model);
    expectTexturedModel(*model);
    // Asking again by type name gives the same object, and asking for another type gives null
    // rather than the model under a wrong type.
    EXPECT_EQ(bundle->loadAsset("models/hero.gltf", "GltfModel"), model);
    EXPECT_FALSE(bundle->loadAsset("models/hero.gltf", "Texture2D"));

    LogCapture log;
    // The short name has to find "models/broken.glb", and the log must give that full name. The
    // entry keeps 30 bytes: the 12-byte header, an 8-byte chunk header and the first 10 bytes of
    // the JSON.
    EXPECT_FALSE(bundle->loadAsset("broken"));
    EXPECT_TRUE(log.containsSubstring("cannot load \"models/broken.glb\": ")) << (log.lines().empty() ? "" : log.lines().back().text);
    bundle->unload();
}

TEST(Gltf, InstantiatesTheNodeTreeWithRenderers) {
    Engine engine;
    Fixture f = texturedModel();
    // A skinned node: the mesh bound to the root and body nodes.
    int joints = f.accessor(f.view(std::vector<uint8_t>(16, 0)), 5121, 4, "VEC4");
    int weights = f.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    // The copy shares its accessors with Body, but the joint attributes go on the copy alone. That
    // leaves one plain and one skinned mesh in the same model, to compare the renderers they get.
    f.doc["meshes"].push_back(f.doc["meshes"][0]);
    f.doc["meshes"][1]["name"] = "Cape";
    for (auto& p : f.doc["meshes"][1]["primitives"]) {
        p["attributes"]["JOINTS_0"] = joints;
        p["attributes"]["WEIGHTS_0"] = weights;
    }
    // The skin gives no inverse bind matrices, and the mesh must still end up with a bind pose for
    // both joints.
    f.doc["skins"] = {{{"joints", {0, 1}}}};
    f.doc["nodes"].push_back({{"name", "Cape"}, {"mesh", 1}, {"skin", 0}});
    // The new node has index 2; hanging it under Root gives the path "Root/Cape" looked up below.
    f.doc["nodes"][0]["children"] = {1, 2};
    std::string error;
    auto model = loadHero(f.gltf(), &error);
    ASSERT_TRUE(model) << error;

    // The model adds an object of its own, named after it, above the file's root nodes, so the
    // paths below start at "Root".
    GameObject* root = model->instantiate(engine.scene());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "hero");
    Transform* top = root->transform()->find("Root");
    ASSERT_TRUE(top);
    expectNear(top->localPosition(), {1, 2, -3});
    Transform* body = root->transform()->find("Root/Body");
    ASSERT_TRUE(body);
    expectNear(body->localScale(), {2, 2, 2});
    ASSERT_TRUE(body->gameObject()->getComponent<MeshFilter>());
    EXPECT_EQ(body->gameObject()->getComponent<MeshFilter>()->sharedMesh(), model->mesh("Body"));
    auto* renderer = body->gameObject()->getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->sharedMaterials(), model->meshes()[0].materials);
    EXPECT_TRUE(renderer->gameObject()->activeInHierarchy());

    Transform* cape = root->transform()->find("Root/Cape");
    ASSERT_TRUE(cape);
    auto* skinned = cape->gameObject()->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    EXPECT_FALSE(cape->gameObject()->getComponent<MeshRenderer>());
    // The order must follow the skin's joint list, since the vertices refer to bones by their
    // position in it.
    EXPECT_EQ(skinned->bones(), (std::vector<Transform*>{top, body}));
    EXPECT_EQ(skinned->rootBone.get(), top);
    ASSERT_TRUE(skinned->sharedMesh());
    EXPECT_EQ(skinned->sharedMesh()->bindposes().size(), 2u);
    // Weights cover the joined mesh: 2 primitives * 4 vertices.
    EXPECT_EQ(skinned->sharedMesh()->boneWeights().size(), 8u);
}

TEST(Gltf, TheWritersModelsLoadWithFrontsFacingOut) {
    testsupport::TempDir dir;
    std::string tool = std::string(QM_SOURCE_DIR) + "/tools/make-gltf.py";
    for (const char* args : {" lit ", " skinned "}) {
        // The second character tells the runs apart: " lit " writes the box, " skinned " the bar.
        // The blanks around the words separate the arguments in the command line.
        std::string out = (dir / (std::string(args[1] == 'l' ? "box" : "bar") + ".gltf")).string();
        auto run = testsupport::runCommand("python3 " + tool + args + out);
        ASSERT_EQ(run.status, 0) << run.output;
    }
    MemoryBundle bundle;
    // The written files go under "models/" because the entry names passed below lie there, and the
    // URIs in the documents are resolved against that folder.
    for (const char* name : {"box.bin", "box.png", "bar.bin"}) bundle.entries[std::string("models/") + name] = files::readBytes((dir / name).string());

    std::string error;
    auto box = loadHero(files::readBytes((dir / "box.gltf").string()), &error, &bundle, "models/box.gltf");
    ASSERT_TRUE(box) << error;
    auto mesh = box->mesh("BevelBox");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), 6u * 81u);
    ASSERT_TRUE(box->materials()[0]->mainTexture());
    EXPECT_EQ(box->materials()[0]->mainTexture()->width(), 64);
    // Every triangle's front (the engine's winding) faces the way its normals point: outwards.
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& t = mesh->indices(0);
    size_t facingOut = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // With the fixture's triangle, loaded as (0, 2, 1), the edges are (0, 1, 0) and (1, 0, 0).
        // Their cross product is (0, 0, -1), the same way as the loaded normal.
        Vector3 face = Vector3::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        // Only the sign matters, so the three normals are summed without normalising. A triangle
        // without area gives 0 and is not counted, which fails the comparison below.
        if (Vector3::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]) > 0) ++facingOut;
    }
    EXPECT_EQ(facingOut, t.size() / 3);
    Bounds b = mesh->bounds();
    expectNear(b.min(), {-0.5f, -0.5f, -0.5f});
    expectNear(b.max(), {0.5f, 0.5f, 0.5f});

    auto bar = loadHero(files::readBytes((dir / "bar.gltf").string()), &error, &bundle, "models/bar.gltf");
    ASSERT_TRUE(bar) << error;
    Engine engine;
    GameObject* root = bar->instantiate(engine.scene());
    auto* skinned = root->transform()->find("Bar")->gameObject()->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    Transform* tip = root->transform()->find("Root/Tip");
    // A fatal check, because the bending below makes sense only if the tip really is one of the
    // bones.
    ASSERT_EQ(skinned->bones(), (std::vector<Transform*>{root->transform()->find("Root"), tip}));
    // In the bind pose the bar stands as written; turning the tip bends the top over.
    float top = skinned->skinnedMesh()->bounds().max().y;
    EXPECT_NEAR(top, 2.0f, 1e-4f);
    tip->setLocalRotation(Quaternion::angleAxis(90, {0, 0, 1}));
    // The mesh is asked for again after the turn, as the bounds taken before describe the old
    // pose.
    Bounds bent = skinned->skinnedMesh()->bounds();
    EXPECT_LT(bent.max().y, 1.5f);
    // The larger of both sides is taken, so the check holds whichever way the top bends: height
    // lost in y has to show up as reach in x.
    EXPECT_GT(std::max(std::abs(bent.min().x), std::abs(bent.max().x)), 0.9f);
}

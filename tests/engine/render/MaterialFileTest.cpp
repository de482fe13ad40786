// Material files: what they hold, what refuses them, and the names of materials in templates
// found in the bundle the template is instantiated from.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/base/Log.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <thread>

using namespace engine;

namespace {

// Parses under the name "m" with a stand-alone lookup instead of a bundle. The lookup knows one
// image, "rock.png", and hands out a blank 2x2 texture for it; other names give null, which is how
// the "gone.png" case below gets its refusal.
std::shared_ptr<Material> read(const std::string& json, std::string& error) {
    auto lookup = [](const std::string& name) -> std::shared_ptr<Texture2D> {
        return name == "rock.png" ? std::make_shared<Texture2D>(2, 2) : nullptr;
    };
    return MaterialFile::parse(json, "m", lookup, error);
}

// Encodes a single pixel as a PNG in memory: 1x1, 4 channels, a row stride of 4 bytes. The colour
// is passed by address, so this relies on Color32 being four consecutive bytes in red, green,
// blue, alpha order.
std::string png(Color32 c) {
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // Appends rather than assigns, so the result is whole even if the encoder delivers the
            // file in several pieces.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
        },
        &out, 1, 1, 4, &c, 4);
    return out;
}

std::shared_ptr<AssetBundle> load(const std::string& path) {
    auto request = AssetBundle::loadFromFileAsync(path);
    // Polls for at least 400 x 5 ms, about two seconds, then gives up, so a load that never
    // finishes fails the test instead of hanging it. The caller must check the result before using
    // it.
    for (int i = 0; i < 400 && !request->isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return request->bundle();
}

}  // namespace

TEST(MaterialFile, ReadsTheShaderQueuePropertiesAndTextures) {
    std::string error;
    auto m = read(R"({"shader": "Standard", "renderQueue": 2450, "floats": {"_Rimpower": 0.5},
                      "colors": {"_Color": [1, 0.5, 0.25], "_DebuffColor": [0, 0, 1, 0.5]},
                      "vectors": {"_Wind": [0, 1, 2, 3]},
                      "textures": {"_MainTex": {"texture": "rock.png", "scale": [2, 3], "offset": [0.5, 0]},
                                   "_HollowTex": {"scale": [4, 4]}}})",
                  error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->name(), "m");
    EXPECT_EQ(m->shaderName(), "Standard");
    EXPECT_EQ(m->renderQueue(), 2450);
    EXPECT_FLOAT_EQ(m->getFloat("_Rimpower"), 0.5f);
    // The file gives three numbers for this colour, so alpha is filled in as 1. "_DebuffColor" has
    // four and keeps its 0.5.
    EXPECT_EQ(m->color(), (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(m->getColor("_DebuffColor"), (Color{0, 0, 1, 0.5f}));
    EXPECT_FLOAT_EQ(m->getVector("_Wind").w, 3);
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->width(), 2);
    EXPECT_FLOAT_EQ(m->getTextureScale("_MainTex").y, 3);
    EXPECT_FLOAT_EQ(m->getTextureOffset("_MainTex").x, 0.5f);
    // "_HollowTex" has no "texture" key, which is no error: the slot has no image but keeps its
    // scale.
    EXPECT_FALSE(m->getTexture("_HollowTex"));
    EXPECT_FLOAT_EQ(m->getTextureScale("_HollowTex").x, 4);
}

TEST(MaterialFile, RefusesBrokenFilesWithTheReason) {
    // A raw string ends at the first )" so the first case really is an object without its closing
    // brace. 1e300 is valid JSON and a valid double but overflows a float, hence the separate
    // "finite" message.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"shader": "Standard")", "not JSON"},
        {R"([1, 2])", "the material is not an object"},
        {R"({"floats": {}})", "no \"shader\" name"},
        {R"({"shader": ""})", "no \"shader\" name"},
        {R"({"shader": "S", "shininess": 1})", "unknown key \"shininess\""},
        {R"({"shader": "S", "renderQueue": 1.5})", "\"renderQueue\" is not a queue"},
        {R"({"shader": "S", "renderQueue": 9000})", "\"renderQueue\" is not a queue"},
        {R"({"shader": "S", "floats": {"_A": "1"}})", "float \"_A\" is not a number"},
        {R"({"shader": "S", "floats": {"_A": 1e300}})", "float \"_A\" is not a finite number"},
        {R"({"shader": "S", "colors": {"_Color": [1, 0]}})", "colour \"_Color\" is not a list of 3 to 4 numbers"},
        {R"({"shader": "S", "vectors": {"_V": [1, 2, 3]}})", "vector \"_V\" is not a list of 4 numbers"},
        {R"({"shader": "S", "textures": {"_MainTex": {"texture": "gone.png"}}})", "no texture \"gone.png\" in the bundle"},
        {R"({"shader": "S", "textures": {"_MainTex": {"texture": 3}}})", "\"texture\" is not an entry name"},
        {R"({"shader": "S", "textures": {"_MainTex": {"tiling": [1, 1]}}})", "unknown key \"tiling\""},
        {R"({"shader": "S", "textures": {"_MainTex": {"scale": [1]}}})", "scale is not a list of 2 numbers"},
    };
    for (const auto& [json, reason] : cases) {
        std::string error;
        EXPECT_FALSE(read(json, error)) << json;
        // Looks for the reason as a part of the message, so wording around it may change without
        // breaking the cases.
        EXPECT_NE(error.find(reason), std::string::npos) << json << ": " << error;
    }
    std::string error;
    // One byte over the limit. Blanks alone are not JSON either, so the "more than" check is what
    // shows that the size was the ground for refusal.
    EXPECT_FALSE(read(std::string(MaterialFile::kMaxBytes + 1, ' '), error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

TEST(MaterialFile, TemplatesFindTheirMaterialsInTheirOwnBundle) {
    // Registered before the bundle is opened: it holds .mat and .png entries, and the template
    // names the MeshRenderer type.
    registerRenderAssetLoaders();
    registerRenderTypes();
    testsupport::TempDir dir;
    // Three names for three outcomes: "moss" is found, "gone" has no entry, and "rock" fits two
    // entries.
    const std::string unitTemplate =
        R"({"name": "Unit", "components": [{"type": "MeshRenderer", "fields": {"materials": ["moss", "gone", "rock"]}}]})";
    // rock.mat and rock.png differ in extension alone, which makes the bare name "rock" ambiguous.
    // moss.mat names its image by the full entry path, and broken.mat has a number where the
    // shader name belongs.
    testsupport::writeZip((dir / "a.bundle").string(),
                          {{"units/rock.mat", R"({"shader": "Standard", "textures": {"_MainTex": {"texture": "rock.png"}}})"},
                           {"units/rock.png", png({0, 255, 0, 255})},
                           {"units/moss.mat", R"({"shader": "Standard", "textures": {"_MainTex": {"texture": "units/rock.png"}}})"},
                           {"units/broken.mat", R"({"shader": 5})"},
                           {"units/Unit.template", unitTemplate}});
    auto bundle = load((dir / "a.bundle").string());
    ASSERT_TRUE(bundle);

    Engine engine;
    auto unit = bundle->loadAsset<TemplateAsset>("Unit");
    ASSERT_TRUE(unit);
    // Starts after the template is loaded but before it is instantiated, because instantiating is
    // what looks up the material names and logs the misses.
    LogCapture capture;
    GameObject* go = unit->instantiate(engine.scene());
    auto* renderer = go->getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    // Names that find nothing keep their place as null, so the slots still line up with the
    // template's list.
    ASSERT_EQ(renderer->sharedMaterials().size(), 3u);
    ASSERT_TRUE(renderer->sharedMaterial());
    EXPECT_EQ(renderer->sharedMaterial()->shaderName(), "Standard");
    ASSERT_TRUE(renderer->sharedMaterial()->mainTexture());
    // The green pixel proves the whole chain: "moss" led to units/moss.mat, that to
    // units/rock.png, and the image was decoded from the bundle.
    EXPECT_EQ(renderer->sharedMaterial()->mainTexture()->pixel(0, 0), (Color32{0, 255, 0, 255}));
    EXPECT_FALSE(renderer->sharedMaterials()[1]);
    EXPECT_TRUE(capture.containsSubstring("no material \"gone\" in bundle"));
    // "rock" names both the material and its image: an ambiguous name finds nothing.
    EXPECT_FALSE(renderer->sharedMaterials()[2]);
    EXPECT_TRUE(capture.containsSubstring("no material \"rock\" in bundle"));
    // The same asset for every instance; a second instance shares it.
    EXPECT_EQ(unit->instantiate(engine.scene())->getComponent<MeshRenderer>()->sharedMaterial(),
              renderer->sharedMaterial());

    // Asked for by its bare name, yet the log gives the full entry path followed by the parser's
    // own reason.
    EXPECT_FALSE(bundle->loadAsset("broken"));
    EXPECT_TRUE(capture.containsSubstring("cannot load \"units/broken.mat\": not a material: no \"shader\" name"));
    // Outside any bundle's template, names find nothing.
    EXPECT_FALSE(Renderer::materialLoader()("rock"));
    // A different message from the one above: with no template being instantiated there is no
    // bundle to name.
    EXPECT_TRUE(capture.containsSubstring("no material \"rock\": names are looked up in the bundle"));
    EXPECT_FALSE(MeshFilter::meshLoader()("rock"));
    bundle->unload();
}

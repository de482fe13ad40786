// Materials for scripts: made from a shader name or copied from another material, with named
// float, colour, vector and texture properties; and shaders, found by name.
#include "engine/lua/ClassBinder.h"
#include "engine/lua/ScriptOwned.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/bindings/RenderBindings.h"

#include <stdexcept>
#include <string>

namespace engine {
namespace {
// Makes a new Shader object on each call, so two lookups of one name give two objects. It does not
// check the name; callers that need a known shader must ask ShaderLibrary first.
ScriptOwned<Shader> shaderNamed(const std::string& name) { return {std::make_shared<Shader>(name)}; }
}  // namespace

void registerMaterials(LuaState& lua) {
    ClassBinder<Shader>(lua, "Shader", "Engine")
        .base<Object>()
        // A built-in shader or one that content added; nil for a name that is neither.
        .staticFunction("Find",
            [](const std::string& name) {
                // The test has to come first, because shaderNamed would make an object for an
                // unknown name too. The empty ScriptOwned is what reaches the script as nil.
                return ShaderLibrary::knows(name) ? shaderNamed(name) : ScriptOwned<Shader>{};
            }, {"name"});

    // Material overloads getColor and setColor, so the named versions are picked with a cast to
    // the exact member type, and the color property uses a lambda for its setter. Texture getters
    // wrap their result in ScriptOwned.
    ClassBinder<Material>(lua, "Material", "Engine")
        .base<Object>()
        .constructor([](const std::string& shaderName) {
            // Only an empty name is refused here. Whether the library knows the shader is not
            // tested, unlike in Shader.Find.
            if (shaderName.empty()) throw std::invalid_argument("a shader name is required");
            return ScriptOwned<Material>{std::make_shared<Material>(shaderName)};
        }, {"shaderName"})
        .staticFunction("Copy",
            [](const std::shared_ptr<Material>& source) {
                // clone() is called through this pointer, so a null one must be stopped first.
                if (!source) throw std::invalid_argument("a material to copy is required");
                return ScriptOwned<Material>{source->clone()};
            }, {"source"})
        .property("shaderName", &Material::shaderName,
                  [](Material& m, const std::string& name) {
                      // The same rule as in the constructor, so a script cannot blank the name of
                      // an existing material.
                      if (name.empty()) throw std::invalid_argument("a shader name is required");
                      m.setShaderName(name);
                  })
        .property("shader", [](Material& m) { return shaderNamed(m.shaderName()); },
                  [](Material& m, const std::shared_ptr<Shader>& shader) {
                      // The shader property is another view of shaderName: reading it builds a new
                      // Shader from the name, and setting it takes over nothing but the name. The
                      // Shader object itself is not kept, and a null one has no name to take.
                      if (!shader) throw std::invalid_argument("a shader is required");
                      m.setShaderName(shader->name());
                  })
        .property("renderQueue", &Material::renderQueue, &Material::setRenderQueue)
        .property("color", &Material::color, [](Material& m, Color c) { m.setColor(c); })
        .property("mainTexture", [](Material& m) { return ScriptOwned<Texture2D>{m.mainTexture()}; },
                  [](Material& m, const std::shared_ptr<Texture2D>& t) { m.setMainTexture(t); })
        .function("hasProperty", &Material::hasProperty, {"name"})
        .function("getFloat", &Material::getFloat, {"name"})
        .function("setFloat", &Material::setFloat, {"name", "value"})
        .function("getColor", static_cast<Color (Material::*)(std::string_view) const>(&Material::getColor), {"name"})
        .function("setColor", static_cast<void (Material::*)(std::string_view, Color)>(&Material::setColor),
                  {"name", "value"})
        .function("getVector", &Material::getVector, {"name"})
        .function("setVector", &Material::setVector, {"name", "value"})
        .function("getTexture", [](Material& m, const std::string& name) { return ScriptOwned<Texture2D>{m.getTexture(name)}; },
                  {"name"})
        .function("setTexture", [](Material& m, const std::string& name, const std::shared_ptr<Texture2D>& t) {
            // There is no null test here, in contrast to Copy and shader: a null texture is passed
            // on to the material, as it is by the mainTexture setter.
            m.setTexture(name, t);
        }, {"name", "texture"})
        .function("getTextureScale", &Material::getTextureScale, {"name"})
        .function("setTextureScale", &Material::setTextureScale, {"name", "scale"})
        .function("getTextureOffset", &Material::getTextureOffset, {"name"})
        .function("setTextureOffset", &Material::setTextureOffset, {"name", "offset"});
}

}  // namespace engine

// Meshes, mesh filters and renderers, shaders and primitive objects from scripts: the streams as
// Lua arrays both ways, sub-meshes and topologies, own copies against shared ones, and errors.
#include "RenderLuaFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/lua/LuaStack.h"
#include "engine/scene/GameObject.h"

namespace rendertest {
namespace {

// Google Test builds a new fixture for each test, so every test here starts with its own square in
// the Lua global "mesh", whatever an earlier test did to its mesh.
class MeshLuaTest : public RenderLuaTest {
protected:
    // A unit square in the XY plane, facing -Z, as two triangles.
    MeshLuaTest() {
        // Vertices go in before triangles, because an index past the current vertex count is
        // refused. The triangles 0,1,2 and 2,3,0 share the diagonal between vertices 0 and 2.
        run(R"(
            mesh = Engine.Mesh.New("square")
            mesh.vertices = {Vector3.New(0, 0, 0), Vector3.New(0, 1, 0), Vector3.New(1, 1, 0), Vector3.New(1, 0, 0)}
            mesh.triangles = {0, 1, 2, 2, 3, 0}
        )");
    }
};

TEST_F(MeshLuaTest, StreamsRoundTripAsLuaArrays) {
    // Four entries in each stream to match the four vertices; a list of one is refused, as the
    // error test below shows.
    run(R"(
        mesh.normals = {Vector3.New(0, 0, -1), Vector3.New(0, 0, -1), Vector3.New(0, 0, -1), Vector3.New(0, 0, -1)}
        mesh.uv = {Vector2.New(0, 0), Vector2.New(0, 1), Vector2.New(1, 1), Vector2.New(1, 0)}
        mesh.uv2 = {Vector2.New(0.5, 0), Vector2.New(0.5, 0.5), Vector2.New(1, 0.5), Vector2.New(1, 0)}
        mesh.colors = {Color.New(1, 0, 0, 1), Color.New(0, 1, 0, 1), Color.New(0, 0, 1, 1), Color.New(1, 1, 1, 0)}
    )");
    EXPECT_EQ(eval<int>("mesh.vertexCount"), 4);
    EXPECT_EQ(eval<int>("#mesh.vertices"), 4);
    // Lua arrays count from 1, so entry 3 is the mesh's vertex 2, the corner (1, 1, 0).
    EXPECT_TRUE(eval<bool>("mesh.vertices[3] == Vector3.New(1, 1, 0)"));
    EXPECT_TRUE(eval<bool>("mesh.normals[4] == Vector3.New(0, 0, -1)"));
    EXPECT_TRUE(eval<bool>("mesh.uv[2] == Vector2.New(0, 1)"));
    EXPECT_TRUE(eval<bool>("mesh.uv2[3] == Vector2.New(1, 0.5)"));
    EXPECT_TRUE(eval<bool>("mesh.colors[2] == Color.New(0, 1, 0, 1)"));
    EXPECT_FLOAT_EQ(eval<float>("mesh.colors[4].a"), 0.0f);
    // The values inside the list are still vertex numbers from 0; the Lua convention applies to
    // positions in the array, not to its contents.
    EXPECT_EQ(eval<std::string>("table.concat(mesh.triangles, ',')"), "0,1,2,2,3,0");
    EXPECT_EQ(eval<std::string>("mesh.name"), "square");

    // Nobody has asked for the bounds to be computed: setting the vertices was enough. Corners (0,
    // 0, 0) and (1, 1, 0) give the centre (0.5, 0.5, 0) and the size (1, 1, 0).
    EXPECT_TRUE(eval<bool>("mesh.bounds.center == Vector3.New(0.5, 0.5, 0)"));
    EXPECT_TRUE(eval<bool>("mesh.bounds.size == Vector3.New(1, 1, 0)"));
    // The arguments are centre and full size, so a size of 4 around the origin reaches 2 on each
    // axis. A box set by hand replaces the computed one.
    run("mesh.bounds = Engine.Bounds.New(Vector3.New(0, 0, 0), Vector3.New(4, 4, 4))");
    EXPECT_TRUE(eval<bool>("mesh.bounds.max == Vector3.New(2, 2, 2)"));
    run("mesh:recalculateBounds()");
    // The hand-set box would have its minimum at (-2, -2, -2), so the zero shows that the bounds
    // came from the vertices again.
    EXPECT_TRUE(eval<bool>("mesh.bounds.min == Vector3.New(0, 0, 0)"));

    // Our winding: seen clockwise from -Z, so the normals point at -Z.
    run("mesh.normals = {} mesh:recalculateNormals()");
    // Edges (0, 1, 0) and (1, 1, 0) from vertex 0 have the cross product (0, 0, -1). The normals
    // were emptied first, since the ones assigned earlier also pointed at -Z and would have hidden
    // a call that did nothing.
    EXPECT_NEAR(eval<float>("mesh.normals[1].z"), -1.0f, 1e-5f);

    // Clearing drops the sub-meshes as well as the vertices, so the count falls to 0 and not to 1.
    run("mesh:clear()");
    EXPECT_EQ(eval<int>("mesh.vertexCount"), 0);
    EXPECT_EQ(eval<int>("mesh.subMeshCount"), 0);
}

TEST_F(MeshLuaTest, SubMeshesAndTopologies) {
    // The square has one sub-mesh, number 0. Writing to the number just past the last one appends,
    // so the count grows to 2 and then to 3; a number further on is refused.
    run(R"(
        mesh:setTriangles({0, 2, 3}, 1)
        mesh:setIndices({0, 1, 1, 2}, Engine.MeshTopology.Lines, 2)
    )");
    EXPECT_EQ(eval<int>("mesh.subMeshCount"), 3);
    EXPECT_EQ(eval<std::string>("table.concat(mesh:getTriangles(1), ',')"), "0,2,3");
    // Without an argument sub-mesh 0 is read, unlike the "triangles" property, which joins the
    // triangle sub-meshes.
    EXPECT_EQ(eval<std::string>("table.concat(mesh:getTriangles(), ',')"), "0,1,2,2,3,0");
    EXPECT_EQ(eval<std::string>("table.concat(mesh:getIndices(2), ',')"), "0,1,1,2");
    EXPECT_EQ(eval<int>("mesh:getTopology(2)"), static_cast<int>(engine::MeshTopology::Lines));
    // Every triangle sub-mesh, one after another; the lines are no triangles.
    EXPECT_EQ(eval<int>("#mesh.triangles"), 9);

    // Lowering the count drops sub-meshes from the end, here the second triangle list and the
    // lines.
    run("mesh.subMeshCount = 1");
    EXPECT_EQ(eval<int>("mesh.subMeshCount"), 1);
    run("mesh.triangles = {3, 2, 1}");
    EXPECT_EQ(eval<std::string>("table.concat(mesh:getTriangles(0), ',')"), "3,2,1");
}

TEST_F(MeshLuaTest, RefusedChangesAreScriptErrorsAndChangeNothing) {
    // A second sub-mesh gives the messages a count of 2 to report, and lets the checks after the
    // errors notice one lost or added.
    run("mesh:setTriangles({0, 2, 3}, 1)");
    // Pairs of a script and the text expected in its error. Some lists go wrong after good
    // entries, such as {0, 1, 4} and the vertices ending in 'corner', so a setter that wrote as it
    // read would leave the mesh half changed.
    expectErrors({
        {"mesh.triangles = {0, 1, 4}", "Mesh.triangles: mesh square: index 4 past the 4 vertices"},
        {"mesh:setTriangles({0, 1}, 0)", "2 indices do not make whole triangles"},
        {"mesh:setTriangles({0, 1, 2}, 5)", "sub-mesh 5 of 2"},
        {"mesh.normals = {Vector3.New(0, 0, 1)}", "1 normals for 4 vertices"},
        {"mesh.uv = {Vector2.New(0, 0)}", "1 texture coordinates for 4 vertices"},
        {"mesh.colors = {Color.New(1, 1, 1, 1)}", "1 colours for 4 vertices"},
        {"mesh:setIndices({0, 1}, 9)", "no mesh topology 9"},
        {"mesh:setIndices({0, 1, 2}, Engine.MeshTopology.Lines)", "3 indices do not make whole lines"},
        {"mesh:getTriangles(4)", "no sub-mesh 4 (the mesh has 2)"},
        {"mesh.subMeshCount = -1", "a sub-mesh count of 0 or more is required"},
        {"mesh.vertices = {Vector3.New(0, 0, 0), 'corner'}", "Vector3"},
        {"mesh.triangles = {0, -1, 2}", "Mesh.triangles"},
    });
    // State after all the refusals: the same two sub-meshes, the first index list and the four
    // vertices.
    EXPECT_EQ(eval<int>("mesh.subMeshCount"), 2);
    EXPECT_EQ(eval<std::string>("table.concat(mesh:getTriangles(0), ',')"), "0,1,2,2,3,0");
    EXPECT_EQ(eval<int>("mesh.vertexCount"), 4);

    // Two vertices and two indices make one whole line, so the mesh itself is valid and the error
    // comes from asking for its lines as triangles.
    run("lineMesh = Engine.Mesh.New() lineMesh.vertices = {Vector3.New(0, 0, 0), Vector3.New(1, 0, 0)}");
    run("lineMesh:setIndices({0, 1}, Engine.MeshTopology.Lines)");
    expectErrors({{"lineMesh:getTriangles(0)", "sub-mesh 0 is not made of triangles"}});
}

TEST_F(MeshLuaTest, FiltersAndRenderersShareOrCopy) {
    run(R"(
        go = Engine.GameObject.New("Thing")
        filter = go:addComponent("MeshFilter")
        renderer = go:addComponent("MeshRenderer")
        filter.sharedMesh = mesh
        shared = Engine.Material.New("Unlit/Color")
        renderer.sharedMaterial = shared
    )");
    EXPECT_TRUE(eval<bool>("filter.sharedMesh == mesh"));
    // The filter's own copy leaves the shared mesh alone.
    run("own = filter.mesh own.vertices = {Vector3.New(0, 0, 0), Vector3.New(0, 2, 0), Vector3.New(2, 2, 0)}");
    // Reading filter.mesh makes the copy and also puts it in the filter, so from then on
    // sharedMesh returns the copy and no longer the mesh that was assigned.
    EXPECT_FALSE(eval<bool>("own == mesh"));
    EXPECT_TRUE(eval<bool>("filter.sharedMesh == own"));
    EXPECT_EQ(eval<int>("mesh.vertexCount"), 4);

    // The renderer's own material likewise.
    run("renderer.material:setColor('_Color', Color.New(1, 0, 0, 1))");
    // Unlike the filter, the renderer keeps its own material beside the shared one: sharedMaterial
    // still returns what was assigned, while material and materials return the copy.
    EXPECT_TRUE(eval<bool>("renderer.sharedMaterial == shared"));
    EXPECT_FALSE(eval<bool>("renderer.material == shared"));
    EXPECT_FALSE(eval<bool>("shared:hasProperty('_Color')"));  // untouched
    EXPECT_TRUE(eval<bool>("renderer.materials[1]:getColor('_Color') == Color.New(1, 0, 0, 1)"));
    run("renderer.sharedMaterials = {shared, Engine.Material.New('Unlit/Texture')}");
    EXPECT_EQ(eval<int>("#renderer.sharedMaterials"), 2);
    EXPECT_EQ(eval<std::string>("renderer.sharedMaterials[2].shaderName"), "Unlit/Texture");

    run(R"(
        renderer.sortingLayerName = "Terrain"
        renderer.sortingOrder = 3
        renderer.lightmapIndex = 1
        renderer.lightmapScaleOffset = Vector4.New(0.5, 0.5, 0.25, 0)
    )");
    // Name and id are two views of one setting: "Terrain" reads back as id 1, and setting id 0
    // reads back as "Default".
    EXPECT_EQ(eval<int>("renderer.sortingLayerID"), 1);
    run("renderer.sortingLayerID = 0");
    EXPECT_EQ(eval<std::string>("renderer.sortingLayerName"), "Default");
    EXPECT_EQ(eval<int>("renderer.sortingOrder"), 3);
    EXPECT_EQ(eval<int>("renderer.lightmapIndex"), 1);
    EXPECT_TRUE(eval<bool>("renderer.lightmapScaleOffset == Vector4.New(0.5, 0.5, 0.25, 0)"));
    // Being visible and being enabled are separate states; this renderer is enabled without being
    // visible.
    EXPECT_FALSE(eval<bool>("renderer.isVisible"));
    EXPECT_TRUE(eval<bool>("renderer.enabled"));
    // The bounds are in world space and follow the filter's own copy. Its corners (0, 0, 0) and
    // (2, 2, 0) have the centre (1, 1, 0), which the move by 10 takes to (11, 1, 0). The original
    // square would have given (10.5, 0.5, 0).
    run("go.transform.position = Vector3.New(10, 0, 0)");
    EXPECT_TRUE(eval<bool>("renderer.bounds.center == Vector3.New(11, 1, 0)"));

    expectErrors({
        {"renderer.sortingLayerName = 'Sky'", "Renderer.sortingLayerName: no sorting layer \"Sky\""},
        {"renderer.sortingLayerID = 42", "no sorting layer of id 42"},
        {"renderer.material = 5", "Material expected"},
    });
    // Neither the unknown name nor the unknown id disturbed the layer set before.
    EXPECT_EQ(eval<std::string>("renderer.sortingLayerName"), "Default");
}

// Every component type of the renderer reaches scripts by its name, as its own class.
TEST_F(RenderLuaTest, EachComponentCanBeAddedByName) {
    // All the components go on this one object, so finding one by name must also pick it out from
    // those added before it.
    run("go = Engine.GameObject.New('Holder')");
    struct Case {
        const char* type;
        const char* check;  // true of the new component through a member of its class
    };
    const Case cases[] = {
        {"Camera", "c.fieldOfView == 60"},
        {"Light", "c.range == 10"},
        {"MeshFilter", "c.sharedMesh == nil"},
        {"MeshRenderer", "c.sortingOrder == 0 and c.lightmapIndex == -1"},
    };
    // The Lua global "c" is overwritten on each pass. The check reads a default through a member
    // of the class, and getComponent must then return that same component.
    for (const Case& c : cases) {
        run(std::string("c = go:addComponent('") + c.type + "')");
        EXPECT_TRUE(eval<bool>(c.check)) << c.type;
        EXPECT_TRUE(eval<bool>(std::string("go:getComponent('") + c.type + "') == c")) << c.type;
    }
}

TEST_F(RenderLuaTest, ShadersByName) {
    EXPECT_EQ(eval<std::string>("Engine.Shader.Find('Unlit/Color').name"), "Unlit/Color");
    EXPECT_EQ(eval<std::string>("Engine.Shader.Find('Engine/Error').name"), "Engine/Error");
    // Asked before the shader is added, and again afterwards under the same name, so a failed
    // search must not be remembered.
    EXPECT_TRUE(eval<bool>("Engine.Shader.Find('Custom/Glow') == nil"));
    std::string error;
    // A fragment section alone is enough for the parser; the text has no vertex section.
    auto glow = engine::ShaderSource::parse(
        "#shader \"Custom/Glow\"\n#fragment\n#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", error);
    ASSERT_TRUE(glow) << error;
    engine::ShaderLibrary::addContentShader(*glow);
    EXPECT_EQ(eval<std::string>("Engine.Shader.Find('Custom/Glow').name"), "Custom/Glow");

    // The material starts with another shader, so both the name and the shader object read back
    // below must come from the assignment.
    run("m = Engine.Material.New('Unlit/Color') m.shader = Engine.Shader.Find('Custom/Glow')");
    EXPECT_EQ(eval<std::string>("m.shaderName"), "Custom/Glow");
    EXPECT_EQ(eval<std::string>("m.shader.name"), "Custom/Glow");
    expectErrors({{"m.shader = nil", "Material.shader: a shader is required"}});
}

TEST_F(RenderLuaTest, PrimitiveObjects) {
    struct Case {
        const char* type;
        engine::PrimitiveType shape;
    };
    const Case cases[] = {
        {"Sphere", engine::PrimitiveType::Sphere}, {"Capsule", engine::PrimitiveType::Capsule},
        {"Cylinder", engine::PrimitiveType::Cylinder}, {"Cube", engine::PrimitiveType::Cube},
        {"Plane", engine::PrimitiveType::Plane}, {"Quad", engine::PrimitiveType::Quad},
    };
    // One string does three jobs: it is the key in Engine.PrimitiveType, the name the new object
    // gets, and the name it is found by in the scene. That works because no shape occurs twice in
    // the list.
    for (const Case& c : cases) {
        run(std::string("p = Engine.GameObject.CreatePrimitive(Engine.PrimitiveType.") + c.type + ")");
        EXPECT_EQ(eval<std::string>("p.name"), c.type);
        EXPECT_EQ(eval<std::string>("p:getComponent('MeshRenderer').sharedMaterial.shaderName"), "Standard");
        engine::GameObject* object = engine_.scene().find(c.type);
        ASSERT_NE(object, nullptr) << c.type;
        // Compares the mesh handles, not their contents: the filter holds the library's own mesh
        // for the shape rather than a copy, so a change made through sharedMesh would show
        // wherever that mesh is used.
        EXPECT_EQ(object->getComponent<engine::MeshFilter>()->sharedMesh(), engine::PrimitiveMeshes::mesh(c.shape));
    }
    EXPECT_EQ(eval<int>("Engine.GameObject.CreatePrimitive(Engine.PrimitiveType.Plane):getComponent('MeshFilter').sharedMesh.vertexCount"),
              121);
    // A bare number is accepted as a type, as the next test does with 3 for the cube, so one past
    // the known shapes has to be refused by the call itself.
    expectErrors({{"Engine.GameObject.CreatePrimitive(6)", "GameObject.CreatePrimitive: no primitive type 6"}});
    EXPECT_EQ(eval<int>("Engine.Space.World"), 0);
    EXPECT_EQ(eval<int>("Engine.Space.Self"), 1);
}

// The static reaches scripts whichever is used first: the shapes' names or the class itself.
TEST_F(RenderLuaTest, CreatePrimitiveAfterAGameObjectWasHandedToScripts) {
    // The object is made in C++ and pushed before any script here mentions Engine.GameObject, so
    // the class first reaches Lua through a value. CreatePrimitive must still be there when the
    // script looks for it.
    engine::GameObject* made = engine::GameObject::create(engine_.scene(), "Handed");
    engine::LuaValue<engine::GameObject*>::push(lua_.raw(), made);
    // Pops the pushed object while naming it, which leaves the Lua stack as it was.
    lua_setglobal(lua_.raw(), "handed");
    EXPECT_EQ(eval<std::string>("Engine.GameObject.CreatePrimitive(3).name"), "Cube");
    // The handle given out first still works after the class table has been used.
    EXPECT_EQ(eval<std::string>("handed.name"), "Handed");
}

}  // namespace
}  // namespace rendertest

// The shader and mesh registries over the OpenGL ES back-end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Mesh.h"
#include "ZEVEngine/native/graphics/render/Shader.h"
#include "tests/support/engine_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/scene.h"

namespace {

// These tests check the limits, lookup, ordering and shutdown of the shader and mesh registries,
// and the state an object gets when its creation goes wrong. A refused registration answers null,
// while a shader or mesh with bad contents is still returned, carries its error state and has to
// be released. Tests hand such objects to keep, and TearDown releases them while the renderer is
// alive. The names below are the attribute names given along with the kSprite layout.
const char* const kNames[] = {"position", "texCoord", "color"};

class RegistryTest : public support::EngineRig {
protected:
    RegistryTest() : EngineRig({.through = "file::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        // A fatal failure in SetUp makes the test body be skipped, so no test touches a renderer
        // that did not start.
        ASSERT_TRUE(rig.ok());
    }
    // The rig is a member and outlives this call, so the releases run before the renderer stops.
    // The shutdown test therefore must not put its objects into these lists.
    void TearDown() override {
        for (Shader* shader : shaders) shader->release();
        for (Mesh* mesh : meshes) mesh->release();
        EngineRig::TearDown();
    }
    // Null is passed through but not stored: refused creations can be wrapped as well, and
    // TearDown needs no check.
    Shader* keep(Shader* shader) {
        if (shader) shaders.push_back(shader);
        return shader;
    }
    Mesh* keep(Mesh* mesh) {
        if (mesh) meshes.push_back(mesh);
        return mesh;
    }
    // Reads the names by index, so the list shows the registry's own order.
    std::vector<std::string> names() {
        std::vector<std::string> list;
        for (uint32_t i = 0; i < shader_registry::getCount(); ++i) list.push_back(shader_registry::getAt(i)->getName());
        return list;
    }

    support::GlRig rig{16, 16};
    std::vector<Shader*> shaders;
    std::vector<Mesh*> meshes;
};

TEST_F(RegistryTest, ShaderNamesUpTo31CharactersAndAtMost32Shaders) {
    struct Case {
        std::string name;
        bool made;
        const char* log;
    };
    // The order matters: the last row repeats the name of the first, which is still registered
    // because keep holds it until TearDown. 31 characters pass and 32 do not.
    const Case cases[] = {
        {std::string(31, 'a'), true, nullptr},
        {std::string(32, 'b'), false, "Fail to create shader! Shader name is invalid!"},
        {"", false, "Fail to create shader! Shader name is invalid!"},
        {std::string(31, 'a'), false, "Shader with name 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' already exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.start();
        Shader* shader = keep(createShader(c.name.c_str()));
        const std::string log = logCapture.take();
        EXPECT_EQ(shader != nullptr, c.made);
        if (c.log) EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    EXPECT_EQ(createShader(nullptr), nullptr);
    // Fills the places that are left. Each name is built from the current count, which grows by
    // one a turn, so no two are alike. The ASSERT ends the test if a creation fails; otherwise the
    // count would stand still and the loop would not end.
    while (shader_registry::getCount() < Shader::kMaxShaders) {
        ASSERT_NE(keep(createShader(("s" + std::to_string(shader_registry::getCount())).c_str())), nullptr);
    }
    logCapture.start();
    EXPECT_EQ(createShader("one_more"), nullptr);
    EXPECT_NE(logCapture.take().find("Fail to create shader! Max number of  shaders reached!"),
              std::string::npos);
}

TEST_F(RegistryTest, ShadersStaySortedByNameAndRemovingTheMiddleKeepsTheOrder) {
    // Created out of alphabetical order on purpose, so the sorted list cannot come from the order
    // of creation.
    Shader* c = createShader("charlie");
    Shader* a = createShader("alpha");
    Shader* b = createShader("bravo");
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "bravo", "charlie"}));
    EXPECT_EQ(findShader("bravo"), b);
    // A prefix of a registered name must not match.
    EXPECT_EQ(findShader("brav"), nullptr);
    EXPECT_EQ(findShader(""), nullptr);
    // Released by hand, and so not passed to keep, which would release them again in TearDown.
    b->release();
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "charlie"}));
    EXPECT_EQ(findShader("bravo"), nullptr);
    EXPECT_EQ(findShader("charlie"), c);
    a->release();
    c->release();
    EXPECT_EQ(shader_registry::getCount(), 0u);
}

TEST_F(RegistryTest, ShaderStatesOfFilesAndSources) {
    const std::string good = support::kSceneVertexShader;
    const std::string goodFragment = support::kSceneFragmentShader;
    // The name nope is not declared, so this fails at the compile stage, before any linking.
    const std::string broken = "precision mediump float; void main() { gl_FragColor = nope; }";
    // Compiles on its own, but reads a varying the vertex stage does not write.
    const std::string unlinked = "precision mediump float; varying vec3 vMissing; void main() { gl_FragColor = vec4(vMissing, 1.0); }";
    storage->writeFile(file::stData, "shaders/good.vs", good);
    storage->writeFile(file::stData, "shaders/good.ps", goodFragment);
    storage->writeFile(file::stData, "shaders/broken.ps", broken);
    storage->writeFile(file::stData, "shaders/unlinked.ps", unlinked);

    struct Case {
        const char* name;
        const char* fragment;
        int32_t state;
        const char* log;
    };
    // All rows share the good vertex shader, so the fragment file alone decides the state. The
    // rows go through the stages in turn: file found, compiled, linked.
    const Case cases[] = {
        {"ready", "shaders/good.ps", ssReady, nullptr},
        {"no_fragment", "shaders/missing.ps", ssFilesMissing, nullptr},
        {"broken", "shaders/broken.ps", ssCompileFailed, "Fragment shader ('broken') has a compile error:"},
        {"unlinked", "shaders/unlinked.ps", ssLinkFailed, "Shader program ('unlinked') has a link error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.start();
        // Even a failed creation answers a shader, which is why the null check is fatal and the
        // state is compared separately.
        Shader* shader = keep(createShaderFromFiles(c.name, "shaders/good.vs", c.fragment, file::stData,
                                                    vertex_layout::kSprite, kNames, 3));
        const std::string log = logCapture.take();
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->getState(), c.state);
        // Registered whatever its state, until released.
        EXPECT_EQ(findShader(c.name), shader);
        if (c.log) EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    Shader* ready = findShader("ready");
    EXPECT_GE(ready->getUniformID("vp"), 0);
    // An unknown uniform answers -1 on a ready program, and any name does so on a program that
    // failed to link.
    EXPECT_EQ(ready->getUniformID("nothing"), -1);
    EXPECT_GE(ready->getAttribLocation(2), 0);
    EXPECT_EQ(ready->getAttribLocation(8), -1);
    EXPECT_EQ(findShader("unlinked")->getUniformID("vp"), -1);
    // A broken program is used every frame: its uniforms' failure is one line for the shader, not one a use.
    logCapture.start();
    const float matrix[16] = {};
    for (int frame = 0; frame < 30; ++frame) {
        Shader* unlinkedShader = findShader("unlinked");
        // The failed lookup's -1 goes straight into the setter, as a caller that does not check
        // would do it; 30 such calls must leave a single log line.
        unlinkedShader->setUniformParam(unlinkedShader->getUniformID("vp"), matrix, utMatrix4, 1, false);
    }
    const std::string uniformLog = logCapture.take();
    EXPECT_NE(uniformLog.find("Setup uniform param fail, because param is invalid! (shader 'unlinked'"),
              std::string::npos) << uniformLog;
    // The first and the last occurrence are at the same place, so the message appears exactly
    // once.
    EXPECT_EQ(uniformLog.find("Setup uniform param fail"), uniformLog.rfind("Setup uniform param fail"));

    // A second program for the same shader is refused.
    ready->createImpl(good.c_str(), uint32_t(good.size()), goodFragment.c_str(), uint32_t(goodFragment.size()),
                      vertex_layout::kSprite, kNames, 3);
    // The refusal also replaces ssReady as the state, so the checks that need a ready shader come
    // before it.
    EXPECT_EQ(ready->getState(), ssCreatedTwice);
    // An attribute the program lacks; too few names for the layout.
    Shader* wrongName = keep(createShader("wrong_name"));
    // Only the third name differs from the shader's "color"; the other two are found.
    const char* const badNames[] = {"position", "texCoord", "colour"};
    wrongName->createImpl(good.c_str(), uint32_t(good.size()), goodFragment.c_str(), uint32_t(goodFragment.size()),
                          vertex_layout::kSprite, badNames, 3);
    EXPECT_EQ(wrongName->getState(), ssAttributeNotFound);
    Shader* fewNames = keep(createShader("few_names"));
    // All three names exist in the program, but only two are announced for a layout that needs
    // three.
    fewNames->createImpl(good.c_str(), uint32_t(good.size()), goodFragment.c_str(), uint32_t(goodFragment.size()),
                         vertex_layout::kSprite, kNames, 2);
    EXPECT_EQ(fewNames->getState(), ssInvalidParams);
}

TEST_F(RegistryTest, MeshesAtMost128AndElementCountsMustFitThePrimitive) {
    // Seven vertices of eight floats each, enough for the largest count in the table. The values
    // do not matter, as nothing is drawn.
    const float vertices[7 * 8] = {};
    struct Case {
        int32_t primitive;
        uint32_t count;
        int32_t state;
        uint32_t primitives;
    };
    // Lists need whole primitives: 6 / 3 gives 2 triangles, while 7 vertices fit neither triangles
    // nor line pairs. A strip or fan gives count - 2 triangles, so the fan of 5 has 3 and a strip
    // of 2 is too short. Seven vertices make 6 lines as a strip and 7 as a loop, whose last line
    // goes back to the start. numPrimitiveTypes is the first value past the valid ones.
    const Case cases[] = {
        {ptTriangleList, 7, msInvalidParams, 0}, {ptTriangleList, 6, msReady, 2}, {ptTriangleStrip, 2, msInvalidParams, 0},
        {ptTriangleFan, 5, msReady, 3},          {ptLineList, 7, msInvalidParams, 0}, {ptLineStrip, 7, msReady, 6},
        {ptLineLoop, 7, msReady, 7},             {ptPoints, 1, msReady, 1},          {numPrimitiveTypes, 3, msInvalidParams, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "primitive " << c.primitive << " count " << c.count);
        Mesh* mesh = keep(Mesh::create(vertices, c.count, c.primitive, vertex_layout::kSprite));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getState(), c.state);
        EXPECT_EQ(mesh->getNumPrimitives(), c.primitives);
        // A refusal raises exactly one assertion. Taking it here keeps it out of the next case's
        // check.
        if (c.state != msReady) EXPECT_EQ(asserts.take(), Texts{"0"});
    }
    const uint8_t indices[3] = {0, 1, 2};
    // The vertices and indices are valid for one triangle, so the index type -1 is the only thing
    // to refuse.
    Mesh* badIndexType = keep(Mesh::createIndexed(vertices, 3, ptTriangleList, vertex_layout::kSprite, indices, 3, -1));
    EXPECT_EQ(badIndexType->getState(), msUnsupportedType);
    Mesh* twice = keep(Mesh::create(vertices, 3, ptTriangleList, vertex_layout::kSprite));
    twice->createImpl(vertices, 3, ptTriangleList, vertex_layout::kSprite);
    EXPECT_EQ(twice->getState(), msCreatedTwice);
    // Drops whatever the two steps above raised; only their states are checked.
    asserts.take();

    // Asks the registry for its count instead of assuming one, so the number of meshes made above
    // can change without touching this loop.
    while (mesh_registry::getCount() < Mesh::kMaxMeshes) {
        ASSERT_NE(keep(Mesh::create(vertices, 3, ptTriangleList, vertex_layout::kSprite)), nullptr);
    }
    logCapture.start();
    EXPECT_EQ(Mesh::create(vertices, 3, ptTriangleList, vertex_layout::kSprite), nullptr);
    EXPECT_NE(logCapture.take().find("Fail to create mesh! Max number of meshes reached!"),
              std::string::npos);
}

TEST_F(RegistryTest, RemovingAMiddleMeshMovesTheLastIntoItsPlace) {
    const float vertices[3 * 8] = {};
    Mesh* a = Mesh::create(vertices, 3, ptTriangleList, vertex_layout::kSprite);
    Mesh* b = Mesh::create(vertices, 3, ptTriangleList, vertex_layout::kSprite);
    Mesh* c = Mesh::create(vertices, 3, ptTriangleList, vertex_layout::kSprite);
    // The mesh in slot 1 goes, and c, the last one, must then be found in slot 1. A mesh's index
    // is therefore not stable across a release.
    b->release();
    ASSERT_EQ(mesh_registry::getCount(), 2u);
    EXPECT_EQ(mesh_registry::getAt(0), a);
    EXPECT_EQ(mesh_registry::getAt(1), c);
    a->release();
    c->release();
}

TEST_F(RegistryTest, ShutdownReportsAndFreesShadersAndMeshesStillAlive) {
    const float vertices[3 * 8] = {};
    // Neither object is kept or released: the renderer's shutdown has to free them, and a pointer
    // in the fixture's lists would be released again afterwards.
    createShader("left_behind");
    Mesh::create(vertices, 3, ptTriangleList, vertex_layout::kSprite);
    logCapture.start();
    rig.stopRenderer();
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Not all shaders released while shutdown: 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Not all meshes released while shutdown: 1"), std::string::npos) << log;
    EXPECT_EQ(shader_registry::getCount(), 0u);
    EXPECT_EQ(mesh_registry::getCount(), 0u);
    logCapture.start();
    // Once the renderer is stopped a creation must be refused with a log line and null, not put
    // into a registry that is gone.
    EXPECT_EQ(createShader("after"), nullptr);
    EXPECT_NE(logCapture.take().find("Shader subsystem not initialized"), std::string::npos);
}

}  // namespace

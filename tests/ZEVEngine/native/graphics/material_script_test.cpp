// Scripts making, finding and releasing materials on the OpenGL ES rig, and driving the resource loader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>

#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/ZEVEngine/native/lua/exports/engine_script_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/scene.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs script snippets against a live engine and OpenGL context, then checks the outcome both
// through scripts and through the C++ material registry. Values come back from eval as text, so
// numbers and booleans are compared as strings. Reference counts are the main subject: scripts,
// sprites and the resource loader can each hold a material, and it must stay registered until the
// last of them lets go.
class EngineMaterialScriptTest : public EngineScriptRig {
protected:
    void SetUp() override {
        EngineScriptRig::SetUp();
        gl = std::make_unique<support::GlRig>(16, 16);
        ASSERT_TRUE(gl->ok());
        drawer = std::make_unique<support::SceneDrawer>();
        resource_loader::init();
        // A real PNG file, four by two pixels of opaque blue, which both Material_create and the
        // resource loader read as 'blue.png' in 'ui'.
        storage->writeFile(file::stData, "ui/blue.png",
                           texture_files::png(4, 2, PNG_COLOR_TYPE_RGB_ALPHA, texture_files::solid(4, 2, {0, 0, 255, 255})));
    }
    void TearDown() override {
        // The loader and the Lua state end first, while the OpenGL context still exists; the
        // drawer goes next, then the context, and the base fixture last.
        resource_loader::shutdown();
        luaZev::destroy();
        drawer.reset();
        gl.reset();
        EngineScriptRig::TearDown();
    }
    support::Image drawTexture(const char* name) {
        // The quad is white, covers the whole 16×16 target and replaces what is there, so the
        // image shows the texture's own colours.
        return drawer->drawFrame(*gl, {"", {{0, 0, 16, 16, 0xffffffff, bmReplace, 0xffffffff, name}}});
    }
    static int refs(const char* name) {
        // The lookup takes no reference, so asking for the count does not change it. A name that
        // is not registered counts as 0.
        Material* material = Material::get(name);
        return material ? material->getRefCount() : 0;
    }

    std::unique_ptr<support::GlRig> gl;
    std::unique_ptr<support::SceneDrawer> drawer;
};

TEST_F(EngineMaterialScriptTest, EachCreateTakesAReferenceThatOneReleaseDrops) {
    struct Case {
        const char* name;
        const char* create;
    };
    const Case cases[] = {
        {"green", "Material_createWithColor('green', 0xff00ff00)"},
        {"wide", "Material_createWithSizeAndColor('wide', {x = 8, y = 4}, 0xff0000ff)"},
        {"blue.png", "Material_create('blue.png', 'ui')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(eval(c.create), "true");
        EXPECT_EQ(refs(c.name), 1);
        // Creating under a name already in use succeeds and returns the same material with one
        // more reference, so two creates need two releases before the name disappears.
        EXPECT_EQ(eval(c.create), "true");
        EXPECT_EQ(refs(c.name), 2);
        ASSERT_TRUE(run(std::string("Material_release('") + c.name + "')"));
        EXPECT_EQ(refs(c.name), 1);
        ASSERT_TRUE(run(std::string("Material_release('") + c.name + "')"));
        EXPECT_EQ(Material::get(c.name), nullptr);
    }
}

// A script releasing more often than it created would take the reference a sprite holds, and the next material
// would take the freed slot under the sprite: the release beyond the scripts' own is refused.
TEST_F(EngineMaterialScriptTest, AReleaseBeyondTheScriptsReferencesLeavesAHeldMaterialAlone) {
    ASSERT_EQ(eval("Material_createWithColor('green', 0xff00ff00)"), "true");
    Material* held = Material::get("green");
    // The count is now 2, of which one is the scripts'. Their first release leaves 1; the second
    // must be refused although the total is still above zero.
    held->addRef();  // as a sprite over it holds it
    ASSERT_TRUE(run("Material_release('green')"));
    const std::string lines = support::logOf([&] { ASSERT_TRUE(run("Material_release('green')")); });
    EXPECT_THAT(lines, HasSubstr("scripts hold no reference to material 'green'"));
    EXPECT_EQ(held->getRefCount(), 1);
    // A new material is made at this point because it would take over the slot if 'green' had been
    // freed; held would then point at 'other'.
    ASSERT_EQ(eval("Material_createWithColor('other', 0xffff0000)"), "true");
    EXPECT_EQ(Material::get("green"), held);
    EXPECT_STREQ(held->getName(), "green");
    held->release();
    EXPECT_EQ(Material::get("green"), nullptr);
    ASSERT_TRUE(run("Material_release('other')"));
}

TEST_F(EngineMaterialScriptTest, ColourMaterialIsSixteenPixelsSquareOfItsColour) {
    ASSERT_EQ(eval("Material_createWithColor('green', 0xff00ff00)"), "true");
    // No size is passed at creation, so 16 is the default for each side.
    EXPECT_EQ(eval("Material:get('green'):getWidth()"), "16");
    EXPECT_EQ(eval("Material:get('green'):getHeight()"), "16");
    Material* green = Material::get("green");
    ASSERT_NE(green, nullptr);
    // The script's 0xff00ff00 and the image's 0x00ff00ff are the same opaque green: Image keeps
    // alpha in the low byte. The quad is drawn by the texture's name, taken from the material
    // rather than assumed.
    EXPECT_TRUE(support::imagesMatch(drawTexture(green->getTexture()->getName()), support::Image(16, 16, 0x00ff00ff), 0,
                                     "script_colour_material"));
    ASSERT_TRUE(run("Material_release('green')"));
}

TEST_F(EngineMaterialScriptTest, SizesOutsideTheTextureLimitAreRefused) {
    // The last size is NaN, for which every ordered comparison is false; a check that only rejects
    // values below or above a limit would let it through.
    for (const char* size : {"{x = 0, y = 4}", "{x = 4, y = -1}", "{x = 100000, y = 4}", "{x = 0/0, y = 4}"}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(eval(std::string("Material_createWithSizeAndColor('bad', ") + size + ", 0xffffffff)"), "false");
        // Taking the assertions also empties the list, so each size must raise exactly one of its
        // own.
        EXPECT_THAT(asserts.take(), ElementsAre("tex"));
        EXPECT_EQ(Material::get("bad"), nullptr);
    }
}

TEST_F(EngineMaterialScriptTest, MaterialRowsReadAndChangeTheMaterial) {
    ASSERT_EQ(eval("Material_createWithSizeAndColor('m', {x = 8, y = 4}, 0xffffffff)"), "true");
    // The texture is 8 by 4. Moving the left edge to 0.25 leaves 0.75 × 8 = 6 pixels of width, and
    // the bottom edge at 0.5 leaves 2 of height. The clone follows the setters and so carries
    // their values; cloning onto the taken name 'm' yields nil.
    ASSERT_TRUE(run(R"(
        local m = Material:get('m')
        m:setTexCoordX1(0.25)
        m:setTexCoordY2(0.5)
        m:setTexOffsetX(3)
        m:setTexOffsetY(-2)
        copy = m:clone('m_copy')
        taken = m:clone('m')
    )"));
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"Material:get('m'):getName()", "m"},
        {"Material:get('m'):getWidth()", "6"},
        {"Material:get('m'):getHeight()", "2"},
        {"Material:get('m'):getTexCoordX1()", "0.25"},
        {"Material:get('m'):getTexCoordY2()", "0.5"},
        {"Material:get('m'):getTexOffsetX()", "3"},
        {"Material:get('m'):getTexOffsetY()", "-2"},
        {"copy:getTexCoordX1()", "0.25"},
        {"copy:getTexOffsetY()", "-2"},
        {"taken", "nil"},
        {"Material:get('absent')", "nil"},
        {"Texture:get('absent')", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    // The single assertion comes from the clone onto a taken name. Looking up absent names gives
    // nil without raising one.
    EXPECT_THAT(asserts.take(), ElementsAre("0"));
    ASSERT_TRUE(run("Material_release('m_copy') Material_release('m')"));
}

TEST_F(EngineMaterialScriptTest, ScriptsDriveTheResourceLoader) {
    ASSERT_TRUE(run(R"(
        before = resource_loader_getResourceState(resource_loader.rtMaterial, 'blue.png', 'ui', file.stData)
        loaded = resource_loader_loadInstantly(resource_loader.rtMaterial, 'blue.png', 'ui', file.stData)
        after = resource_loader_getResourceState(resource_loader.rtMaterial, 'blue.png', 'ui', file.stData)
    )"));
    // The state reads 2 before the load, 0 once loaded and 1 after the unload, so a resource that
    // was unloaded differs from one that was not yet asked for.
    EXPECT_EQ(eval("before"), "2");
    EXPECT_EQ(eval("loaded"), "true");
    EXPECT_EQ(eval("after"), "0");
    // This one reference belongs to the loader: the scripts release nothing, yet unloading removes
    // the material.
    EXPECT_EQ(refs("blue.png"), 1);
    ASSERT_TRUE(run("resource_loader_wantAllUnloaded() resource_loader_processResourcesBlocking()"));
    EXPECT_EQ(Material::get("blue.png"), nullptr);
    EXPECT_EQ(eval("resource_loader_getResourceState(resource_loader.rtMaterial, 'blue.png', 'ui', file.stData)"),
              "1");
}

}  // namespace

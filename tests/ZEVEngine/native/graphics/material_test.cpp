// Materials over real textures on the OpenGL ES back-end: the registry, images from files, atlases in both
// property-list dialects with their failure events, clones that outlive their atlas, and atlases loaded on the
// loading context.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/engine_rig.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/scene.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

using ::testing::HasSubstr;
using support::Image;
namespace tf = texture_files;

// Builds materials over real textures and checks their names, texture rectangles, reference counts
// and pixels. The tests write PNG images and property lists into storage, and loadAtlas turns each
// usable frame into a material in a registry shared by name. A material holds a reference to its
// texture, so a clone can keep an atlas image alive after the atlas is unloaded. Each load needs
// its own unload, and loads made by scripts are counted apart from the engine's. Atlas failures
// arrive as events, which the fixture copies into Failure records.
struct Failure {
    int32_t kind;
    std::string text;
};

// One frame in the dictionary dialect: "x", "y", "width", "height".
std::string frameEntry(const std::string& name, int x, int y, int w, int h, const std::string& extra = "") {
    // The extra text goes inside the frame's own dictionary, after the size, which is where the
    // offsetX and offsetY keys belong.
    return "<key>" + name + "</key><dict><key>x</key><integer>" + std::to_string(x) + "</integer><key>y</key><integer>" +
           std::to_string(y) + "</integer><key>width</key><integer>" + std::to_string(w) +
           "</integer><key>height</key><integer>" + std::to_string(h) + "</integer>" + extra + "</dict>";
}

// The frames text is any number of frameEntry results joined together. The size is that of the
// whole atlas image, against which the pixel rectangles become texture coordinates.
std::string atlasPlist(const std::string& frames, int width, int height) {
    return support::xmlPlist("<dict><key>frames</key><dict>" + frames +
                             "</dict><key>texture</key><dict><key>width</key><integer>" + std::to_string(width) +
                             "</integer><key>height</key><integer>" + std::to_string(height) + "</integer></dict></dict>");
}

// How many listed objects are of the kind.
int listedOf(const std::string& kind) {
    int count = 0;
    // The string on the left makes this a comparison of text, not of pointers; its result adds 1
    // or 0.
    for (size_t i = 0; i < lifetime::liveCount(); ++i) count += kind == lifetime::liveKindAt(i);
    return count;
}

// Ends the first listed object of the kind through the registry.
bool endFirst(const std::string& kind) {
    // Returning right after the end matters, because ending an entry changes the list being walked
    // and the index would no longer fit it.
    for (size_t i = 0; i < lifetime::liveCount(); ++i)
        if (kind == lifetime::liveKindAt(i)) return lifetime::endLiveAt(i);
    return false;
}

class MaterialTest : public support::EngineRig {
protected:
    // Atlases need both parts: storage for the files the tests write, and property lists to
    // describe the frames.
    MaterialTest() : EngineRig({.through = "plist::init", .storage = true}) {}
    void SetUp() override {
        EngineRig::SetUp();
        rig = std::make_unique<support::GlRig>(64, 32);
        ASSERT_TRUE(rig->ok());
        drawer = std::make_unique<support::SceneDrawer>();
        events.listen({EVENT_ATLAS_LOAD_FAILED}, [](unsigned char, void* data) {
            const auto* failure = static_cast<const AtlasLoadFailedEvent*>(data);
            // The text is copied into a std::string, so the record stays readable after the event
            // and its data are gone.
            return std::any(Failure{failure->kind, failure->text.c_str()});
        });
    }
    void TearDown() override {
        // The retina switch is not part of the fixture object, so a test that turned it on would
        // otherwise leave later tests looking for @2x files.
        TextureLoader::setRetinaEnabled(false);
        drawer.reset();
        rig.reset();
        EngineRig::TearDown();
    }
    void write(const std::string& path, const std::string& bytes) { storage->writeFile(file::stData, path, bytes); }
    void writeImage(const std::string& path, uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
        write(path, tf::png(width, height, PNG_COLOR_TYPE_RGB_ALPHA, tf::solid(width, height, std::move(rgba))));
    }
    std::vector<Failure> failures() const { return events.dataOf<Failure>(EVENT_ATLAS_LOAD_FAILED); }
    Image drawTexture(const char* name) {
        // One white quad over the full 64×32 target, drawn with replacement: the result is the
        // named texture stretched over the target, with no tint.
        return drawer->drawFrame(*rig, {"", {{0, 0, 64, 32, 0xffffffff, bmReplace, 0xffffffff, name}}});
    }

    std::unique_ptr<support::GlRig> rig;
    std::unique_ptr<support::SceneDrawer> drawer;
};

TEST_F(MaterialTest, RegistryNamesLookupAndDuplicates) {
    Texture* a = Texture::create(tfRGBA8888, 4, 4, 0, "a");
    Texture* b = Texture::create(tfRGBA8888, 4, 4, 0, "b");
    Material* button = Material::create(a, "button.png");
    ASSERT_NE(button, nullptr);
    // One reference is the creator's and one is the material's.
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(Material::get("button"), button);  // ".png" appended
    EXPECT_EQ(Material::get("button.png"), button);
    EXPECT_EQ(Material::get("button.png.png"), nullptr);  // contains ".png": looked up once

    // A taken name does not fail here: create hands back the existing material, still over texture
    // 'a', and only logs the clash. It adds no reference, so the caller must not release this
    // result as its own.
    const std::string log = support::logOf([&] { EXPECT_EQ(Material::create(b, "button.png"), button); });
    EXPECT_THAT(log, HasSubstr("Material with name 'button.png' already exists!\nCurrent texture for material is 'a'\n"
                               "Required texture for material is 'b'"));
    EXPECT_EQ(button->getRefCount(), 1);

    // The limit lies between 63 and 64 letters. A name passed to create beyond it is refused,
    // whereas a plain atlas frame name is cut to 63.
    Material* longest = Material::create(a, std::string(63, 'm').c_str());
    EXPECT_NE(longest, nullptr);
    EXPECT_THAT(support::logOf([&] { EXPECT_EQ(Material::create(a, std::string(64, 'm').c_str()), nullptr); }),
                HasSubstr("is too long!"));
    EXPECT_THAT(support::logOf([] { EXPECT_EQ(Material::create(nullptr, "x"), nullptr); }),
                HasSubstr("Texture was not specified!"));

    // Without a name the material gets a generated one, so it is still registered.
    Material* unnamed = Material::create(b, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_THAT(unnamed->getName(), ::testing::StartsWith("_mat_"));
    Material* copy = Material::clone(button, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), a);
    // Unlike create, clone returns null for a taken name, since handing back the existing material
    // would not give the caller a copy.
    EXPECT_EQ(Material::clone(button, "button.png"), nullptr);
    asserts.take();

    // Each of the four holds one reference. Three of them are over 'a', so its count falls from 4
    // to the creator's 1.
    for (Material* m : {button, longest, unnamed, copy}) m->release();
    EXPECT_EQ(Material::getCount(), 0u);
    EXPECT_EQ(a->getRefCount(), 1);
    a->release();
    b->release();
}

TEST_F(MaterialTest, ImageFromFileShowsOnlyItsPixelsOfAPaddedTexture) {
    // Neither side is a power of two, so the image is padded to 128 by 64.
    writeImage("t/pic.png", 100, 60, {255, 0, 0, 255});
    Material* material = Material::createFromFile("pic", "t", file::stData);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->getName(), "pic");
    EXPECT_EQ(material->getTexture()->getWidth(), 128u);
    // The coordinates stop where the image ends: 100 / 128 = 0.78125 across and 60 / 64 = 0.9375
    // down. Going up to 1 would show the padding.
    EXPECT_FLOAT_EQ(material->getUMax(), 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(material->getVMax(), 60.0f / 64.0f);
    // The reference from loading is not kept besides the material's, so releasing the material is
    // enough to free the texture.
    EXPECT_EQ(material->getTexture()->getRefCount(), 1);  // the material's own
    material->release();
    EXPECT_EQ(Texture::get("pic"), nullptr);

    EXPECT_THAT(support::logOf([] { EXPECT_EQ(Material::createFromFile("missing", "t", file::stData), nullptr); }),
                HasSubstr("Create material fail, because couldn't load texture with name 'missing'"));
}

TEST_F(MaterialTest, AtlasFramesBecomeMaterialsWithTheirRectanglesAndOffsets) {
    writeImage("ui/atlas.png", 256, 128, {0, 255, 0, 255});
    // Offsets can be given in two ways: in the frame name, where "(3,-2)" is read and cut out to
    // leave "btn.png", or as separate keys, as for "glow.png".
    write("ui/atlas.plist", atlasPlist(frameEntry("icon.png", 64, 0, 32, 32) + frameEntry("btn(3,-2).png", 0, 0, 16, 16) +
                                           frameEntry("glow.png", 0, 32, 8, 8,
                                                 "<key>offsetX</key><integer>5</integer><key>offsetY</key><integer>-7</integer>"),
                                       256, 128));
    ASSERT_TRUE(Material::loadAtlas("atlas.png", "ui", file::stData));
    Material* icon = Material::get("icon.png");
    ASSERT_NE(icon, nullptr);
    // The icon spans x 64 to 96 of 256, giving 0.25 and 0.375, and y 0 to 32 of 128, giving 0 and
    // 0.25.
    EXPECT_FLOAT_EQ(icon->getUMin(), 0.25f);
    EXPECT_FLOAT_EQ(icon->getVMin(), 0.0f);
    EXPECT_FLOAT_EQ(icon->getUMax(), 0.375f);
    EXPECT_FLOAT_EQ(icon->getVMax(), 0.25f);
    Material* btn = Material::get("btn.png");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->getOffsetX(), 3);
    EXPECT_EQ(btn->getOffsetY(), -2);
    EXPECT_EQ(Material::get("glow")->getOffsetY(), -7);
    EXPECT_TRUE(failures().empty());
    // One unload undoes the load completely: the three frame materials go, and the texture with
    // them.
    EXPECT_TRUE(Material::unloadAtlas("atlas.png"));
    EXPECT_EQ(Material::getCount(), 0u);
    EXPECT_EQ(Texture::get("atlas.png"), nullptr);
}

// The scripts' references to a material are listed while they hold any; ending the listing releases all of
// theirs, and the engine's (a sprite's) keeps the material.
TEST_F(MaterialTest, TheRegistryEndsTheScriptsReferencesToAMaterialAndNoOther) {
    Texture* texture = Texture::create(tfRGBA8888, 4, 4, 0, "t");
    Material* held = Material::create(texture, "held");
    Material* other = Material::create(texture, "other");
    // The two materials keep the texture alive from here on, so the test need not hold it.
    texture->release();
    EXPECT_EQ(listedOf("material held by scripts"), 0) << "the engine's references are not listed";
    for (Material* material : {held, held, other}) {
        material->addRef();
        // Marks the reference just added as one of the scripts'; it adds none itself, so the two
        // calls must go together. Here 'held' gets two and 'other' one.
        material->countScriptRef();
    }
    // Two materials are listed, not three references: 'held' appears once however many the scripts
    // hold.
    EXPECT_EQ(listedOf("material held by scripts"), 2);
    // Two ends are enough for three script references, because each end releases all that the
    // scripts hold on one material: 'held' goes from 3 to 1 and 'other' from 2 to 1.
    ASSERT_TRUE(endFirst("material held by scripts"));
    ASSERT_TRUE(endFirst("material held by scripts"));
    EXPECT_EQ(listedOf("material held by scripts"), 0);
    EXPECT_EQ(Material::get("held"), held);
    EXPECT_EQ(held->getRefCount(), 1) << "the creator's reference is left";
    EXPECT_EQ(other->getRefCount(), 1);
    EXPECT_FALSE(held->releaseScriptRef()) << "no script reference is left to release";
    EXPECT_EQ(held->getRefCount(), 1);

    // A release by the scripts takes the material off the list with their last reference.
    held->addRef();
    held->countScriptRef();
    // This call both uncounts the script reference and releases it, so the single release below
    // drops the last one, the creator's.
    EXPECT_TRUE(held->releaseScriptRef());
    EXPECT_EQ(listedOf("material held by scripts"), 0);
    held->release();
    other->release();
    EXPECT_EQ(Material::getCount(), 0u);
}

// An atlas loaded by a page and by scripts: the scripts unload only their own loads, by hand or through the
// registry, and the page's load keeps the atlas and its frames.
TEST_F(MaterialTest, TheRegistryEndsTheScriptsLoadsOfAnAtlasAndNotThePages) {
    writeImage("ui/atlas.png", 64, 32, {0, 255, 0, 255});
    write("ui/atlas.plist", atlasPlist(frameEntry("icon.png", 0, 0, 16, 16), 64, 32));
    // Both ways of ending run over the same files, and the second pass starts from empty
    // registries because the first checks that nothing is left.
    for (const bool byRegistry : {false, true}) {
        SCOPED_TRACE(byRegistry ? "through the registry" : "by the scripts' unloads");
        ASSERT_TRUE(Material::loadAtlas("atlas.png", "ui", file::stData));  // the page's
        ASSERT_TRUE(Material::loadAtlasForScripts("atlas.png", "ui"));
        ASSERT_TRUE(Material::loadAtlasForScripts("atlas.png", "ui"));
        // Two loads by scripts make one listing. Ending it through the registry undoes both at
        // once, while by hand it takes two unloads and the listing stays until the second.
        EXPECT_EQ(listedOf("atlas loaded by scripts"), 1);
        if (byRegistry) {
            ASSERT_TRUE(endFirst("atlas loaded by scripts"));
        } else {
            EXPECT_TRUE(Material::unloadAtlasForScripts("atlas.png"));
            EXPECT_EQ(listedOf("atlas loaded by scripts"), 1);
            EXPECT_TRUE(Material::unloadAtlasForScripts("atlas.png"));
        }
        EXPECT_EQ(listedOf("atlas loaded by scripts"), 0);
        ASSERT_NE(Texture::get("atlas.png"), nullptr);
        EXPECT_NE(Material::get("icon.png"), nullptr) << "the page's load keeps the frames";
        // The atlas is still loaded, but only by the page. The scripts' unload is refused with a
        // message of its own, different from the one below for an atlas that is not loaded at all.
        const std::string log = support::logOf([] { EXPECT_FALSE(Material::unloadAtlasForScripts("atlas.png")); });
        EXPECT_THAT(log, HasSubstr("scripts hold no load of atlas 'atlas.png'"));
        EXPECT_NE(Material::get("icon.png"), nullptr);
        EXPECT_TRUE(Material::unloadAtlas("atlas.png"));  // the page's
        EXPECT_EQ(Texture::get("atlas.png"), nullptr);
        EXPECT_EQ(Material::getCount(), 0u);
    }
    EXPECT_THAT(support::logOf([] { EXPECT_FALSE(Material::unloadAtlasForScripts("atlas.png")); }),
                HasSubstr("Couldn't find atlas for unload with name atlas.png"));
}

TEST_F(MaterialTest, RetinaAtlasInTheShortDialectHalvesItsOffsets) {
    writeImage("ui/atlas@2x.png", 64, 64, {0, 0, 255, 255});
    // The short dialect writes "w" and "h" for the frame size and keeps the atlas size under
    // "meta"; the other one spells out "width" and "height" and uses "texture".
    write("ui/atlas@2x.plist",
          support::xmlPlist("<dict><key>frames</key><dict><key>btn(3,-2).png</key><dict><key>x</key><integer>32</integer>"
                            "<key>y</key><integer>0</integer><key>w</key><integer>32</integer><key>h</key><integer>16</integer>"
                            "</dict></dict><key>meta</key><dict><key>width</key><integer>64</integer><key>height</key>"
                            "<integer>64</integer></dict></dict>"));
    // With retina on, the plain name "atlas" finds the @2x image and property list, the only ones
    // written here.
    TextureLoader::setRetinaEnabled(true);
    ASSERT_TRUE(Material::loadAtlas("atlas", "ui", file::stData));
    Material* btn = Material::get("btn.png");
    ASSERT_NE(btn, nullptr);
    // Offsets are halved and lose their fraction: 3 becomes 1, and -2 becomes -1.
    EXPECT_EQ(btn->getOffsetX(), 1);
    EXPECT_EQ(btn->getOffsetY(), -1);
    // Texture coordinates are not halved, as rectangle and atlas are both in real pixels: 32 / 64
    // = 0.5 and 16 / 64 = 0.25. The width reported by the texture is halved, from 64 to 32.
    EXPECT_FLOAT_EQ(btn->getUMin(), 0.5f);
    EXPECT_FLOAT_EQ(btn->getVMax(), 0.25f);
    EXPECT_EQ(btn->getTexture()->getWidth(), 32u);
    EXPECT_TRUE(Material::unloadAtlas("atlas"));
}

TEST_F(MaterialTest, AtlasFailuresArePostedWithTheirKind) {
    // This image is valid but gets no property list, so the load fails only after the image was
    // read.
    writeImage("ui/a.png", 8, 8, {1, 2, 3, 255});
    write("ui/huge.png", tf::png(4096, 1, PNG_COLOR_TYPE_RGB, tf::solid(4096, 1, {0, 0, 0})));
    write("ui/bad.png", tf::png(8, 8, PNG_COLOR_TYPE_RGB, tf::solid(8, 8, {0, 0, 0})));
    // The frame has no "y" key and the list gives no atlas size, so it parses as a property list
    // but does not describe an atlas.
    write("ui/bad.plist", support::xmlPlist("<dict><key>frames</key><dict><key>f</key><dict><key>x</key><integer>1</integer>"
                                            "<key>width</key><integer>2</integer><key>height</key><integer>2</integer>"
                                            "</dict></dict></dict>"));
    write("ui/names.png", tf::png(8, 8, PNG_COLOR_TYPE_RGB, tf::solid(8, 8, {0, 0, 0})));
    // Three frames: one whose name is too long, one whose name already belongs to a material over
    // another texture, and one that is in order.
    write("ui/names.plist", atlasPlist(frameEntry(std::string(64, 'p') + "(1,1).png", 0, 0, 1, 1) + frameEntry("taken", 0, 0, 1, 1) +
                                           frameEntry("fine", 0, 0, 1, 1),
                                       8, 8));
    Texture* other = Texture::create(tfRGBA8888, 2, 2, 0, "other");
    Material* taken = Material::create(other, "taken");

    struct Case {
        const char* name;
        bool loaded;
        std::vector<int32_t> kinds;
        std::string text;  // of the last event
        // A load that fails after making its texture must give it back, so the name may stay
        // registered only where the load succeeded.
        bool textureLeft;
    };
    // In the last case two frames fail and the load still returns true, with one event for each
    // bad frame. The kinds are compared in the order they were posted.
    const Case cases[] = {
        {"missing", false, {AtlasLoadFailedEvent::kImage}, "missing", false},
        {"huge", false, {AtlasLoadFailedEvent::kTexture}, "huge, err:1, sz:4096x1", false},
        {"a", false, {AtlasLoadFailedEvent::kPlist}, "ui/a.plist", false},
        {"bad", false, {AtlasLoadFailedEvent::kWrongFormat}, "bad", false},
        {"names", true, {AtlasLoadFailedEvent::kNameTooLong, AtlasLoadFailedEvent::kMaterial}, "taken", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events gather over the whole test, so they are cleared to leave only those of the
        // current atlas.
        events.clear();
        EXPECT_EQ(Material::loadAtlas(c.name, "ui", file::stData), c.loaded);
        std::vector<int32_t> kinds;
        for (const Failure& f : failures()) kinds.push_back(f.kind);
        EXPECT_EQ(kinds, c.kinds);
        // Without the check, back() on an empty vector would be undefined behaviour when an
        // expected event did not come.
        if (!failures().empty()) EXPECT_EQ(failures().back().text, c.text);
        EXPECT_EQ(Texture::get(c.name) != nullptr, c.textureLeft);
    }
    asserts.take();
    EXPECT_NE(Material::get("fine"), nullptr);
    EXPECT_EQ(taken->getTexture(), other);  // another texture's material is left alone
    EXPECT_TRUE(Material::unloadAtlas("names"));
    EXPECT_THAT(support::logOf([] { EXPECT_FALSE(Material::unloadAtlas("names")); }),
                HasSubstr("Couldn't find atlas for unload with name names"));
    // The unload above did not touch this material: the atlas never held a reference to it, so the
    // one from its creation is released here.
    taken->release();
    other->release();
}

// Frame names the atlas cannot take whole: each is reported with its assertion and the frame is still made.
TEST_F(MaterialTest, AtlasFrameNamesTooLongOrWithoutAnOffsetCommaAreAssertedAndKept) {
    writeImage("ui/odd.png", 8, 8, {0, 0, 0, 255});
    write("ui/odd.plist", atlasPlist(frameEntry(std::string(70, 'n'), 0, 0, 1, 1) + frameEntry("dot(3).png", 0, 0, 1, 1), 8, 8));
    ASSERT_TRUE(Material::loadAtlas("odd", "ui", file::stData));
    EXPECT_EQ(asserts.take(), (std::vector<std::string>{"0", "strlen(texName) < ARR_SZ(materialName)"}));
    // The 70 letters are cut to the 63 that a material name can hold, and the frame is found under
    // the short form.
    EXPECT_NE(Material::get(std::string(63, 'n').c_str()), nullptr);
    ASSERT_NE(Material::get("dot.png"), nullptr);
    // The brackets are cut from the name although "(3)" has no comma, but the number is not used
    // as an offset.
    EXPECT_EQ(Material::get("dot.png")->getOffsetX(), 0);
    EXPECT_TRUE(Material::unloadAtlas("odd"));
}

TEST_F(MaterialTest, LoadsAndUnloadsPairUpAndCloneOutlivesItsAtlas) {
    writeImage("ui/atlas.png", 16, 16, {255, 255, 0, 255});
    write("ui/atlas.plist", atlasPlist(frameEntry("a", 0, 0, 16, 16) + frameEntry("b", 0, 0, 8, 8), 16, 16));
    ASSERT_TRUE(Material::loadAtlas("atlas", "ui", file::stData));
    ASSERT_TRUE(Material::loadAtlas("atlas", "ui", file::stData));
    // The second load makes no new materials; it adds a reference to each frame, so the first
    // unload below brings them back to 1.
    EXPECT_EQ(Material::get("a")->getRefCount(), 2);
    // The copy has a reference count of its own and its own hold on the texture, so unloading the
    // atlas takes nothing from it.
    Material* clone = Material::clone(Material::get("a"), "mine");
    ASSERT_TRUE(Material::unloadAtlas("atlas"));
    EXPECT_NE(Material::get("a"), nullptr);
    EXPECT_NE(Material::get("b"), nullptr);
    ASSERT_TRUE(Material::unloadAtlas("atlas"));
    EXPECT_EQ(Material::get("a"), nullptr);
    EXPECT_EQ(Material::get("mine"), clone);
    EXPECT_EQ(clone->getRefCount(), 1);
    EXPECT_TRUE(asserts.take().empty());

    // The clone still holds the atlas texture, which draws as before.
    EXPECT_TRUE(support::imagesMatch(drawTexture(clone->getTexture()->getName()), Image(64, 32, 0xffff00ff), 0,
                                     "clone_after_unload"));
    // This was the last hold on the atlas texture, so the texture goes together with the clone.
    clone->release();
    EXPECT_EQ(Texture::get("atlas"), nullptr);
}

// An unload with no atlas load left to undo would take the texture reference a material holds, and the next
// texture would take the freed slot under it: such an unload is refused.
TEST_F(MaterialTest, AnUnloadBeyondTheLoadsLeavesAHeldTextureAlone) {
    writeImage("ui/atlas.png", 16, 16, {255, 255, 0, 255});
    write("ui/atlas.plist", atlasPlist(frameEntry("a", 0, 0, 16, 16), 16, 16));
    writeImage("ui/image.png", 16, 16, {255, 255, 0, 255});
    struct Case {
        const char* texture;
        // Makes a material that is left as the only holder of the texture; the caller owns it and
        // releases it at the end of the pass.
        Material* (*holder)();
    };
    const Case cases[] = {
        {"atlas",
         [] {
             Material::loadAtlas("atlas", "ui", file::stData);
             // The clone has to be made before the unload, which removes "a" from the registry.
             Material* clone = Material::clone(Material::get("a"), "mine");
             Material::unloadAtlas("atlas");
             // The atlas load is already undone here, so an unload in the loop below has none left
             // to match, though the texture is still registered.
             return clone;
         }},
        {"image.png", [] { return Material::createFromFile("image.png", "ui", file::stData); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        Material* holder = c.holder();
        ASSERT_NE(holder, nullptr);
        EXPECT_THAT(support::logOf([&] { EXPECT_FALSE(Material::unloadAtlas(c.texture)); }),
                    HasSubstr("Couldn't find atlas for unload with name"));
        // A new texture in another colour would take the slot if the refused unload had freed the
        // old one; the name, the pointer and the yellow pixels are then checked against that.
        Texture* next = Texture::create(0, 4, 4, 0xff0000ff, "next");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(Texture::get(c.texture), holder->getTexture());
        EXPECT_STREQ(holder->getTexture()->getName(), c.texture);
        EXPECT_TRUE(support::imagesMatch(drawTexture(c.texture), Image(64, 32, 0xffff00ff), 0, "held_texture"));
        next->release();
        holder->release();
        EXPECT_EQ(Texture::get(c.texture), nullptr);
    }
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(MaterialTest, AtlasLoadedOnTheLoadingContextIsDrawnOnTheMainOne) {
    writeImage("ui/atlas.png", 8, 8, {0, 255, 255, 255});
    write("ui/atlas.plist", atlasPlist(frameEntry("cyan", 0, 0, 8, 8), 8, 8));
    host::installViewHooks();  // the loading-context hooks act on the rig's view
    // Starts false, so if the worker returns early for want of a context, the check after the join
    // fails.
    std::atomic<bool> loaded{false};
    // An OpenGL context is current for one thread at a time, so the loading context is made, used
    // and released on the worker itself.
    std::thread worker([&loaded] {
        if (!platform::createGraphicsContextForLoading()) return;
        loaded = Material::loadAtlas("atlas", "ui", file::stData);
        platform::releaseGraphicsContextForLoading();
    });
    // Waiting here ensures that the atlas is complete and the loading context released before the
    // main thread draws.
    worker.join();
    // The hooks are removed before the first assertion that can leave the test, so they do not
    // stay installed if the load failed.
    platform::resetCallbacks();
    ASSERT_TRUE(loaded.load());
    Material* cyan = Material::get("cyan");
    ASSERT_NE(cyan, nullptr);
    EXPECT_TRUE(support::imagesMatch(drawTexture(cyan->getTexture()->getName()), Image(64, 32, 0x00ffffff), 0,
                                     "atlas_from_loading_context"));
    EXPECT_TRUE(Material::unloadAtlas("atlas"));
}

}  // namespace

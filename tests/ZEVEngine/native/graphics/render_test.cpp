// The renderer's life and shared state on the OpenGL ES back-end (Mesa llvmpipe).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/graphics/3d/Entity.h"
#include "ZEVEngine/native/graphics/3d/Model.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "tests/support/assertion_capture.h"
#include "tests/support/gl/gl_rig.h"

namespace {

using support::GlRig;

// Starts and stops the global renderer by hand to check what each start answers, what shutdown
// reports about objects left alive, and that a restart begins empty. A GL rig supplies the
// context: with false as its third argument the renderer is left for the test to start, without it
// the renderer is already running. The second fixture keeps such a running rig as a member and
// checks the clip rectangle and layer scale tables, the content scale and the screen size events.
// Log text and assertion text are captured, so expected complaints become values the tests
// compare.
class RenderLifeTest : public support::AssertionTest {};

TEST_F(RenderLifeTest, StartsOnceForOpenGLESAndRefusesASecondStartOrAnUnknownApi) {
    GlRig rig(32, 32, false);
    ASSERT_TRUE(rig.ok());
    logCapture.start();
    // A refused API value must leave no half-made renderer behind, so the valid start further down
    // still succeeds.
    EXPECT_FALSE(render::init(2));
    EXPECT_EQ(render::getRender(), nullptr);
    ASSERT_TRUE(render::init(raOpenGLES));
    // Kept so that the refused second start can be shown to have left the same object in place.
    Render* first = render::getRender();
    EXPECT_FALSE(render::init(raOpenGLES));
    // Taken once after all three starts, so the searches below share one text and say nothing
    // about the order of the messages.
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("OpenGL: OpenGL ES"), std::string::npos) << log;
    EXPECT_NE(log.find("Fail to initialize Render instance, because there it's already exist!"), std::string::npos);
    EXPECT_NE(log.find("Fail to initialize Render instance, because API value is invalid: '2'!"), std::string::npos);
    EXPECT_EQ(render::getRender(), first);
    EXPECT_EQ(first->getAPI(), raOpenGLES);
    render::shutdown();
    EXPECT_EQ(render::getRender(), nullptr);
}

TEST_F(RenderLifeTest, AStartThatMeetsAPendingGLErrorReportsItAndKeepsTheRenderer) {
    GlRig rig(32, 32, false);
    ASSERT_TRUE(rig.ok());
    glEnable(0x7fff);  // the view leaves GL_INVALID_ENUM behind
    logCapture.start();
    // False here doesn't mean that no renderer exists: the object stays reachable and still needs
    // the shutdown at the end.
    EXPECT_FALSE(render::init(raOpenGLES)) << "the start's answer is reported";
    logCapture.take();
    asserts.take();
    Render* render = render::getRender();
    ASSERT_NE(render, nullptr) << "the renderer stays for the run";
    EXPECT_EQ(render->getAPI(), raOpenGLES);
    // Reading a GL error clears it, so a true result shows that nothing is pending any more.
    EXPECT_TRUE(RENDER_CHECK_ERROR(render)) << "the error was taken by the start";
    render::shutdown();
}

TEST_F(RenderLifeTest, ShutdownReportsAndFreesTexturesStillAlive) {
    GlRig rig(32, 32, false);
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(rig.startRenderer());
    // The returned pointers are dropped on purpose, so only the renderer's shutdown can free these
    // two textures.
    ASSERT_NE(Texture::create(tfRGBA8888, 4, 4, 0, "left_a"), nullptr);
    ASSERT_NE(Texture::create(tfRGB888, 4, 4, 0, "left_b"), nullptr);
    EXPECT_EQ(texture_registry::getCount(), 2u);
    logCapture.start();
    rig.stopRenderer();
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Not all textures released while shutdown: 2"), std::string::npos) << log;
    EXPECT_EQ(texture_registry::getCount(), 0u);
    // A renderer started again begins with an empty registry and a fresh pool.
    ASSERT_TRUE(rig.startRenderer());
    // The name of a leftover texture is used again, so a registry entry that outlived the shutdown
    // would show up here.
    Texture* again = Texture::create(tfRGBA8888, 4, 4, 0, "left_a");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getError(), teOK);
    again->release();
}

TEST_F(RenderLifeTest, ForgetsEntitiesStillRegisteredAtShutdown) {
    GlRig rig(32, 32, false);
    ASSERT_TRUE(rig.startRenderer());
    Render* render = render::getRender();
    Model* model = Model::create("listed", nullptr, nullptr, 0);
    Entity* a = Entity::create(model, "a", 2);
    Entity* b = Entity::create(model, "b", 2);
    model->release();  // the entities hold it
    render->addEntity(a, 0);
    render->addEntity(b, 1);
    render->addEntity(a, 1);  // moves between the lists
    // Entity a went from list 0 to list 1, so list 0 is empty and list 1 holds a and b: an entity
    // sits in one list at a time.
    EXPECT_EQ(render->getNumEntities(0), 0u);
    EXPECT_EQ(render->getNumEntities(1), 2u);
    EXPECT_EQ(a->getRenderList(), 1);
    // A bad index must leave the entity where it was instead of taking it out of list 1 first.
    render->addEntity(b, 5);  // no such list
    EXPECT_EQ(b->getRenderList(), 1);
    logCapture.start();
    rig.stopRenderer();
    const std::string log = logCapture.take();
    // Entity a was added twice but counts once, which gives 2 and not 3.
    EXPECT_NE(log.find("num forgotten entities on render::shutdown is 2"), std::string::npos) << log;
}

TEST_F(RenderLifeTest, EntityListsHoldAtMost256) {
    GlRig rig(32, 32);
    ASSERT_TRUE(rig.ok());
    Render* render = render::getRender();
    Model* model = Model::create("listed", nullptr, nullptr, 0);
    std::vector<Entity*> entities;
    // The last argument is the render list, so creating an entity with 0 registers it without a
    // call to addEntity.
    for (int i = 0; i < 256; ++i) entities.push_back(Entity::create(model, "e", 0));
    EXPECT_EQ(render->getNumEntities(0), 256u);
    // The entity pool is as large as one list: a 257th entity can't be made at all.
    EXPECT_EQ(Entity::create(model, "e", 0), nullptr);
    Entity::remove(entities.back());
    entities.pop_back();
    // The removed pointer stays at index 0 of the vector, which is why the loop below starts at 1.
    // With the last entity gone as well, 256 - 2 = 254 remain.
    Entity::remove(entities.front());  // leaves its list on the way
    EXPECT_EQ(render->getNumEntities(0), 254u);
    for (size_t i = 1; i < entities.size(); ++i) Entity::remove(entities[i]);
    EXPECT_EQ(render->getNumEntities(0), 0u);
    model->release();
}

// The rig is a member, so the context and the renderer are up before SetUp fetches the pointer.
class RenderStateTest : public support::AssertionTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use the
        // pointer without checking it.
        ASSERT_TRUE(rig.ok());
        render = render::getRender();
    }
    GlRig rig{64, 48};
    Render* render = nullptr;
};

TEST_F(RenderStateTest, ClipRectanglesAndLayerScalesHaveFixedTablesAndNeverReuseIds) {
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < Render::kMaxClipRects; ++i) ids.push_back(render->addClipRect(0, 10, 1, 2, 3, 4, false));
    // A full table answers -1 and uses up no id, as the next successful add shows by returning the
    // last id plus one.
    EXPECT_EQ(render->addClipRect(0, 10, 1, 2, 3, 4, false), -1);
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
    render->removeClipRect(ids[3]);
    render->removeClipRect(ids[3]);  // gone already: nothing happens
    // One less than the maximum, not two: the second removal of the same id found nothing.
    EXPECT_EQ(render->getNumClipRects(), Render::kMaxClipRects - 1);
    // The last entry moved into the gap; the next id is new.
    EXPECT_EQ(render->getClipRect(3).id, ids.back());
    EXPECT_EQ(render->addClipRect(0, 10, 1, 2, 3, 4, true), ids.back() + 1);
    // Index 0 is removed each time because the last entry moves into the gap. The table is full
    // again after the add above, so kMaxClipRects rounds empty it.
    for (uint32_t i = 0; i < Render::kMaxClipRects; ++i) render->removeClipRect(render->getClipRect(0).id);
    EXPECT_EQ(render->getNumClipRects(), 0u);

    std::vector<int32_t> scales;
    for (uint32_t i = 0; i < Render::kMaxLayerScales; ++i) scales.push_back(render->addLayerScale(int32_t(i), 100, 2.0f));
    EXPECT_EQ(render->addLayerScale(0, 1, 2.0f), -1);
    // Layer 3 lies in the ranges starting at 0..3: four factors of 2.
    EXPECT_FLOAT_EQ(render->getLayerScaleFactor(3), 16.0f);
    EXPECT_TRUE(render->setLayerScale(scales[0], 0.5f));
    // One factor became 0.5, so layer 3 gets 0.5 * 2 * 2 * 2 = 4.
    EXPECT_FLOAT_EQ(render->getLayerScaleFactor(3), 4.0f);
    render->removeLayerScale(scales[1]);
    EXPECT_FALSE(render->setLayerScale(scales[1], 3.0f));
    // The range starting at 1 is gone, which leaves 0.5 * 2 * 2 = 2, and the refused change of its
    // id had no effect.
    EXPECT_FLOAT_EQ(render->getLayerScaleFactor(3), 2.0f);
    EXPECT_EQ(render->addLayerScale(0, 1, 1.0f), scales.back() + 1);
}

TEST_F(RenderStateTest, ContentScaleRescalesClipRectanglesAndIgnoresZero) {
    // Added at scale 1, so the values are stored as given; the change to scale 2 then doubles each
    // of them.
    const int32_t id = render->addClipRect(0, 1, 10, 20, 30, 40, false);
    render->setViewOffset(5, 6);
    render->setContentScale(2.0f);
    ClipRect rect = render->getClipRect(0);
    EXPECT_EQ(rect.id, id);
    EXPECT_FLOAT_EQ(rect.x, 20);
    EXPECT_FLOAT_EQ(rect.y, 40);
    EXPECT_FLOAT_EQ(rect.width, 60);
    EXPECT_FLOAT_EQ(rect.height, 80);
    // Added at scale 2: stored in pixels.
    render->addClipRect(0, 1, 1, 1, 1, 1, true);
    EXPECT_FLOAT_EQ(render->getClipRect(1).width, 2);
    float ox = 0;
    float oy = 0;
    render->getViewOffset(ox, oy);
    EXPECT_FLOAT_EQ(ox, 5);  // set at scale 1, not rescaled
    EXPECT_FLOAT_EQ(oy, 6);

    render->setContentScale(0.0f);
    EXPECT_EQ(asserts.take(), Texts{"scale > 0"});
    render->setContentScale(-1.0f);
    EXPECT_EQ(asserts.take(), Texts{"scale > 0"});
    // A refused scale must change nothing: neither the scale nor the rectangles already stored.
    EXPECT_FLOAT_EQ(render->getContentScale(), 2.0f);
    EXPECT_FLOAT_EQ(render->getClipRect(0).x, 20);
    float w = 0;
    float h = 0;
    render->getScreenSize(w, h);
    // The screen size is given in units, not pixels: 64 / 2 = 32 and 48 / 2 = 24.
    EXPECT_FLOAT_EQ(w, 32);
    EXPECT_FLOAT_EQ(h, 24);
}

// A global, since the handler is a plain function and the test passes it no object to count in.
// The test resets it before subscribing.
int gSizeEvents = 0;
void onSizeChanged(unsigned char, void*) { ++gSizeEvents; }

TEST_F(RenderStateTest, ScreenSizeChangesPostOneEventAndCentreThe2DCamera) {
    gSizeEvents = 0;
    event::subscribeHandler(EVENT_SCREEN_SIZE_CHANGED, onSizeChanged);
    render->setContentScale(2.0f);
    // Equal to the rig's own size. The handler was already subscribed when the content scale
    // changed, so the zero below covers that change too.
    render->setScreenSize(64, 48);  // unchanged
    EXPECT_EQ(gSizeEvents, 0);
    render->setScreenSize(100, 60);
    render->setScreenSize(100, 60);
    EXPECT_EQ(gSizeEvents, 1);
    // Half the screen in units: 100 / 2 / 2 = 25 and 60 / 2 / 2 = 15.
    EXPECT_EQ(render->getCamera2D()->getPosition(), glm::vec2(25, 15));
    // The view's new layer size reaches the renderer with the next frame's framebuffer.
    rig.view().layoutSubviews(40, 30);
    rig.view().setFramebuffer();
    EXPECT_EQ(gSizeEvents, 2);
    EXPECT_EQ(render->getScreenWidthPixels(), 40);
    EXPECT_EQ(render->getScreenHeightPixels(), 30);
    // The checks above are not fatal, so this line is reached even when one fails and the handler
    // doesn't stay subscribed.
    event::unsubscribeHandler(EVENT_SCREEN_SIZE_CHANGED, onSizeChanged);
}

}  // namespace

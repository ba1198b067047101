// Clouds over the base map: recipes from the idle configuration, their paths and delays on queue 13, their place,
// scale and alpha across the zoom, and picture names that are not a format with one integer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/math/math_common.h"
#include "sources/gameplay/camera/camerahlx.h"
#include "sources/gameplay/clouds/CloudObject.h"
#include "sources/gameplay/clouds/cloud_image.h"
#include "sources/gameplay/clouds/idle.h"
#include "sources/gameplay/map/map.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "tests/sources/gameplay/effects/effect_rig.h"
#include "tests/support/engine_storage.h"
#include "tests/support/gl/freed_sprite_slots.h"

namespace {

std::string real(const char* key, float value) {
    return std::string("<key>") + key + "</key><real>" + std::to_string(value) + "</real>";
}

// A cloud recipe going from (100, 100) to (300, 100) in `time` seconds after `delay`, starts spread by `spread`.
std::string clouds(const std::string& name, float time, float delay, float spread, bool moving = true) {
    // The picture number starts at 1, which turns "cloud_%d" into cloud_1, the one material SetUp
    // provides.
    std::string recipe = "<key>scale</key><dict>" + real("scale", 2.0f) + "</dict>" +
                         "<key>image</key><dict><key>name</key><string>" + name +
                         "</string><key>start</key><integer>1</integer><key>rnd</key><integer>-1</integer></dict>";
    // Without this part the recipe describes a standing cloud, and time, delay and spread are not
    // used.
    if (moving) {
        recipe += "<key>moving</key><dict>" + real("startX", 100) + real("startY", 100) + real("endX", 300) +
                  real("endY", 100) + real("time", time) + real("dellay", delay) + real("startY_rnd", spread) +
                  "</dict>";
    }
    return "<dict><key>clouds</key><dict>" + recipe + "</dict></dict>";
}

class CloudsTest : public EffectRig {
protected:
    // The fixture gives up its own reference to the texture once the material has been made from
    // it. The fixed seed makes the drawn paths repeat from run to run.
    void SetUp() override {
        EffectRig::SetUp();
        Texture* texture = Texture::create(tfRGBA8888, 8, 8, 0xffffffffu, "cloud_1");
        material = Material::create(texture, "cloud_1");
        texture->release();
        camerahlx::init();
        math::setRandomSeed(11);
    }
    // The clouds end before the material their sprites draw with is released. Some tests have
    // already shut the idles down by then, so idle::shutdown must bear a second call.
    void TearDown() override {
        idle::shutdown();
        camerahlx::shutdown();
        math::clearRandomSeed();
        material->release();
        EffectRig::TearDown();
    }
    // Takes a recipe document the whole way: it is stored, read by idle::init, and used for one
    // entry of type "clouds" at (40, 50). The entry's tree is released right after createIdle, so
    // a cloud must not need it later.
    void start(const std::string& document) {
        storage->writeFile(file::stData, "configs/idle.plist", support::xmlPlist(document));
        idle::init("configs/idle.plist");
        const std::string entry = support::xmlPlist("<dict><key>type</key><string>clouds</string>"
                                                    "<key>x</key><integer>40</integer><key>y</key><integer>50</integer>"
                                                    "</dict>");
        plist::Element* root = plist::loadFromMemory(entry.data(), uint32_t(entry.size()), nullptr);
        idle::createIdle(plist::Elem(root));
        plist::releaseElement(root);
    }
    // Null stands for no cloud and also for more than one, so a result that is not null proves
    // that exactly one is there. The cast relies on queue 13 holding nothing but clouds.
    static CloudObject* cloud() {
        int32_t count = 0;
        Vary** objects = vary::getQueueObjects(idle::kIdlesQueue, count);
        return count == 1 ? static_cast<CloudObject*>(objects[0]) : nullptr;
    }
    // Fraction 0 is the smallest scale at which the map still fills a 64 x 64 screen, and 1 is the
    // full scale. The fixed point (32, 32) is the middle of that screen.
    static void zoomTo(float fraction) {
        const float min = std::max(64.0f / map::kMapWidth, 64.0f / map::kMapHeight);
        camerahlx::setScaleAt(Vec2(32, 32), min + fraction * (1.0f - min));
    }
    Material* material = nullptr;
};

TEST_F(CloudsTest, ACloudDriftsAtItsPathPointWhenZoomedOutAndIsGoneAtAFifthOfTheZoom) {
    start(clouds("cloud_%d", 10.0f, 0.0f, 0.0f));
    CloudObject* c = cloud();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getSprite(), nullptr);
    zoomTo(0.0f);
    c->update(0.01f);
    // The first path may begin anywhere between its ends, so only the range is known and x is kept
    // for the next expectation. y is exact because both ends are at 100 and the spread is 0.
    const float x = c->getPosition().x;
    EXPECT_TRUE(x >= 100.0f && x <= 300.0f) << x;
    EXPECT_FLOAT_EQ(c->getPosition().y, 100.0f);
    EXPECT_FLOAT_EQ(c->getSprite()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(c->getSprite()->getAlpha(), 1.0f);
    EXPECT_EQ(c->getSprite()->getLayer(), CloudObject::kLayer);
    zoomTo(0.2f);
    const float p = camerahlx::getScalePrc();
    c->update(0.5f);
    // The path covers 200 units in 10 s, so half a second adds 10.
    const float along = x + 200.0f * 0.5f / 10.0f;
    // Zooming in spreads the clouds away from the map's centre: a point at half the map's width
    // stays there, since w/2 * (p + 1) - w * p/2 = w/2. With p = 0.2 a cloud at 110 is placed at
    // 132 - 0.1 * w.
    EXPECT_NEAR(c->getPosition().x, along * (p + 1) - map::kMapWidth * p * 0.5f, 1e-2f);
    EXPECT_NEAR(c->getPosition().y, 100.0f * (p + 1) - map::kMapHeight * p * 0.5f, 1e-2f);
    EXPECT_NEAR(c->getSprite()->getScaleX(), 2.0f * (p + 1), 1e-4f);
    EXPECT_FLOAT_EQ(c->getSprite()->getAlpha(), 0.0f);
}

TEST_F(CloudsTest, AFinishedPathDrawsANewOneAndWaitsItsDelayAtItsStart) {
    start(clouds("cloud_%d", 1.0f, 2.0f, 500.0f));
    CloudObject* c = cloud();
    ASSERT_NE(c, nullptr);
    zoomTo(0.0f);
    // One second is the path's whole duration, so this single step finishes it from whichever
    // point it began.
    c->update(1.0f);  // the path ends: a new one begins at its start
    const Vec2 newStart = c->getPosition();
    EXPECT_FLOAT_EQ(newStart.x, 100.0f);
    EXPECT_TRUE(newStart.y >= 100.0f && newStart.y <= 600.0f) << newStart.y;
    // Three steps make 1.5 s, still inside the delay of 2 s.
    for (int i = 0; i < 3; ++i) {
        c->update(0.5f);
        EXPECT_EQ(c->getPosition(), newStart) << "waiting at the start";
    }
    // The first of these two steps only reaches the end of the delay at 2 s; the second gives the
    // cloud half a second of its path.
    c->update(0.5f);
    c->update(0.5f);
    EXPECT_GT(c->getPosition().x, 100.0f) << "moving again";
}

TEST_F(CloudsTest, ACloudWhoseSpriteWasEndedLeavesTheSpriteInItsSlotAlone) {
    start(clouds("cloud_%d", 1.0f, 0.0f, 0.0f));
    CloudObject* c = cloud();
    ASSERT_NE(c, nullptr);
    // Takes the cloud's sprite away and fills the freed slot with another sprite, so a cloud still
    // writing through its old reference would change a stranger.
    const support::FreedSpriteSlots slots({c->getSprite()}, material);
    ASSERT_TRUE(slots.inFreedSlots());
    EXPECT_EQ(c->getSprite(), nullptr);
    zoomTo(0.2f);
    // The updates cover both the zoom's changes to scale and alpha and the change to a new path,
    // all without a sprite.
    for (int i = 0; i < 3; ++i) c->update(0.5f);  // past the end of its path: a new one is drawn
    c->setPosition(Vec2(60, 70));
    EXPECT_EQ(c->getPosition(), Vec2(60, 70));
    // The clouds are ended before the comparison, so that their own clean-up is covered by it too.
    idle::shutdown();
    slots.expectUntouched();
}

TEST_F(CloudsTest, AStandingCloudStaysWhereItsEntryPutIt) {
    start(clouds("cloud_%d", 0.0f, 0.0f, 0.0f, false));
    CloudObject* c = cloud();
    ASSERT_NE(c, nullptr);
    // At this zoom a moving cloud would be gone and shifted. A standing one ignores the zoom, and
    // it also keeps scale 1 although the recipe gives 2.
    zoomTo(0.5f);
    for (int i = 0; i < 3; ++i) c->update(0.25f);
    EXPECT_EQ(c->getPosition(), Vec2(40, 50));
    EXPECT_FLOAT_EQ(c->getSprite()->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(c->getSprite()->getScaleX(), 1.0f);
}

TEST_F(CloudsTest, OnlyAFormatWithOneIntegerNamesThePicture) {
    struct Row {
        const char* format;
        bool accepted;
        const char* name;
    };
    // "%%" is a plain percent sign and takes no argument, so "100%%_%d" still has one integer.
    // Formats with no integer, with two, with another conversion or with an unfinished one are
    // refused, because the formatting call has just one integer to offer.
    for (const Row& row : {Row{"cloud_%d", true, "cloud_7"}, Row{"cloud_%02i", true, "cloud_07"},
                           Row{"100%%_%d", true, "100%_7"}, Row{"cloud", false, ""}, Row{"cloud_%s", false, ""},
                           Row{"%d_%d", false, ""}, Row{"cloud_%n%d", false, ""}, Row{"cloud_%", false, ""}}) {
        std::string name;
        EXPECT_EQ(formatCloudImageName(row.format, 7, name), row.accepted) << row.format;
        if (row.accepted) EXPECT_EQ(name, row.name);
    }
    logCapture.start();
    start(clouds("cloud_%s%s", 10.0f, 0.0f, 0.0f));
    ASSERT_NE(cloud(), nullptr);
    // A refused name does not stop the cloud from being made: it exists without a sprite, and the
    // log tells why.
    EXPECT_EQ(cloud()->getSprite(), nullptr);
    EXPECT_NE(logCapture.take().find("not a format with one integer"), std::string::npos);
}

// A missing file is logged at information level; an unreadable one has only the reader's report. Neither leaves
// recipes, nor does a root that is not a dictionary.
TEST_F(CloudsTest, WithoutReadableRecipesNoCloudIsMade) {
    struct Case {
        const char* what;
        const char* path;
        const char* text;  // null: no file
        const char* log;
    };
    const Case cases[] = {
        {"missing", "configs/none.plist", nullptr, "file not found (configs/none.plist)\n"},
        {"unreadable", "configs/idle.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>clouds</key><bogus/>",
         ""},
        {"not a dictionary", "configs/idle.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", ""},
    };
    // The entry is the same in every round, so it is parsed once and released after the last.
    const std::string entry = support::xmlPlist("<dict><key>type</key><string>clouds</string></dict>");
    plist::Element* root = plist::loadFromMemory(entry.data(), uint32_t(entry.size()), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text) storage->writeFile(file::stData, c.path, c.text);
        logCapture.start();
        idle::init(c.path);
        idle::createIdle(plist::Elem(root));
        const std::string log = logCapture.take();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(log.find("Fail to load idles"), std::string::npos) << log;
        EXPECT_EQ(cloud(), nullptr);
        // Each round ends its idles, so that recipes or clouds of one case cannot show up in the
        // next.
        idle::shutdown();
    }
    plist::releaseElement(root);
    const Texts reported = asserts.take();
    // The list is searched and not compared as a whole, since the reader may report more than this
    // one condition.
    EXPECT_NE(std::find(reported.begin(), reported.end(), "elemType < tNum"), reported.end()) << "the unreadable one";
}

TEST_F(CloudsTest, TheMapsSceneStartsItsCloudsOnDevicesAboveTheLowestLevel) {
    storage->writeFile(file::stData, "configs/idle.plist", support::xmlPlist(clouds("cloud_%d", 10.0f, 0.0f, 0.0f)));
    std::string idles;
    // "rain" has no recipe in the configuration, so the three entries make only two clouds.
    for (const char* type : {"clouds", "rain", "clouds"})
        idles += std::string("<dict><key>type</key><string>") + type + "</string><key>x</key><integer>30</integer>"
                 "<key>y</key><integer>40</integer></dict>";
    storage->writeFile(file::stData, "configs/map.plist",
                       support::xmlPlist("<dict><key>width</key><integer>84</integer><key>height</key>"
                                         "<integer>84</integer><key>idles</key><array>" + idles + "</array></dict>"));
    ASSERT_TRUE(map::loadFromPlist("configs/map.plist"));
    struct Row {
        bool lowestLevel;
        int32_t clouds;  // -1: no queue 13
    };
    // Going back to a higher level must bring the clouds back, and loading the scene again must
    // replace them: the third round expects 2, not 4.
    for (const Row& row : {Row{false, 2}, Row{true, -1}, Row{false, 2}}) {
        SCOPED_TRACE(row.lowestLevel ? "lowest level" : "higher level");
        if (row.lowestLevel) perf_manager::init();  // no device limits configured: the lowest memory level
        ASSERT_EQ(perf_manager::getLevel() == perf_manager::lLow, row.lowestLevel);
        map::loadScene();
        // The count keeps its -1 when the queue does not exist, which sets a missing queue apart
        // from an empty one.
        int32_t count = -1;
        if (vary::hasQueue(idle::kIdlesQueue)) vary::getQueueObjects(idle::kIdlesQueue, count);
        EXPECT_EQ(count, row.clouds);
        perf_manager::shutdown();
    }
    // This scene has no tile pictures and no configured device limits: only their own assertions.
    for (const std::string& text : asserts.take()) EXPECT_TRUE(text == "tileMat" || text == "index < gNumConfigs") << text;
    map::shutdown();
    EXPECT_FALSE(vary::hasQueue(idle::kIdlesQueue)) << "the map's shutdown ends the clouds it started";
    // The map is set up again before the rig's own TearDown runs.
    map::init();
}

}  // namespace

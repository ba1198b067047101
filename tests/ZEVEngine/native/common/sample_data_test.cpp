// The sample data folder's configuration documents and string tables, read as start-up reads them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "tests/support/engine_rig.h"

namespace {

// One bit per configuration reported as loaded. Bits are added with OR because the reports may
// come in several events.
uint64_t gLoaded = 0;
void recordLoaded(unsigned char, void* data) { gLoaded |= *static_cast<uint64_t*>(data); }

int32_t preferRussian() { return localization::lRussian; }

// Works on a copy of the sample data in the test's own storage, so the source folder is only read.
class SampleDataTest : public support::EngineStorageTest {
protected:
    void SetUp() override {
        EngineStorageTest::SetUp();
        std::filesystem::copy(std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "data", pathOf(file::stData, ""),
                              std::filesystem::copy_options::recursive);
        gLoaded = 0;
        // Subscribed before any test calls config::init, since the loads it reports happen during
        // that call.
        event::subscribeHandler(EVENT_CONFIGS_UPDATED, &recordLoaded);
        // Has to be up before config::init, during which the string tables are read.
        localization::init();
    }
    void TearDown() override {
        config::shutdown();
        localization::shutdown();
        // Drops the preferred language callback, which would otherwise carry Russian into the next
        // test.
        platform::resetCallbacks();
        EngineStorageTest::TearDown();
    }
    static plist::Elem setting(const char* path) { return plist::Elem(config::get(ctConfig)).getElemByPath(path); }
};

TEST_F(SampleDataTest, EngineConfigurationsLoadWithTheirSettings) {
    config::init();
    // Looks at the four lowest bits alone, so further configurations being loaded does not matter.
    EXPECT_EQ(gLoaded & 0xF, 0xFu) << "config, content, sounds and purchases";
    EXPECT_TRUE(asserts.take().empty());

    // The fallback differs from the expected value here and below, so a missing setting fails
    // instead of passing by its default. For the same reason a false flag is asked for with true.
    EXPECT_EQ(setting("network.run_in_bg").getInt(-1), 0);
    EXPECT_EQ(setting("network.starbase_lifetime_in_bg").getInt(-1), 5);
    EXPECT_EQ(setting("network.chat_lifetime_in_bg").getInt(-1), 5);
    EXPECT_EQ(setting("network.chat_reconnect_on_error_timeout").getInt(-1), 3);
    EXPECT_FLOAT_EQ(setting("network.chat_reconnect_on_disconnected_in_background_timeout").getFloat(-1), 2.0f);
    EXPECT_EQ(setting("game.send_online_status_time").getInt(-1), 60);
    EXPECT_EQ(setting("game.max_no_action_time").getInt(-1), 600);
    EXPECT_FALSE(setting("game.disable_home_info").getBool(true));
    EXPECT_FALSE(setting("analytics.handle_errors").getBool(true));
    EXPECT_TRUE(setting("texture_cache.enabled").getBool(false));
    EXPECT_EQ(setting("texture_cache.min_storage_space_mb").getInt(-1), 250);
    // The limit for a weak processor must be the longer time. With both settings missing the
    // comparison is 0 > 0 and fails.
    EXPECT_GT(setting("performance_test.ios.cpu.timeMsWeak").getFloat(0),
              setting("performance_test.ios.cpu.timeMsStrong").getFloat(0));
    EXPECT_STREQ(setting("performance_test.ios.memory.levelFor16bit").getString(""), "low");

    plist::Elem sounds(config::get(ctSounds));
    EXPECT_TRUE(sounds.getElem("groups").isValid());
    EXPECT_TRUE(sounds.getElemByPath("sounds.click").isValid()) << "preloaded when the game starts";
    EXPECT_GT(plist::Elem(config::get(ctPurchases)).getElem("items").getNumElems(), 0);
    // This key contains dots, so it is fetched whole with getElem; getElemByPath would take the
    // dots for levels.
    EXPECT_TRUE(plist::Elem(config::get(ctContent)).getElem("content_2.5.0").isValid());
}

TEST_F(SampleDataTest, StringTablesParseCleanlyInBothShippedLanguages) {
    logCapture.start();
    config::init();
    std::string log = logCapture.take();
    // A log line with "String" in it is taken as a complaint from reading the tables, and the
    // whole log is shown if one is found.
    EXPECT_EQ(log.find("String"), std::string::npos) << log;
    EXPECT_EQ(localization::getLanguage(), localization::lEnglish);
    EXPECT_STREQ(localization::getString("PLAYER_DEF_NAME", nullptr), "Nomad");
    EXPECT_STREQ(localization::getString("IDS_ERROR_ANOTHER_DEVICE_ONLINE_TEXT", nullptr),
                 "Your base is open on another device.\nThe game will reload.");

    // Set before localization starts again, because the language is chosen anew from that start.
    // Configuration ends first and starts last, as in the first round.
    platform::setGetPreferredLanguageCallback(&preferRussian);
    config::shutdown();
    localization::shutdown();
    localization::init();
    logCapture.start();
    config::init();
    log = logCapture.take();
    EXPECT_EQ(log.find("String"), std::string::npos) << log;
    EXPECT_EQ(localization::getLanguage(), localization::lRussian);
    EXPECT_STREQ(localization::getString("PLAYER_DEF_NAME", nullptr), "Кочевник");
    EXPECT_TRUE(localization::hasString("IDS_SUPPORT_BODY")) << "English fills what the Russian table lacks";
}

}  // namespace

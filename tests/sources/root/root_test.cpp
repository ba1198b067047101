// The game root: its update queues and the request-error dialogs chosen by error code, one at a time.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_queues.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/pages/BasePage.h"
#include "sources/root/root.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/engine_rig.h"

namespace {

// One dialog the client asked the platform to show. The closing callback is kept rather than
// called, so a dialog stays up until the test calls onClosed itself.
struct Alert {
    std::string title;
    std::string text;
    platform::AlertCallback onClosed;
};

// Filled by recordAlert, which has no fixture to reach, so the list lives at file scope. It
// outlives each test, and SetUp has to empty it.
std::vector<Alert> gAlerts;
// Read each time the reachability callback is called, so a new value counts from the next error
// on. For code -101, 1 leads to the network-error texts and 0 to the no-internet ones.
int32_t gReachability = 1;
std::vector<std::string> gOpenedUrls;

// A null title or text is stored as an empty string, since building a std::string from null is
// undefined.
void recordAlert(const char* title, const char* text, platform::AlertCallback onClosed) {
    gAlerts.push_back({title ? title : "", text ? text : "", onClosed});
}

class RootTest : public support::EngineRig {
protected:
    // These settings are made in the constructor because SetUp already calls root::init and starts
    // the session, which must find them in place.
    RootTest() : EngineRig({.through = "luaZev::init", .storage = true}) {
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        // The account's define request is refused at once instead of leaving the machine.
        settings::set(settings::siDefineServiceHost, "127.0.0.1:1");
        settings::set(settings::siOfflineTutorial, "0");
    }

    // The alert, reachability and URL callbacks are installed after root::init, so gAlerts starts
    // with what comes later. The session is started last. Tests read profile::isInited() to see
    // whether an error released it, so it has to be up beforehand. If root::init fails, the fatal
    // assertion ends SetUp and gtest skips the test body but still runs TearDown.
    void SetUp() override {
        EngineRig::SetUp();
        gAlerts.clear();
        gOpenedUrls.clear();
        gReachability = 1;
        ASSERT_TRUE(root::init());
        platform::setShowAlertCallback(&recordAlert);
        platform::setGetNetworkReachabilityCallback([] { return gReachability; });
        platform::setOpenURLCallback([](const char* url) { gOpenedUrls.push_back(url); });
        gameAPI::session::start();
    }
    // Undoes SetUp from the top down: the root stops while the engine still runs, and the settings
    // are reset last because they are global and would carry over into the next test.
    void TearDown() override {
        root::clearErrorDialog();
        root::shutdown();
        // Lets the refused define request end before the engine stops.
        pumpFor(std::chrono::milliseconds(200));
        platform::resetCallbacks();
        EngineRig::TearDown();
        settings::resetAll();
    }

    // The response lives on this function's stack, so its address is valid only while event::fire
    // runs. Handlers answer within that call, which is why tests read gAlerts right after it
    // without running a frame. The result code goes in through the constructor; code, name and
    // text are set as fields.
    static void postError(int32_t code, const char* text = "", int32_t resultCode = 0) {
        GSProtocol::Response response(nullptr, nullptr, "http://127.0.0.1/x", resultCode);
        response.errorCode = code;
        response.errorName = "NAME";
        response.errorMessage = text;
        event::fire(EVENT_GS_REQUEST_ERROR, &response);
    }
};

TEST_F(RootTest, InitMakesTheRootQueuesAndTheSessionItsOwn) {
    for (int32_t queue : {game_queues::kRootQueue, game_queues::kEffectsQueue, game_queues::kParticlesQueue, game_queues::kAttackLogQueue})
        EXPECT_TRUE(vary::hasQueue(queue)) << queue;
    EXPECT_TRUE(vary::hasQueue(game_queues::kGameAPIQueue)) << "the session makes queue 10";
    // Only the session is stopped here, which shows that queue to be tied to the session and not
    // to the root. TearDown's root::shutdown then runs with the session already stopped.
    gameAPI::session::stop();
    EXPECT_FALSE(vary::hasQueue(game_queues::kGameAPIQueue));
}

TEST_F(RootTest, TheFirstLaunchFlagIsNeverRaised) {
    // The first start on an empty storage, a second start on the same storage, then a change of account.
    EXPECT_FALSE(root::isFirstGameLaunch());
    // The engine rig stays up between the two calls, so the storage carries over. TearDown's
    // shutdown pairs with the second init.
    root::shutdown();
    ASSERT_TRUE(root::init());
    EXPECT_FALSE(root::isFirstGameLaunch());
    event::fire(EVENT_ACCOUNT_ID_CHANGED, nullptr);
    EXPECT_FALSE(root::isFirstGameLaunch());
}

TEST_F(RootTest, ARestartOpensTheHUDPageAtItsLayer) {
    root::restartToHUD();
    // The page is read after one frame, which is all the restart is given to open it.
    frame();
    Page* page = page_manager::getCurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->getName(), "GUIPage");
    const auto init = page_manager::getCurrentPageParams().getRecord<BasePage::PageInitParams>();
    EXPECT_STREQ(init.scriptPath, "scripts/ui/HUD.lua");
    EXPECT_EQ(init.layer, 10000);
    EXPECT_STREQ(static_cast<BasePage*>(page)->getTableName(), "HUD");
}

// The pages and the scene reach the root through the services it installs: the page's script state reports its
// errors to the root (counted, one dialog at a time), and a page change asked from below opens the game page.
TEST_F(RootTest, ScriptErrorsAndPageChangesFromBelowReachTheRoot) {
    root::restartToHUD();
    frame();
    ASSERT_NE(luaZev::getLuaState(), nullptr) << "the first screen's page made its script state";
    // This rig has no first-screen script: the page's state reports the missing file.
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0].title, "Lua error");
    EXPECT_EQ(gAlerts[0].text, "file not found [scripts/ui/HUD.lua]");
    // Taken after the start-up error, so it covers just the two loads below. The first happens
    // under an open dialog and is counted without being shown; the second follows the closing and
    // is both counted and shown. Hence before + 2, yet two alerts in all.
    const uint32_t before = client_services::numLuaErrors();
    EXPECT_FALSE(luaZev::loadScript("scripts/ui/Missing.lua", file::stData));
    EXPECT_EQ(gAlerts.size(), 1u) << "one dialog at a time";
    gAlerts[0].onClosed();
    EXPECT_FALSE(luaZev::loadScript("scripts/ui/Missing.lua", file::stData));
    EXPECT_EQ(client_services::numLuaErrors(), before + 2);
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[1].text, "file not found [scripts/ui/Missing.lua]");
    gAlerts[1].onClosed();

    BasePage::PageInitParams init;
    std::snprintf(init.scriptPath, sizeof(init.scriptPath), "%s", root::kHUDScript);
    // The restart opened the same script at layer 10000, so the layer is what tells the new page
    // from the old one.
    init.layer = 7;
    PageParams params;
    params.setRecord(0, init);
    client_services::gotoPage(params, 0.0f);
    // Runs frames until the new page's parameters show, 50 at most. If they never do, the check
    // below fails with the old layer instead of hanging.
    for (int i = 0; i < 50 && page_manager::getCurrentPageParams().getRecord<BasePage::PageInitParams>().layer != 7; ++i)
        frame();
    EXPECT_EQ(page_manager::getCurrentPageParams().getRecord<BasePage::PageInitParams>().layer, 7);
    EXPECT_STREQ(page_manager::getCurrentPage()->getName(), "GUIPage");
}

TEST_F(RootTest, TwoErrorsInAFrameShowOneDialog) {
    // No frame runs between the two errors. The second meets the dialog of the first and adds none
    // of its own.
    postError(700);
    postError(701);
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_TRUE(root::isErrorDialogShown());
    EXPECT_FALSE(gameAPI::profile::isInited()) << "a network error releases the session first";
    gAlerts[0].onClosed();
    EXPECT_FALSE(root::isErrorDialogShown());
    EXPECT_TRUE(gameAPI::profile::isInited()) << "closing restarts at the first screen";
}

TEST_F(RootTest, EachCodeHasItsTextsReleaseAndCloseAction) {
    // What is sent and what must follow. For code 505, errorText is the address to open. The
    // member released says whether the profile is down while the dialog is up. Despite its name,
    // textStart is compared with the whole text.
    struct Case {
        int32_t code;
        const char* errorText;
        int32_t reachability;
        int32_t resultCode;
        const char* title;
        const char* textStart;
        bool released;
        const char* openedUrl;  // null: closing restarts
    };
    // Some codes appear twice because a second input picks the outcome. Code -101 with
    // reachability 1 and result code 7 gives a text ending in "(code: 7)", while reachability 0
    // gives the no-internet pair. Code 505 opens its address on closing if it has one and restarts
    // if the address is empty.
    const Case cases[] = {
        {404, "", 1, 0, "IDS_ERROR_OPPONENT_NOT_FOUND_TITLE", "IDS_ERROR_OPPONENT_NOT_FOUND_TEXT", true, nullptr},
        {4200, "", 1, 0, "IDS_ERROR_ANOTHER_DEVICE_ONLINE_TITLE", "IDS_ERROR_ANOTHER_DEVICE_ONLINE_TEXT", true, nullptr},
        {667, "", 1, 0, "IDS_SESSION_EXPIRED_TITLE!", "IDS_SESSION_EXPIRED_TEXT!", false, nullptr},
        {4300, "", 1, 0, "IDS_SESSION_EXPIRED_TITLE", "IDS_SESSION_EXPIRED_TEXT", false, nullptr},
        {505, "http://store/update", 1, 0, "IDS_UPDATE_AVAILABLE_TITLE", "IDS_UPDATE_AVAILABLE_TEXT", true,
         "http://store/update"},
        {505, "", 1, 0, "IDS_UPDATE_AVAILABLE_TITLE", "IDS_UPDATE_AVAILABLE_TEXT", true, nullptr},
        {-101, "", 1, 7, "IDS_NETWORK_ERROR_TITLE", "IDS_NETWORK_ERROR_TITLE (code: 7)", true, nullptr},
        {-101, "", 0, 0, "IDS_NO_INTERNET_TITLE", "IDS_NO_INTERNET_TEXT", true, nullptr},
        {500, "boom", 1, 3, "IDS_NETWORK_ERROR_TITLE",
         "Request to url 'http://127.0.0.1/x' returned error with code: NAME (error: 500) - boom (opcode: 3)\n"
         "IDS_TRY_AGAIN_LATER",
         true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gAlerts.clear();
        gOpenedUrls.clear();
        gReachability = c.reachability;
        // A case that opens an address leaves the profile down. The 505 case without an address,
        // which comes next, therefore needs a new session before its own release can be seen.
        if (!gameAPI::profile::isInited()) gameAPI::session::start();
        postError(c.code, c.errorText, c.resultCode);
        ASSERT_EQ(gAlerts.size(), 1u);
        EXPECT_EQ(gAlerts[0].title, c.title);
        EXPECT_EQ(gAlerts[0].text, c.textStart);
        // Codes 667 and 4300 keep the session while their dialog is up; the other codes in the
        // table release it before the dialog is closed.
        EXPECT_EQ(gameAPI::profile::isInited(), !c.released);
        gAlerts[0].onClosed();
        if (c.openedUrl) {
            ASSERT_EQ(gOpenedUrls.size(), 1u);
            EXPECT_EQ(gOpenedUrls[0], c.openedUrl);
            EXPECT_FALSE(gameAPI::profile::isInited()) << "opening the store does not restart";
        } else {
            EXPECT_TRUE(gOpenedUrls.empty());
            EXPECT_TRUE(gameAPI::profile::isInited()) << "closed: restarted at the first screen";
        }
    }
}

TEST_F(RootTest, MaintenanceAttackAndCheaterCodesShowNoDialog) {
    // One check after the loop is enough for all four codes: gAlerts is not cleared in between, so
    // a dialog from any of them would still be listed.
    for (int32_t code : {503, 4100, 4110, 666}) postError(code);
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_FALSE(root::isErrorDialogShown());
}

}  // namespace

// Start-up, lifecycle and the window of the whole shell.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <lua.hpp>
#include <png.h>

#include <fstream>
#include <vector>

#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/ios/app/screenshot.h"
#include "ZEVEngine/ios/services/FacebookManager.h"
#include "ZEVEngine/ios/services/PurchaseCenter.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"
#include "ZEVEngine/native/graphics/Camera.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "frameworks/SocialSDK/scripted_social_sdk.h"
#include "tests/ZEVEngine/ios/app/shell_rig.h"
#include "tests/support/gl/image.h"

namespace {

support::Image readPng(const std::string& path) {
    png_image image{};
    // libpng's simplified interface refuses an image whose version is not set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Set after the header is read and before the pixels are, this makes libpng convert whatever
    // the file holds to four bytes a pixel, which is the layout of support::Image.
    image.format = PNG_FORMAT_RGBA;
    support::Image out(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    // A row stride of 0 means tightly packed rows. A failure here gives an empty image, just as an
    // unreadable file does, so callers compare the size before they index pixels.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
    return out;
}

using ShellTest = support::ShellRig;

TEST_F(ShellTest, ViewHooksAreInstalledInSlotOrder) {
    const std::vector<int32_t> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 11, 13, 23,
                                           32, 34, 35, 36, 37, 39, 40, 41, 59, 63, 64, 67, 74, 75};
    std::vector<int32_t> slots;
    // The sequence itself is compared, not just the set of slots: 12 stands before 11 in the
    // table, and sorting the entries would fail the test.
    for (const host::ViewHook& hook : host::kViewHooks) slots.push_back(hook.slot);
    EXPECT_EQ(slots, expected);
}

TEST_F(ShellTest, FirstLaunchMakesTheDeviceIdAndTheSecondReadsIt) {
    // Both runs use the same temporary folders, since the rig makes them once for a test. That is
    // how the second launch can find the id the first one stored.
    for (int run = 0; run < 2; ++run) {
        // A different extension is set before each launch, so the ".pvrtc" expected below can only
        // come from the launch and not from the run before.
        TextureLoader::setPreferredExtension(".png");
        logCapture.start();
        launch(launchOptions());
        const std::string startLog = logCapture.take();
        EXPECT_EQ(startLog.find("No device ID found, generate new...!!!") != std::string::npos, run == 0) << run;
        EXPECT_NE(startLog.find("Fail to create Metal View, using OpenGL view..."), std::string::npos);
        EXPECT_EQ(startLog.find(view().getInitParams().deviceId), std::string::npos) << "the id is not logged";
        EXPECT_EQ(view().getInitParams().renderApi, 0);
        EXPECT_EQ(std::string(view().getInitParams().deviceId).size(), 36u);
        EXPECT_EQ(ZEVView::get(), &view());
        EXPECT_TRUE(view().isAnimating()) << "the frames start when the view appears";
        EXPECT_EQ(platform::getPhysicalMemory(), host::getPhysicalMemory()) << "the view's hooks are in";
        EXPECT_STREQ(TextureLoader::getPreferredExtension(), ".pvrtc") << "the device's textures are looked up first";

        logCapture.start();
        terminate();
        const std::string endLog = logCapture.take();
        EXPECT_NE(endLog.find("Shutdowning..."), std::string::npos);
        EXPECT_EQ(ZEVView::get(), nullptr);
        EXPECT_EQ(platform::getPhysicalMemory(), 0u) << "the engine's shutdown emptied the table";
        asserts.take();
    }
}

TEST_F(ShellTest, PlacedSoundsAreHeardFromTheCameraFarFromTheOrigin) {
    launch(launchOptions());
    ASSERT_NE(render::getRender(), nullptr);
    // The camera is about 5831 units from the origin. A sound at the camera may play and one at
    // the origin may not; measuring from the origin instead of the camera would turn both answers
    // round.
    render::getRender()->getCamera2D()->setPosition(5000.0f, 3000.0f);
    GameSoundGroup* group = GameSoundGroup::create("near_camera", 4, 100.0f, 0.0f, 10.0f, 0.3f);
    ASSERT_NE(group, nullptr);
    GameSoundGroup::update(0.0f);
    const Vec2 atCamera(5000.0f, 3000.0f);
    const Vec2 atOrigin(0.0f, 0.0f);
    EXPECT_TRUE(GameSoundGroup::canPlay(group, &atCamera));
    EXPECT_FALSE(GameSoundGroup::canPlay(group, &atOrigin));
    terminate();
    asserts.take();
}

// Runs a chunk in a script state of the started client (its script interface as the launch registered it; the
// state the game opens once its loading completes) and answers its first result as text.
std::string runScript(const char* chunk) {
    // The script state lives only for this call. The answer is copied into a std::string before
    // destroy, because text returned by lua_tostring belongs to the state.
    luaZev::create(nullptr);
    lua_State* L = luaZev::getLuaState();
    if (!L) return "<no script state>";
    std::string answer;
    // luaL_dostring returns nonzero for a syntax or run-time error and leaves the message on top
    // of the stack. On success the value the chunk returned is there instead, so index -1 serves
    // both cases. Booleans are tested first as lua_isstring is false for them, while numbers pass
    // as strings; a value of another kind is answered by its type name, for example "nil" or
    // "table".
    if (luaL_dostring(L, chunk) != 0)
        answer = std::string("error: ") + lua_tostring(L, -1);
    else
        answer = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                      : (lua_isstring(L, -1) ? lua_tostring(L, -1) : lua_typename(L, lua_type(L, -1)));
    luaZev::destroy();
    return answer;
}

TEST_F(ShellTest, TheStartedClientsScriptsAreToldThePvrtcExtension) {
    // Starting from another extension shows that the launch itself sets the one the scripts are
    // told.
    TextureLoader::setPreferredExtension(".png");
    launch(launchOptions());
    EXPECT_EQ(runScript("return game_getDeviceSpecificExtension()"), ".pvrtc");
    terminate();
    asserts.take();
}

// A login a script started and the player left unfinished waits; coming back to the application tells the
// social network manager's shared instance, so the next login replaces the waiting one.
TEST_F(ShellTest, BecomingActiveTellsTheSocialNetworkManager) {
    launch(launchOptions());
    // Declared before the manager, which is handed a reference to it, so that it is destroyed
    // after the manager. Being made after the launch, it counts only the activation below.
    socialsdk::ScriptedSocialSdk sdk;
    FacebookManager social(sdk);
    EXPECT_EQ(runScript("return game_account_signinFacebook()"), "true");
    // A refused login must be reported by the return value alone; this callback fails the test if
    // it is ever called.
    const auto refused = [](bool, const void*, uint32_t) { ADD_FAILURE() << "a refused login answers"; };
    EXPECT_FALSE(platform::facebookLogin(refused)) << "the script's login waits";
    delegate->applicationWillResignActive();
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(sdk.activations(), 1);
    // The same call that was refused before the round trip is now accepted, so the waiting login
    // no longer blocks it.
    EXPECT_TRUE(platform::facebookLogin([](bool, const void*, uint32_t) {}));
    terminate();
    asserts.take();
}

TEST_F(ShellTest, AViewWithoutGraphicsDoesNotStartTheEngine) {
    // The base class is used directly instead of the OpenGL view that a launch makes, and its
    // graphics start fails.
    ZEVView view(host::HostFolders{}, 320, 240);
    EXPECT_FALSE(view.initEngine());
    // The asserted expression is a negated string literal, which is false whenever it is reached,
    // so its source text, with the exclamation mark and quotes, is what gets recorded.
    EXPECT_EQ(asserts.take(), Texts{"!\"Fail to init graphics subsystem!\""});
    EXPECT_EQ(platform::getPhysicalMemory(), 0u) << "no hook is installed";
}

TEST_F(ShellTest, ASecondViewStopsTheProcess) {
    ZEVView first(host::HostFolders{}, 320, 240);
    // The death test runs its statement in a child process, so the first view stays alive here.
    // The second argument is a pattern looked for in the child's error output.
    EXPECT_DEATH(ZEVView(host::HostFolders{}, 320, 240), "!gInstance");
}

TEST_F(ShellTest, WindowEventsBecomeTheLifecycleEvents) {
    launch(launchOptions(true));
    ASSERT_NE(delegate->getWindow(), nullptr);
    ASSERT_TRUE(delegate->getWindow()->isValid());
    // Sends window events along the real path: into SDL's queue, out through the window's
    // pollEvents as UIEvents, and on to the delegate. SDL_PushEvent copies the event, so the local
    // one may go out of scope.
    auto deliver = [this](std::initializer_list<SDL_WindowEventID> ids) {
        for (SDL_WindowEventID id : ids) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = id;
            SDL_PushEvent(&event);
        }
        for (const UIEvent& event : delegate->getWindow()->pollEvents()) delegate->handleEvent(event);
    };
    // The launch has already recorded events of its own, so they are dropped before the sequence
    // is compared.
    events.clear();
    deliver({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
             SDL_WINDOWEVENT_FOCUS_GAINED});
    EXPECT_EQ(events.numbers(), (std::vector<int>{2, 11, 12, 1}));
    EXPECT_TRUE(view().isAnimating());

    events.clear();
    // Without the minimize and restore pair only 2 and 1 remain, which shows that 11 and 12 belong
    // to that pair and not to the focus change.
    deliver({SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED});
    EXPECT_EQ(events.numbers(), (std::vector<int>{2, 1})) << "an interruption that stays in front";

    // The background task: none without a background run time, one with it until the application is back.
    struct Case {
        int32_t runTime;
        bool task;
    } cases[] = {{0, false}, {10, true}};
    // Losing the focus starts the background task only when the run time is above zero in these
    // cases, and regaining it must end the task. The delegate and the view each keep their own
    // state, so both are checked at each step.
    for (const Case& c : cases) {
        app::setBGRunTime(c.runTime);
        deliver({SDL_WINDOWEVENT_FOCUS_LOST});
        EXPECT_EQ(delegate->hasBGTask(), c.task) << c.runTime;
        EXPECT_EQ(view().isBGRunning(), c.task) << c.runTime;
        deliver({SDL_WINDOWEVENT_FOCUS_GAINED});
        EXPECT_FALSE(delegate->hasBGTask());
        EXPECT_FALSE(view().isBGRunning());
    }
    // The run time is set application-wide, so it goes back to 0 before the remaining steps.
    app::setBGRunTime(0);

    events.clear();
    delegate->applicationDidReceiveMemoryWarning();
    EXPECT_EQ(events.numbers(), (std::vector<int>{6}));

    // Touches reach the engine only once the launch image is gone.
    UIEvent touch{UIEvent::ekTouchesBegan};
    touch.changed = {UITouch{5, 5, 5, 5}};
    touch.all = touch.changed;
    // Without a launch image the next check would prove nothing, so its presence is required
    // first.
    ASSERT_FALSE(delegate->getViewController()->getLoadingImage().empty());
    events.clear();
    delegate->handleEvent(touch);
    EXPECT_TRUE(events.numbers().empty()) << "the launch image takes the touch";
    delegate->getViewController()->hideLoadingScreen();
    // The same touch is sent again, so hiding the image is the only thing that changed.
    delegate->handleEvent(touch);
    EXPECT_EQ(events.numbers(), (std::vector<int>{3}));

    // The quit ends the game root first (the controller's engine shutdown hook), then the engine: event 13.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    bool quitSeen = false;
    // handleEvent answers false for the event that should end the application. The short circuit
    // then keeps later events of the batch from being delivered.
    for (const UIEvent& event : delegate->getWindow()->pollEvents()) quitSeen = quitSeen || !delegate->handleEvent(event);
    EXPECT_TRUE(quitSeen);
    // Cleared after the quit was handled, so the 13 expected below comes from the termination
    // alone.
    events.clear();
    logCapture.start();
    terminate();
    logCapture.take();
    EXPECT_EQ(events.numbers(), (std::vector<int>{13}));
    asserts.take();
}

TEST_F(ShellTest, WindowShowsTheOffscreenFrameAndTheScreenshotSavesIt) {
    launch(launchOptions(true));
    // The cast holds because the launch falls back from Metal to the OpenGL view.
    auto& gl = static_cast<ZEVGLView&>(view());
    // A frame of the view with two colours of its own: the left half red, the rest dark blue.
    gl.startFrame();
    glClearColor(0.0f, 0.0f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor box, so the second clear touches only the left half. The test
    // is switched off again so that it does not clip the drawing done by finishFrame.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, gl.getFramebufferWidth() / 2, gl.getFramebufferHeight());
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const int32_t w = gl.getFramebufferWidth();
    const int32_t h = gl.getFramebufferHeight();
    // The cast comes first so that the product is computed in size_t and cannot overflow 32 bits.
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    // OpenGL returns the bottom row first, while the images here start at the top. The loop below
    // turns the rows over: row 0 takes row h - 1, and the last row takes row 0.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    support::Image readBack(w, h);
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(bottomUp.data() + size_t(w) * 4 * (h - 1 - y), size_t(w) * 4, readBack.pixels.data() + size_t(w) * 4 * y);
    gl.finishFrame();

    support::Image shown(w, h);
    shown.pixels = delegate->getWindow()->readPixels();
    EXPECT_TRUE(support::imagesMatch(shown, readBack, 0, "shell_window"));

    const std::string path = (root / "shot.png").string();
    ASSERT_TRUE(host::saveScreenshot(gl.getLastFrame(), w, h, path));
    const support::Image saved = readPng(path);
    // The width has to agree before the index below is used, since readPng gives an empty image on
    // failure.
    ASSERT_EQ(saved.width, w);
    EXPECT_TRUE(support::imagesMatch(saved, readBack, 0, "shell_screenshot"));
    // Compares the red byte at the two ends of the top row, 255 on the left and 0 on the right. A
    // blank frame could otherwise match itself everywhere.
    EXPECT_NE(saved.pixels[0], saved.pixels[size_t(w - 1) * 4]) << "not one colour";

    // An alert is drawn over the frame in the window, and the frame itself stays as the engine drew it.
    host::installViewHooks();
    support::logOf([] { platform::showAlert("Connection lost", "Trying again...", nullptr); });
    // No new frame is started, so the engine's picture stays the same and only the alert is added
    // when it is shown again.
    gl.finishFrame();
    support::Image withAlert(w, h);
    withAlert.pixels = delegate->getWindow()->readPixels();
    support::savePng(withAlert, support::imageFolder() + "/shell_window_alert.png");
    EXPECT_EQ(gl.getLastFrame(), readBack.pixels);
    // The screenshot's frame is the window's, the alert included.
    support::Image shot(w, h);
    shot.pixels = gl.getShownFrame();
    EXPECT_TRUE(support::imagesMatch(shot, withAlert, 0, "shell_shown_frame"));
    EXPECT_NE(withAlert.rgba(w / 2, h / 2), readBack.rgba(w / 2, h / 2)) << "the alert's box";
    EXPECT_EQ(withAlert.rgba(w - 1, 0) & 0xff000000u, (readBack.rgba(w - 1, 0) & 0xff000000u) * 6 / 10 & 0xff000000u)
        << "the rest dimmed";
    logCapture.start();
    terminate();
    logCapture.take();
    asserts.take();
}

// The store may not exist yet during the first updates, so a null pointer counts as not open.
bool productRequestOpen() {
    const PurchaseCenter* store = PurchaseCenter::get();
    return store && store->getMode() == PurchaseCenter::mRequestingProductInfo;
}

// A quit before the store answered the product request (as after one frame): the store's session ends while the
// engine's purchase module still runs, so its answer reaches a live module and nothing asserts after "Good bye...".
TEST_F(ShellTest, AQuitWithTheProductRequestOpenEndsTheStoreSessionBeforeTheEngine) {
    const LaunchOptions options = launchOptions();
    // launchOptions names the data folder but does not create it, so the whole path is made here.
    std::filesystem::create_directories(options.folders.data + "/configs");
    // The stream is a temporary that closes at the end of this statement, so the list is fully on
    // disk before the launch reads it. One consumable product gives the store something to ask
    // for.
    std::ofstream(options.folders.data + "/configs/purchases.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>items</key><dict><key>crystals</key><dict>"
           "<key>default</key><dict><key>product</key><string>com.zev.crystals1</string></dict>"
           "<key>consumable</key><true/></dict></dict></dict></plist>";
    launch(options);
    // Runs the engine's updates just until the request is open and then goes straight to the
    // shutdown, before more updates could deliver the answer.
    ASSERT_TRUE(support::pumpUntil(&productRequestOpen, support::kWaitLimit, &app::update));
    asserts.take();
    // The game's own assertion hook is gone with the game before the engine ends: the log tells.
    prerequisites::testing::resetAssertionReported();
    logCapture.start();
    terminate();
    const std::string log = logCapture.take();
    const size_t goodBye = log.find("Good bye...");
    // Required before the position is used: a search starting at npos finds nothing, so the next
    // check would pass without having looked at anything.
    ASSERT_NE(goodBye, std::string::npos);
    EXPECT_EQ(log.find("assertion fault", goodBye), std::string::npos) << log.substr(goodBye);
    EXPECT_EQ(log.find("updatingProductInfo"), std::string::npos);
}

}  // namespace

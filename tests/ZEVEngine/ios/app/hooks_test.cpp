// The view's hooks that answer from the shell itself: alerts, the wait alert, URLs, mail, push registration, local
// notifications, storage, and the controller's loading screen.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZEVEngine/ios/app/ZEVViewController.h"
#include "ZEVEngine/ios/app/frameworks_link.h"
#include "ZEVEngine/ios/app/local_notifications.h"
#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/native/core/platform.h"
#include "frameworks/UIKit/LocalNotificationCenter.h"
#include "frameworks/UIKit/RunLoop.h"
#include "frameworks/UIKit/UIAlertView.h"
#include "frameworks/UIKit/UIApplication.h"
#include "tests/ZEVEngine/ios/app/shell_rig.h"
#include "tests/support/driven_clock.h"

namespace {

// The callbacks handed to the alert hook capture nothing, so they record their calls in this
// global; it outlives a test, which is why SetUp empties it.
std::vector<std::string> gCalls;

// Installs the view hooks afresh for each test and gives it a temporary folder of its own. What
// the tests change is process-wide (callbacks, alerts, URL opener, run loop), so TearDown has to
// undo it or the next test would start with it.
class HooksTest : public support::AssertionTest {
protected:
    void SetUp() override {
        gCalls.clear();
        host::connectFrameworks();
        host::installViewHooks();
        // mkdtemp replaces the six X's in place, so it needs a writable string; the finished path
        // is copied to root afterwards.
        std::string folder = (std::filesystem::temp_directory_path() / "zev_hooks_XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        root = folder;
    }
    // The notification test registers a center that lives on its own stack and is already
    // destroyed here, so the pointer to it must be cleared and not left for a later test.
    void TearDown() override {
        platform::resetCallbacks();
        host::setNotificationCenter(nullptr);
        UIAlertView::reset();
        UIApplication::setURLOpener(nullptr);
        RunLoop::main().reset();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

// The pressed index picks the callback: 0 the first, 1 the second. Index 5 with two buttons
// matches neither, so no callback runs, yet the alert still has to close. A null second title
// leaves a single button, although a second callback is passed all the same.
TEST_F(HooksTest, AlertButtonsCallTheirCallbacks) {
    struct Case {
        const char* second;
        int32_t pressed;
        std::vector<std::string> calls;
        std::vector<std::string> buttons;
    } cases[] = {
        {nullptr, 0, {"first"}, {"OK"}},
        {"Later", 1, {"second"}, {"OK", "Later"}},
        {"Later", 5, {}, {"OK", "Later"}},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        std::vector<std::string> buttons;
        // The presenter plays the player: it notes the buttons it was offered and returns the
        // index of the one pressed.
        UIAlertView::setPresenter([&](const UIAlertView::Alert& alert) {
            buttons = alert.buttons;
            return c.pressed;
        });
        logCapture.start();
        host::showAlertWithButtons("Title", "Message", "OK", [] { gCalls.push_back("first"); }, c.second,
                                       [] { gCalls.push_back("second"); });
        EXPECT_NE(logCapture.take().find("Alert 'Title': Message"), std::string::npos);
        EXPECT_TRUE(gCalls.empty()) << "answered on the next turn, not inside the hook";
        // The answer waits on the run loop, so this turn is what runs the callback and takes the
        // alert off the shown list.
        RunLoop::main().runDue();
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_TRUE(UIAlertView::shown().empty());
    }
}

TEST_F(HooksTest, WaitAlertShownTwiceIsOne) {
    ZEVView view(host::HostFolders{}, 1024, 768);
    support::logOf([] {
        platform::showWaitAlert(true);
        platform::showWaitAlert(true);
    });
    ASSERT_EQ(UIAlertView::shown().size(), 1u);
    EXPECT_EQ(UIAlertView::shown()[0].message, "Please wait...");
    EXPECT_TRUE(UIAlertView::shown()[0].buttons.empty());
    platform::showWaitAlert(false);
    EXPECT_TRUE(UIAlertView::shown().empty());
    // Shows are not counted: the single hide above undid both of them, and this surplus one must
    // leave the state at not shown.
    platform::showWaitAlert(false);
    EXPECT_FALSE(view.isWaitAlertShown());
}

TEST_F(HooksTest, OnlyWebAddressesAreOpened) {
    UIApplication::setURLOpener([](const std::string& url) { gCalls.push_back(url); });
    // Covers other schemes, a web scheme without a host, a space inside the address and the empty
    // string.
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "https://", "http://a b", "ftp://host/x", ""};
    for (const char* url : refused) {
        const std::string log = support::logOf([url] { platform::openURL(url); });
        EXPECT_NE(log.find("Refused to open URL"), std::string::npos) << url;
    }
    platform::openURL("https://example.com/offer?id=1");
    // The scheme is matched without regard to case, and the address reaches the opener as written,
    // capitals kept.
    platform::openURL("HTTP://example.com/");
    // The exact list also proves that none of the refused addresses reached the opener, since it
    // has been recording from the start.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"https://example.com/offer?id=1", "HTTP://example.com/"}));
}

TEST_F(HooksTest, NoMailComposerAndPushRegistrationFailsOnce) {
    EXPECT_FALSE(platform::sendMail("a@b.c", "subject", "body"));
    // Statics can be used by a lambda without captures. The count is set to zero again below
    // because statics keep their values if the test is repeated in one process.
    static int calls = 0;
    static bool success = true;
    static std::string text;
    calls = 0;
    // True says only that the request was taken; the failure arrives through the callback on a
    // later run loop turn. success starts as true, so the false checked below must come from that
    // callback.
    EXPECT_TRUE(platform::registerForRemoteNotifications([](bool ok, const char* reason) {
        ++calls;
        success = ok;
        text = reason;
    }));
    EXPECT_EQ(calls, 0);
    RunLoop::main().runDue();
    // The second turn would expose a callback that stays queued and fires again.
    RunLoop::main().runDue();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    EXPECT_FALSE(text.empty());
}

TEST_F(HooksTest, LocalNotificationsAreKeptAndCancelledByTag) {
    support::DrivenClock clock;
    const std::string file = (root / "notifications").string();
    LocalNotificationCenter center(file);
    host::setNotificationCenter(&center);
    EXPECT_TRUE(platform::scheduleLocalNotification("Build done", "Open", 60, 7, true, false, nullptr));
    // The tab in the text must not break the stored entry: a second center reading the same file
    // still finds three.
    EXPECT_TRUE(platform::scheduleLocalNotification("Second\twith tab", "Open", 30, 7, false, false, nullptr));
    EXPECT_TRUE(platform::scheduleLocalNotification("Other", "Open", 90, 8, false, false, nullptr));
    EXPECT_EQ(LocalNotificationCenter(file).scheduled().size(), 3u) << "kept in the file";

    // A tag nobody used removes nothing.
    platform::cancelLocalNotification(99);
    EXPECT_EQ(center.scheduled().size(), 3u);
    platform::cancelLocalNotification(7);
    ASSERT_EQ(center.scheduled().size(), 1u) << "both with the shared tag";
    EXPECT_EQ(center.scheduled()[0].tag, 8);

    std::vector<int32_t> delivered;
    // Delays are in seconds: the remaining notification was set for 90, so at 89 s nothing is due,
    // and one more second reaches it exactly. Delivery also removes it from the file, as the fresh
    // center shows.
    clock.advanceMs(89000.0);
    center.deliverDue([&](const LocalNotificationCenter::Notification& n) { delivered.push_back(n.tag); });
    EXPECT_TRUE(delivered.empty());
    clock.advanceMs(1000.0);
    center.deliverDue([&](const LocalNotificationCenter::Notification& n) { delivered.push_back(n.tag); });
    EXPECT_EQ(delivered, (std::vector<int32_t>{8}));
    EXPECT_TRUE(LocalNotificationCenter(file).scheduled().empty());

    center.setAllowed(false);
    EXPECT_FALSE(platform::scheduleLocalNotification("Off", "Open", 5, 1, false, false, nullptr));
    center.setAllowed(true);
    // Scheduled once notifications are allowed again, so that cancelling all has an entry to
    // remove.
    platform::scheduleLocalNotification("All", "Open", 5, 1, false, false, nullptr);
    platform::cancelAllLocalNotifications();
    EXPECT_TRUE(center.scheduled().empty());
}

TEST_F(HooksTest, StorageFiguresAndBackupExclusion) {
    const std::string log = support::logOf(
        [] { EXPECT_EQ(platform::getAvailableStorageSpace("/no/such/folder"), ~uint64_t{0}); });
    size_t lines = 0;
    // Counts the occurrences by searching on from one past each hit, since the failure has to be
    // logged exactly once.
    for (size_t at = log.find("Error obtaining system memory info"); at != std::string::npos;
         at = log.find("Error obtaining system memory info", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);

    const std::string missing = (root / "missing.dat").string();
    EXPECT_NE(support::logOf([&] { EXPECT_FALSE(platform::excludeFileFromBackup(missing.c_str())); })
                  .find("because no such file found!"),
              std::string::npos);
    const std::string present = (root / "profile.dat").string();
    std::ofstream(present) << "x";
    bool marked = false;
    support::logOf([&] { marked = platform::excludeFileFromBackup(present.c_str()); });
    char value[16] = {};
    // getxattr returns the value's length, 5 for "false" without a terminator, or -1 on failure,
    // for instance on a file system without user attributes. Comparing with the hook's own result
    // lets the test hold in both cases. The zeroed buffer supplies the terminator that the string
    // comparison needs.
    const ssize_t length = getxattr(present.c_str(), "user.xdg.robots.backup", value, sizeof(value));
    EXPECT_EQ(marked, length == 5) << "marked exactly when the attribute is set";
    if (marked) EXPECT_STREQ(value, "false");
}

using LoadingScreenTest = support::ShellRig;

TEST_F(LoadingScreenTest, CaptionShowsTheProgressAfterASecond) {
    logCapture.start();
    launch(launchOptions());
    logCapture.take();
    support::DrivenClock clock;
    ZEVViewController& controller = *delegate->getViewController();
    // No frames: the engine's initial loading, which ends at once without data, stays pending.
    controller.stopAnimation();
    EXPECT_EQ(controller.getLoadingImage(), "Default-Landscape.png");
    // Progress reported before the first second is up does not bring the caption forward; when it
    // appears, it reads plain "Loading" without this figure.
    controller.onInitialLoadingProgress(1000);
    EXPECT_FALSE(controller.isLoadingTextShown());
    clock.advanceMs(1000.0);
    RunLoop::main().runDue();
    EXPECT_TRUE(controller.isLoadingTextShown());
    EXPECT_EQ(controller.getLoadingText(), "Loading");
    // Progress counts hundredths of a percent and is cut, not rounded: 4275 is 42.75 %, shown as
    // 42%. This call takes the platform hook instead of the controller, so it also checks that the
    // two are connected.
    platform::onInitialLoadingProgress(4275);
    EXPECT_EQ(controller.getLoadingText(), "Loading 42%");
    support::logOf([this] { terminate(); });
    asserts.take();
}

// On the driven clock loading ends at 500 ms, the image is still there at 600 ms and gone by 2100
// ms. That last step also passes the one-second mark at which the caption would have appeared, so
// the end of loading must have called it off.
TEST_F(LoadingScreenTest, LoadingThatEndsWithinHalfASecondShowsNoCaption) {
    logCapture.start();
    launch(launchOptions());
    logCapture.take();
    support::DrivenClock clock;
    ZEVViewController& controller = *delegate->getViewController();
    clock.advanceMs(500.0);
    RunLoop::main().runDue();
    controller.onInitialLoadingComplete();
    clock.advanceMs(100.0);
    RunLoop::main().runDue();
    EXPECT_EQ(controller.getLoadingImage(), "Default-Landscape.png") << "the image stays 0.2 s";
    clock.advanceMs(1500.0);
    RunLoop::main().runDue();
    EXPECT_EQ(controller.getLoadingImage(), "");
    EXPECT_FALSE(controller.isLoadingTextShown()) << "the caption was never shown";
    support::logOf([this] { terminate(); });
    asserts.take();
}

}  // namespace

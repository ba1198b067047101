// A player closes an alert in a real window: the client shows its window on an X screen of the test's own (Xvfb),
// the alert is read back from that screen, and the click reaches it as real X input (xdotool).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "ZEVEngine/ios/app/ZEVAppDelegate.h"
#include "ZEVEngine/native/common/account_new.h"
#include "tests/ZEVEngine/ios/app/shell_rig.h"
#include "tests/support/x_screen/x_screen.h"

namespace {

// The client's window fills the screen, so screen points are window points.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
// Under the sanitizers on a loaded machine a step of the windowed client can take its time.
constexpr std::chrono::seconds kStep{60};

// The alert's box (light grey over the dimmed frame) and its button face.
bool isAlertGrey(uint32_t rgb) {
    for (int32_t shift : {0, 8, 16})
        if (((rgb >> shift) & 0xff) < 0xd0) return false;
    return true;
}

class AlertWindowTest : public support::ShellRig {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.started()) << "Xvfb (scripts/install-deps.sh) did not start";
        setenv("DISPLAY", screen.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ShellRig::SetUp();
    }
    void TearDown() override {
        ShellRig::TearDown();
        // The next windowed test of the program takes the rig's offscreen driver again.
        unsetenv("SDL_VIDEODRIVER");
    }
    // One turn of the client's loop: window events, then what is due on the run loop.
    void turn() {
        for (const UIEvent& event : delegate->getWindow()->pollEvents()) delegate->handleEvent(event);
        RunLoop::main().runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool turnUntil(const std::function<bool()>& done) {
        return support::stepUntil(done, kStep, [this] { turn(); });
    }
    bool screenShowsAlertAt(float x, float y) const {
        return isAlertGrey(screen.grab().at(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    }
    static bool networkErrorShown() {
        for (const UIAlertView::Alert& alert : UIAlertView::shown())
            if (alert.title == "Network error") return true;
        return false;
    }
    size_t startRequests() const {
        size_t count = 0;
        for (const support::RecordedRequest& request : server.requests())
            count += request.path == "/" + std::string(account_new::kStartAction) ? 1 : 0;
        return count;
    }

    support::XScreen screen{kWidth, kHeight};
};

TEST_F(AlertWindowTest, AClickOnTheNetworkErrorButtonRunsTheRetryAndNoInputReachesBelow) {
    // A player who has played before: the first run on the device made the account (no start request then), so
    // this start asks the game server, which cannot be reached.
    launch(launchOptions(true));
    ASSERT_TRUE(turnUntil(&account_new::hasId));
    terminate();
    delegate.reset();
    UIAlertView::reset();
    server.clearRequests();
    server.refuseConnections();
    launch(launchOptions(true));
    ASSERT_TRUE(delegate->getWindow()->isValid());
    ASSERT_EQ(delegate->getWindow()->getWidth(), kWidth);
    ASSERT_EQ(delegate->getWindow()->getHeight(), kHeight);

    ASSERT_TRUE(turnUntil(&networkErrorShown)) << "the unreachable game server ends in the alert";
    const UIAlertView::Alert alert = UIAlertView::shown().back();
    ASSERT_EQ(alert.title, "Network error");
    ASSERT_EQ(alert.buttons.size(), 1u);
    const UIAlertView::Layout layout = UIAlertView::layoutOf(alert, static_cast<float>(kWidth), static_cast<float>(kHeight));
    const UIAlertView::Rect& box = layout.box;
    const UIAlertView::Rect& button = layout.buttons[0];
    EXPECT_TRUE(turnUntil([&] { return screenShowsAlertAt(box.x + 4, box.y + 4); })) << "the alert is on the screen";

    // The retry waits for the player. The retried start is held, so no later alert covers the closed one's place.
    ASSERT_TRUE(server.acceptConnections());
    server.setBehaviour(account_new::kStartAction, support::Behaviour::hang);
    support::stepUntil([] { return false; }, std::chrono::milliseconds(300), [this] { turn(); });
    EXPECT_EQ(startRequests(), 0u);
    events.clear();

    // The wheel and the keys reach nothing under the alert either, also once the loading screen is gone (as under
    // an alert of the running game).
    delegate->getViewController()->hideLoadingScreen();
    const std::string wheelAndKeys = "search --sync --name '^ZEV$' windowfocus --sync %1 mousemove --window %1 " +
                                     std::to_string(kWidth / 8) + " " + std::to_string(kHeight / 8) +
                                     " click --repeat 5 5 key Up key Left";
    ASSERT_TRUE(screen.xdotool(wheelAndKeys)) << wheelAndKeys;
    support::stepUntil([] { return false; }, std::chrono::milliseconds(300), [this] { turn(); });

    const std::string click = "search --sync --name '^ZEV$' mousemove --window %1 " +
                              std::to_string(static_cast<int32_t>(button.x + button.width / 2)) + " " +
                              std::to_string(static_cast<int32_t>(button.y + button.height / 2)) + " click 1";
    ASSERT_TRUE(screen.xdotool(click)) << click;
    ASSERT_TRUE(turnUntil([&alert] {
        for (const UIAlertView::Alert& shown : UIAlertView::shown())
            if (shown.id == alert.id) return false;
        return true;
    })) << "the click closes the alert";
    EXPECT_TRUE(turnUntil([this] { return startRequests() > 0; })) << "its callback retried the start";
    EXPECT_TRUE(turnUntil([&] { return !screenShowsAlertAt(box.x + 4, box.y + 4); })) << "the alert left the screen";
    EXPECT_EQ(events.count(3), 0u) << "no touch, wheel or key reached the engine under the alert";
    server.releaseHangs();
    logCapture.start();
    terminate();
    logCapture.take();
    asserts.take();
}

}  // namespace

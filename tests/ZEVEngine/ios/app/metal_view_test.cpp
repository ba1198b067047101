// The controller's choice of the engine view, and the Metal view's frames in the whole shell.
#include <gtest/gtest.h>

#include <string>

#include "ZEVEngine/ios/app/HLXViewController.h"
#include "ZEVEngine/ios/app/ZEVGLView.h"
#include "ZEVEngine/ios/app/ZEVMTKView.h"
#include "frameworks/Metal/MTLDevice.h"
#include "frameworks/UIKit/RunLoop.h"
#include "tests/support/driven_clock.h"
#include "tests/ZEVEngine/ios/app/shell_rig.h"

namespace {

// Metal permission and the simulated device are process-wide switches, so they are put back after
// the shell has gone down and later tests start from the same state.
class MetalViewTest : public support::ShellRig {
protected:
    void TearDown() override {
        ShellRig::TearDown();
        HLXViewController::setMetalAllowed(false);
        mtl::testing::setDeviceAvailable(true);
    }
};

TEST_F(MetalViewTest, TheControllerMakesTheMetalViewOnlyWhenAllowedAndPossible) {
    // The Metal view needs both permission and a device; otherwise the controller falls back to
    // the OpenGL view, and renderApi tells which one was made, 1 or 0. The fallback message
    // appears in both OpenGL cases, but the device message only when Metal was allowed and the
    // device was missing.
    struct Case {
        const char* name;
        bool allowed;
        bool device;
        int32_t renderApi;
    };
    const Case cases[] = {
        {"allowed with a device", true, true, 1},
        {"allowed without a device", true, false, 0},
        {"not allowed", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HLXViewController::setMetalAllowed(c.allowed);
        mtl::testing::setDeviceAvailable(c.device);
        logCapture.start();
        launch(launchOptions());
        const std::string log = logCapture.take();
        EXPECT_EQ(view().getInitParams().renderApi, c.renderApi);
        EXPECT_EQ(dynamic_cast<ZEVMTKView*>(&view()) != nullptr, c.renderApi == 1);
        EXPECT_EQ(dynamic_cast<ZEVGLView*>(&view()) != nullptr, c.renderApi == 0);
        EXPECT_EQ(ZEVView::get(), &view());
        EXPECT_EQ(log.find("Fail to create Metal View, using OpenGL view...") != std::string::npos, c.renderApi == 0);
        EXPECT_EQ(log.find("Fail to initialize Metal Device!") != std::string::npos, c.allowed && !c.device);
        // Each case ends its own shell, so the next launch starts with no current view.
        terminate();
        EXPECT_EQ(ZEVView::get(), nullptr);
        asserts.take();
    }
}

TEST_F(MetalViewTest, ThePlatformViewsRefreshDrawsFramesOnlyWhileAnimating) {
    HLXViewController::setMetalAllowed(true);
    launch(launchOptions());
    auto& metal = dynamic_cast<ZEVMTKView&>(view());
    support::DrivenClock clock;
    // One display refresh at a time: a frame per period, none between.
    auto refreshes = [&](int32_t periods) {
        const int64_t before = view().getFramesDrawn();
        for (int32_t i = 0; i < periods; ++i) {
            // One millisecond more than the frame interval makes exactly one refresh due, without
            // depending on rounding.
            clock.advanceMs(ZEVView::getFrameInterval() * 1000.0 + 1.0);
            RunLoop::main().runDue();
        }
        return view().getFramesDrawn() - before;
    };
    ASSERT_TRUE(metal.isAnimating());
    EXPECT_TRUE(view().getLastFrame().empty()) << "nothing presented yet";
    EXPECT_EQ(refreshes(3), 3);
    // A presented frame holds four bytes for each pixel.
    EXPECT_EQ(view().getLastFrame().size(), size_t(view().getWidth()) * size_t(view().getHeight()) * 4);

    // Resigning active stops the refresh itself, so five periods draw nothing. Becoming active
    // again resumes at one frame per period, with no catching up on missed frames.
    delegate->applicationWillResignActive();
    EXPECT_FALSE(metal.isRefreshing());
    EXPECT_EQ(refreshes(5), 0) << "no frames while not animating";

    delegate->applicationDidBecomeActive();
    EXPECT_EQ(refreshes(2), 2);
    terminate();
    asserts.take();
}

}  // namespace

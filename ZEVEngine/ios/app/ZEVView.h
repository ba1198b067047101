#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/ios/app/engine_params.h"
#include "ZEVEngine/ios/app/text_field.h"
#include "frameworks/UIKit/RunLoop.h"
#include "frameworks/UIKit/UIAlertView.h"
#include "frameworks/UIKit/UITouch.h"

class UIWindow;

// The one view through which the engine meets the device: engine start-up and shutdown, frames and the
// background run, touches and the text field, the wait alert. Subclasses add a graphics API. Main thread only.
class ZEVView {
public:
    // The view of that size in points on a screen of that scale; a second view at once stops the process.
    ZEVView(const host::HostFolders& folders, int32_t width, int32_t height, float screenScale = 1.0f);
    virtual ~ZEVView();
    ZEVView(const ZEVView&) = delete;
    ZEVView& operator=(const ZEVView&) = delete;

    // The instance, or null.
    static ZEVView* get();

    // Start-up parameters, graphics, the view's platform hooks, then the engine; false when graphics fail.
    bool initEngine();
    // Shuts the engine down and gives up the instance; nothing without an instance.
    void invalidate();

    // Frames.
    void drawFrame();
    void update();
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return mIsAnimating; }
    bool needBGRun() const;
    void stopBGRun();
    void setDrawFrameDisabled(bool disabled) { mIsDrawFrameDisabled = disabled; }
    bool isBGRunning() const { return mBGRunTimer != 0; }
    int64_t getFramesDrawn() const { return mFramesDrawn; }
    // The next update's step counts from now.
    static void resetUpdateClock();
    // The display refresh period that drives the frames while animating; 1/60 s unless set.
    static void setFrameInterval(double seconds);
    static double getFrameInterval();

    // Touches of the platform: the changed touches and every touch on the screen, in enumeration order.
    void touchesBegan(const TouchSet& changed, const TouchSet& all);
    void touchesMoved(const TouchSet& changed, const TouchSet& all);
    void touchesEnded(const TouchSet& changed, const TouchSet& all);
    void touchesCancelled(const TouchSet& changed, const TouchSet& all);
    // Touches that something of the shell's own takes (the launch image while it covers the view): they follow
    // the engine's touch sequence as every touch does, and are not posted.
    void touchesTaken(int32_t kind, const TouchSet& changed, const TouchSet& all);
    // Touches while an alert is shown: taken as above and handed to the newest alert. A finger lifted over a button
    // closes the alert with it; the button acted, so the rest of the sequence and a double tap's second tap are
    // dropped, as after a button of the game.
    void touchesOnAlert(int32_t kind, bool lifted, const TouchSet& changed, const TouchSet& all);
    // The mouse wheel's steps (positive up and right) at the pointer's point, as the engine's wheel record: the
    // point, and a delta in points the way the content scrolls (a turn up is negative, towards a list's top).
    void scrollWheel(float x, float y, float dx, float dy);
    // The arrow keys (37 ... 40) go to the game as they are.
    void keyChanged(bool down, int32_t keyCode);
    // The back key (Escape here): the top page's back.
    void backKey();

    // The text field on screen, or null.
    host::TextField* getTextField() { return mTextField.get(); }
    const host::TextField* getTextField() const { return mTextField.get(); }
    void addTextField(std::unique_ptr<host::TextField> field);
    bool removeTextField();
    // Ends the edit: the text to the listener once, the field gone.
    void textFieldDidEndEditing();
    void textFieldDoneButton();
    void textFieldCancelButton();
    bool textFieldShouldReturn();

    // The "Please wait..." alert; a second show replaces the first.
    void showWaitAlert();
    void hideWaitAlert();
    bool isWaitAlertShown() const { return mAlert != 0; }

    // The window the frames are shown in; null: offscreen only.
    void setWindow(UIWindow* window) { mWindow = window; }
    UIWindow* getWindow() const { return mWindow; }
    // The last presented frame, rows from the top, RGBA8 of the view's size; empty before the first.
    virtual std::vector<uint8_t> getLastFrame() const { return {}; }
    // The last presented frame as the window shows it, with the platform's loading screen, text field and alerts
    // drawn over it; empty before the first.
    std::vector<uint8_t> getShownFrame() const;

    const EngineInitParams& getInitParams() const { return mInitParams; }
    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    float getContentScaleFactor() const { return mContentScale; }

    // Graphics of the subclass; the base class has none.
    virtual int32_t onInitGraphics() { return 3; }
    virtual void onDestroyGraphics() {}
    virtual void startFrame() {}
    virtual void finishFrame() {}
    virtual void onStartAnimation() {}
    virtual void onStopAnimation() {}
    virtual void checkForContextLost() {}
    virtual bool createGraphicsContextForLoading() { return true; }
    virtual bool releaseGraphicsContextForLoading() { return true; }
    // A new size in points.
    virtual void layoutSubviews(int32_t width, int32_t height);

private:
    void postTouches(int32_t kind, const TouchSet& changed, const TouchSet& all);
    void dropBGTimers();

    host::HostFolders mFolders;
    int32_t mWidth;
    int32_t mHeight;
    float mContentScale;
    EngineInitParams mInitParams{};
    bool mEngineStarted = false;
    bool mIsAnimating = false;
    bool mIsDrawFrameDisabled = false;
    RunLoop::TimerId mBGUpdateTimer = 0;
    RunLoop::TimerId mBGRunTimer = 0;
    int64_t mFramesDrawn = 0;
    std::unique_ptr<host::TextField> mTextField;
    UIAlertView::AlertId mAlert = 0;
    UIWindow* mWindow = nullptr;
};

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZEVEngine/ios/app/engine_params.h"
#include "frameworks/UIKit/RunLoop.h"

class PlatformServices;
class ZEVView;

// The root view controller: makes the engine view and the platform services, starts the engine, shows the launch
// image with its caption until the initial loading is complete, and passes the application's lifecycle on to the
// engine. The game subclasses it. Main thread only.
class ZEVViewController {
public:
    ZEVViewController();
    virtual ~ZEVViewController();
    ZEVViewController(const ZEVViewController&) = delete;
    ZEVViewController& operator=(const ZEVViewController&) = delete;

    // The application's controller, or null.
    static ZEVViewController* get();

    // Makes the engine view of the screen's size in points (the Metal view when allowed and possible, else OpenGL
    // ES) and keeps it.
    ZEVView* createView(const host::HostFolders& folders, int32_t width, int32_t height);
    ZEVView* getView() { return mView.get(); }
    // Services, engine start-up (a failure stops the process), loading screen, the game's start-up.
    void initImpl();

    virtual bool canUseMetalAPI() { return true; }
    virtual void onEngineInit() {}
    virtual void onEngineShutdown() {}

    void startAnimation();
    void stopAnimation();
    void viewWillAppear();
    void viewWillDisappear();
    void setNeedStartAnimationOnWillAppear(bool need) { mNeedStartAnimationOnWillAppear = need; }
    bool needBGRun() const;

    void onActivate();
    void onDeactivate();
    void onEnterBackground();
    void onResumeForeground();
    void onReceiveMemoryWarning();
    // A push message's "push_id" (null when it has none); ignored while the frames run.
    void onReceiveRemoteNotification(const char* pushId);
    void onReceiveLocalNotification(int32_t tag);

    // Progress 0 to 10000.
    void onInitialLoadingProgress(int32_t progress);
    void onInitialLoadingComplete();
    void showLoadingText();
    void hideLoadingScreen();
    void initVideoAd();

    // The launch image's file name while the loading screen is up, else "".
    const std::string& getLoadingImage() const { return mLoadingImage; }
    bool isLoadingTextShown() const { return mLoadingTextShown; }
    const std::string& getLoadingText() const { return mLoadingText; }

    // Stops the frames, shuts the game and then the engine down, releases the view and the services.
    void invalidate();

private:
    std::unique_ptr<ZEVView> mView;
    std::unique_ptr<PlatformServices> mServices;
    bool mNeedStartAnimationOnWillAppear = false;
    std::string mLoadingImage;
    bool mLoadingTextShown = false;
    std::string mLoadingText;
    RunLoop::TimerId mShowLoadingTextCall = 0;
    RunLoop::TimerId mHideLoadingScreenCall = 0;
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
};

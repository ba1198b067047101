#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ZEVEngine/ios/app/engine_params.h"
#include "frameworks/UIKit/LocalNotificationCenter.h"
#include "frameworks/UIKit/UIWindow.h"

class ZEVViewController;

// What the application is launched with.
struct LaunchOptions {
    host::HostFolders folders;
    int32_t screenWidth = 1024;   // points
    int32_t screenHeight = 768;
    bool windowed = false;        // a visible window; else the frames stay offscreen
    // The local notification (its tag) or the remote one (its "push_id") that launched the application.
    std::optional<int32_t> localNotificationTag;
    std::optional<std::string> remotePushId;
};

// The application's delegate: builds the window, the view controller and its view at launch, and turns the
// platform's lifecycle into calls on the controller. The game subclasses it. Main thread only.
class ZEVAppDelegate {
public:
    ZEVAppDelegate();
    virtual ~ZEVAppDelegate();
    ZEVAppDelegate(const ZEVAppDelegate&) = delete;
    ZEVAppDelegate& operator=(const ZEVAppDelegate&) = delete;

    static ZEVAppDelegate* get();

    // The game's controller; the base class stops the process.
    virtual std::unique_ptr<ZEVViewController> createViewController();

    bool didFinishLaunching(const LaunchOptions& options);
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationDidReceiveMemoryWarning();
    void applicationWillTerminate();
    void didReceiveRemoteNotification(const char* pushId);
    void didReceiveLocalNotification(int32_t tag);

    // Ends the background task, if one runs.
    void stopBGTask();
    bool hasBGTask() const { return mHasBGTask; }

    // Hands one event of the window to the view or to the lifecycle; false for the quit.
    bool handleEvent(const UIEvent& event);
    // Delivers the local notifications that are due.
    void deliverDueNotifications();

    ZEVViewController* getViewController() { return mViewController.get(); }
    UIWindow* getWindow() { return mWindow.get(); }
    LocalNotificationCenter* getNotificationCenter() { return mNotifications.get(); }
    bool isActive() const { return mActive; }

private:
    std::unique_ptr<UIWindow> mWindow;
    std::unique_ptr<ZEVViewController> mViewController;
    std::unique_ptr<LocalNotificationCenter> mNotifications;
    bool mHasBGTask = false;
    bool mActive = false;
    bool mInBackground = false;
};

/*
 * Builds the application at launch, then sorts the window's events into lifecycle calls on the
 * controller and input calls on the view. Launch makes the window before the view that is handed
 * it, and passes on a launching notification after the controller is initialised. Two flags,
 * active and in background, let overlapping window events call the same lifecycle steps without
 * running them twice. Input passes through two filters, a shown alert and then the launch image,
 * before it reaches the view or its text field.
 */
#include "ZEVEngine/ios/app/ZEVAppDelegate.h"

#include "ZEVEngine/ios/app/ZEVView.h"
#include "ZEVEngine/ios/app/ZEVViewController.h"
#include "ZEVEngine/ios/app/frameworks_link.h"
#include "ZEVEngine/ios/app/local_notifications.h"
#include "ZEVEngine/ios/app/shell_assert.h"
#include "ZEVEngine/ios/services/FacebookManager.h"
#include "ZEVEngine/native/core/touch_event.h"
#include "frameworks/UIKit/UIAlertView.h"
#include "frameworks/UIKit/UIApplication.h"

namespace {

// Set by the constructor to the newest delegate; a delegate clears it on destruction only if it
// still points to itself.
ZEVAppDelegate* gDelegate = nullptr;

constexpr const char* kNotificationsFile = "local_notifications";

// What the player does: touches, the wheel, keys and typing; not the window's own changes.
bool isPlayerInput(UIEvent::Kind kind) {
    // The window's own changes are listed and everything else counts as input, so a newly added
    // event kind is held back by an alert unless it is named here.
    switch (kind) {
        case UIEvent::ekFocusLost:
        case UIEvent::ekFocusGained:
        case UIEvent::ekMinimized:
        case UIEvent::ekRestored:
        case UIEvent::ekResized:
        case UIEvent::ekQuit:
        case UIEvent::numEventKinds: return false;
        default: return true;
    }
}

// The engine's record kind of a touch event: a cancelled touch ends as an ended one does.
int32_t touchKind(UIEvent::Kind kind) {
    // Ended and cancelled both reach the default, so a record that began always has an end to
    // match.
    switch (kind) {
        case UIEvent::ekTouchesBegan: return TouchEvent::kBegan;
        case UIEvent::ekTouchesMoved: return TouchEvent::kMoved;
        default: return TouchEvent::kEnded;
    }
}

}  // namespace

ZEVAppDelegate::ZEVAppDelegate() { gDelegate = this; }

ZEVAppDelegate::~ZEVAppDelegate() {
    // The controller goes first, while the notification centre is still registered. The
    // registration is a raw pointer to a member that dies after this body, so it must be cleared
    // here.
    applicationWillTerminate();
    host::setNotificationCenter(nullptr);
    if (gDelegate == this) gDelegate = nullptr;
}

ZEVAppDelegate* ZEVAppDelegate::get() { return gDelegate; }

std::unique_ptr<ZEVViewController> ZEVAppDelegate::createViewController() {
    // The string literal is a non-null pointer, so its negation is false and the assertion fails
    // whenever this body runs.
    ZEV_SHELL_FATAL_ASSERT(!"createViewController must be overridden");
    return nullptr;
}

bool ZEVAppDelegate::didFinishLaunching(const LaunchOptions& options) {
    host::connectFrameworks();
    mHasBGTask = false;
    // Without a window mWindow stays null, and the view is handed that null below; the code that
    // presents frames checks for it.
    if (options.windowed) mWindow = std::make_unique<UIWindow>("ZEV", options.screenWidth, options.screenHeight);
    mNotifications = std::make_unique<LocalNotificationCenter>(options.folders.documents + "/" + kNotificationsFile);
    host::setNotificationCenter(mNotifications.get());
    mViewController = createViewController();
    mViewController->createView(options.folders, options.screenWidth, options.screenHeight)->setWindow(mWindow.get());
    mViewController->initImpl();
    mActive = true;
    if (mNotifications->isAllowed()) UIApplication::setBadgeNumber(0);
    // Both launch notifications wait until initImpl has run, so the controller receives them in
    // its initialised state, yet before the view appears.
    if (options.localNotificationTag) mViewController->onReceiveLocalNotification(*options.localNotificationTag);
    if (options.remotePushId) didReceiveRemoteNotification(options.remotePushId->c_str());
    // The view appears: frames start.
    mViewController->viewWillAppear();
    return true;
}

void ZEVAppDelegate::applicationWillResignActive() {
    // The flag makes a repeat harmless: a focus loss followed by a minimise deactivates the
    // controller once. The null check covers events that come before launch or after termination.
    if (!mViewController || !mActive) return;
    mActive = false;
    mViewController->onDeactivate();
    // Cleared so that a view appearing while the application is inactive does not restart the
    // frames; applicationDidBecomeActive sets it again.
    mViewController->setNeedStartAnimationOnWillAppear(false);
    mViewController->stopAnimation();
    // Asked once the frames have stopped; the flag stays set until stopBGTask, which the next
    // activation calls.
    if (!mHasBGTask && mViewController->needBGRun()) mHasBGTask = true;
}

void ZEVAppDelegate::applicationDidEnterBackground() {
    if (!mViewController || mInBackground) return;
    mInBackground = true;
    mViewController->onEnterBackground();
}

void ZEVAppDelegate::applicationWillEnterForeground() {
    // Does nothing unless applicationDidEnterBackground ran before, so a plain return of focus
    // does not count as a resume.
    if (!mViewController || !mInBackground) return;
    mInBackground = false;
    mViewController->onResumeForeground();
}

void ZEVAppDelegate::applicationDidBecomeActive() {
    if (!mViewController || mActive) return;
    mActive = true;
    UIApplication::setBadgeNumber(0);
    stopBGTask();
    mViewController->onActivate();
    mViewController->setNeedStartAnimationOnWillAppear(true);
    mViewController->startAnimation();
    if (FacebookManager* social = FacebookManager::get()) social->onActivate();
}

void ZEVAppDelegate::applicationDidReceiveMemoryWarning() {
    if (mViewController) mViewController->onReceiveMemoryWarning();
}

void ZEVAppDelegate::applicationWillTerminate() {
    if (!mViewController) return;
    // The controller shuts down and is destroyed before the window, because its view holds a plain
    // pointer to that window. A second call finds no controller and returns, which lets the
    // destructor call this after an explicit termination.
    mViewController->invalidate();
    mViewController.reset();
    mWindow.reset();
}

void ZEVAppDelegate::didReceiveRemoteNotification(const char* pushId) {
    if (mViewController) mViewController->onReceiveRemoteNotification(pushId);
}

void ZEVAppDelegate::didReceiveLocalNotification(int32_t tag) {
    if (mViewController) mViewController->onReceiveLocalNotification(tag);
}

void ZEVAppDelegate::stopBGTask() { mHasBGTask = false; }

void ZEVAppDelegate::deliverDueNotifications() {
    if (!mNotifications) return;
    // A due notification takes the same path as one that launched the application: through its tag
    // to the controller.
    mNotifications->deliverDue(
        [this](const LocalNotificationCenter::Notification& notification) { didReceiveLocalNotification(notification.tag); });
}

bool ZEVAppDelegate::handleEvent(const UIEvent& event) {
    ZEVView* view = mViewController ? mViewController->getView() : nullptr;
    host::TextField* field = view ? view->getTextField() : nullptr;
    // A range test: it relies on the touch kinds standing together in the enum, from began to
    // cancelled.
    const bool touch = event.kind >= UIEvent::ekTouchesBegan && event.kind <= UIEvent::ekTouchesCancelled;
    // A shown alert lies above everything and takes all input until it closes; only a touch can close it.
    if (!UIAlertView::shown().empty() && isPlayerInput(event.kind)) {
        // A cancelled touch is recorded as ended, but the separate flag is true for a real end
        // alone, so the alert can tell the two apart.
        if (touch && view)
            view->touchesOnAlert(touchKind(event.kind), event.kind == UIEvent::ekTouchesEnded, event.changed, event.all);
        // Returns before the text input update at the end, so that state stays as it was while the
        // alert is up.
        return true;
    }
    // The launch image takes the touches while it covers the view.
    const bool covered = mViewController && !mViewController->getLoadingImage().empty();
    // Another range test on the enum's order, from the wheel to key-up. Lifecycle events fall
    // outside it and still get through while the image covers the view.
    const bool input = touch || (event.kind >= UIEvent::ekWheel && event.kind <= UIEvent::ekKeyUp);
    if (covered && input) {
        if (touch && view) view->touchesTaken(touchKind(event.kind), event.changed, event.all);
        return true;
    }
    switch (event.kind) {
        case UIEvent::ekQuit: return false;
        case UIEvent::ekFocusLost: applicationWillResignActive(); break;
        // Minimising may come without a focus loss, so it deactivates first; if the focus was
        // already lost, that call returns at once.
        case UIEvent::ekMinimized:
            applicationWillResignActive();
            applicationDidEnterBackground();
            break;
        // Restoring only leaves the background. The frames start again when focus is gained.
        case UIEvent::ekRestored: applicationWillEnterForeground(); break;
        case UIEvent::ekFocusGained:
            // Repeats the foreground step in case no restore event came; it must precede
            // activation, and does nothing if already done.
            applicationWillEnterForeground();
            applicationDidBecomeActive();
            break;
        case UIEvent::ekResized:
            if (view) view->layoutSubviews(event.width, event.height);
            break;
        case UIEvent::ekTouchesBegan:
            if (view) view->touchesBegan(event.changed, event.all);
            break;
        case UIEvent::ekTouchesMoved:
            if (view) view->touchesMoved(event.changed, event.all);
            break;
        case UIEvent::ekTouchesEnded:
            if (view) view->touchesEnded(event.changed, event.all);
            break;
        case UIEvent::ekTouchesCancelled:
            if (view) view->touchesCancelled(event.changed, event.all);
            break;
        case UIEvent::ekWheel:
            if (view) view->scrollWheel(event.pointX, event.pointY, event.wheelX, event.wheelY);
            break;
        case UIEvent::ekKeyDown:
        case UIEvent::ekKeyUp:
            if (view) view->keyChanged(event.kind == UIEvent::ekKeyDown, event.keyCode);
            break;
        case UIEvent::ekText:
            if (field) field->insertText(event.text);
            break;
        case UIEvent::ekBackspace:
            if (field) field->deleteBackward();
            break;
        case UIEvent::ekReturn:
            // A non-null field implies a non-null view, since the field is read from the view
            // above.
            if (field) view->textFieldShouldReturn();
            break;
        case UIEvent::ekEscape:
            // Escape closes an open text field first; it acts as the back key only when there is
            // none.
            if (field)
                view->textFieldCancelButton();
            else if (view)
                view->backKey();
            break;
        default: break;
    }
    // The field is asked for again instead of using the pointer read above, because the event just
    // handled may have opened or closed it.
    if (mWindow && view) mWindow->setTextInput(view->getTextField() != nullptr);
    return true;
}

/*
 * Connects the engine's platform callbacks to host functions. installViewHooks walks a table whose
 * entries each register one function, and the engine then calls those functions. Hooks that need
 * the view or its controller fetch it at every call, and do nothing or answer false or null when
 * there is none. The listener of the text field and its return flag are shared state: addTextField
 * sets them, setTextFieldReturnPressed updates the flag, and takeTextFieldListener hands both over
 * once. Both alert hooks end in showAlertWithButtons.
 */
#include "ZEVEngine/ios/app/platform_hooks.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ZEVEngine/ios/app/ZEVView.h"
#include "ZEVEngine/ios/app/ZEVViewController.h"
#include "ZEVEngine/ios/app/device_info.h"
#include "ZEVEngine/ios/app/local_notifications.h"
#include "ZEVEngine/ios/app/preferred_language.h"
#include "ZEVEngine/ios/app/text/platform_text.h"
#include "ZEVEngine/ios/app/transfers/url_transfers.h"
#include "ZEVEngine/ios/app/uuid.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "frameworks/UIKit/RunLoop.h"
#include "frameworks/UIKit/UIAlertView.h"
#include "frameworks/UIKit/UIApplication.h"

namespace host {

namespace {

// A plain pointer that is not deleted here; the listener has to stay alive until it is taken or
// replaced.
platform::TextFieldListener* gTextFieldListener = nullptr;
bool gTextFieldReturnPressed = false;
// Carries the callback from the registration to the later turn of the main loop that answers it.
platform::DeviceTokenCallback gPushCallback = nullptr;
bool gTablet = false;

// Turns a null C string into "", because building a std::string from null is undefined.
const char* text(const char* value) { return value ? value : ""; }

void onInitialLoadingComplete() {
    if (ZEVViewController* controller = ZEVViewController::get()) controller->onInitialLoadingComplete();
}

void onInitialLoadingProgress(int32_t progress) {
    if (ZEVViewController* controller = ZEVViewController::get()) controller->onInitialLoadingProgress(progress);
}

// The null second title is what leaves this alert with a single button.
void showAlert(const char* title, const char* message, platform::AlertCallback onClosed) {
    showAlertWithButtons(title, message, "OK", onClosed, nullptr, nullptr);
}

// The engine's flag says enabled and the system's says disabled, hence the negation.
void setIdleTimerEnabled(bool enabled) { UIApplication::setIdleTimerDisabled(!enabled); }

void openURL(const char* url) { UIApplication::openURL(text(url)); }

bool addTextField(int32_t x, int32_t y, int32_t width, int32_t height, const char* startText, int32_t fontSize,
                  int32_t maxLength, const char* placeholder, const char* fontName, int32_t color,
                  platform::TextFieldListener* listener, uint64_t options) {
    ZEVView* view = ZEVView::get();
    if (!view) return false;
    // The engine passes positions in its input units and the view wants its own, so everything
    // measured is divided by the scale. With a scale of 2, x = 200 becomes 100. A zero or negative
    // scale counts as 1, which also avoids a division by zero.
    const float scale = view->getInitParams().inputScale > 0.0f ? view->getInitParams().inputScale : 1.0f;
    const platform::TextFieldOptions unpacked = platform::TextFieldOptions::unpack(options);
    TextField::Rect frame{x / scale, y / scale, width / scale, height / scale};
    // The font size is scaled like the frame, while maxLength is a count and is not. The cast
    // keeps the colour's bits when the signed value is negative.
    auto field = std::make_unique<TextField>(frame, text(fontName), fontSize / scale, maxLength, text(startText),
                                             text(placeholder), static_cast<uint32_t>(color), unpacked);
    // The listener is set and the flag cleared before the view gets the field, so a return press
    // left from an earlier field is not reported for this one.
    gTextFieldListener = listener;
    gTextFieldReturnPressed = false;
    view->addTextField(std::move(field));
    // The field was moved into the view and the local pointer is now null, so the field on screen
    // is asked for again.
    if (TextField* shown = view->getTextField()) shown->selectAll();
    return true;
}

// The view's pointer stands for success: null means that there was no view or that it reported no
// removal.
void* removeTextField() {
    ZEVView* view = ZEVView::get();
    return view && view->removeTextField() ? view : nullptr;
}

bool sendMail(const char*, const char*, const char*) {
    // No mail composer on this system.
    return false;
}

void showWaitAlert(bool show) {
    if (ZEVView* view = ZEVView::get()) show ? view->showWaitAlert() : view->hideWaitAlert();
}

void* createGraphicsContextForLoading() {
    ZEVView* view = ZEVView::get();
    return view && view->createGraphicsContextForLoading() ? view : nullptr;
}

void releaseGraphicsContextForLoading() {
    if (ZEVView* view = ZEVView::get()) view->releaseGraphicsContextForLoading();
}

// No push service here: the registration is answered once, as a failure, on the next turn of the main loop.
bool registerForRemoteNotifications(platform::DeviceTokenCallback onRegistered) {
    // One callback is remembered at a time. If A and then B register before the loop turns, the
    // first queued task answers B, the second finds null, and A is never called.
    gPushCallback = onRegistered;
    RunLoop::main().performOnMain(
        [] {
            // The variable is cleared before the call, so a callback that registers again keeps
            // its new entry instead of having it wiped afterwards.
            const platform::DeviceTokenCallback callback = gPushCallback;
            gPushCallback = nullptr;
            if (callback) callback(false, "No push notification service on this platform.");
        },
        false);
    return true;
}

bool isTablet() { return gTablet; }

void initVideoAds() {
    if (ZEVViewController* controller = ZEVViewController::get()) controller->initVideoAd();
}

void createUUID(platform::UUIDText& uuid) { uuid = makeUUID().c_str(); }

}  // namespace

void showAlertWithButtons(const char* title, const char* message, const char* firstButton,
                          platform::AlertCallback onFirst, const char* secondButton, platform::AlertCallback onSecond) {
    UIAlertView::Alert alert;
    alert.title = text(title);
    alert.message = text(message);
    alert.buttons.push_back(text(firstButton));
    // Null, not emptiness, decides here: an empty second title still adds a button.
    if (secondButton) alert.buttons.push_back(secondButton);
    // Buttons 0 and 1 call their callbacks; any other index calls nothing.
    const platform::AlertCallback second = secondButton ? onSecond : nullptr;
    // The callbacks are captured by value because the alert is closed after this function's
    // arguments are gone. The second one was made null above when it has no button, even if the
    // caller passed one.
    alert.onDismiss = [onFirst, second](int32_t index) {
        const platform::AlertCallback callback = index == 0 ? onFirst : index == 1 ? second : nullptr;
        if (callback) callback();
    };
    UIAlertView::show(std::move(alert));
}

// The position in the table, not the slot number, sets the order: slot 12 is installed before slot
// 11. The size is repeated in the header and must match the number of entries, since a missing one
// would leave a null install pointer that installViewHooks calls.
const ViewHook kViewHooks[29] = {
    {0, [] { platform::setRenderTextCallback(&renderText); }},
    {1, [] { platform::setOnInitialLoadingCompleteCallback(&onInitialLoadingComplete); }},
    {2, [] { platform::setOnInitialLoadingProgressCallback(&onInitialLoadingProgress); }},
    {3, [] { platform::setShowAlertCallback(&showAlert); }},
    {4, [] { platform::setShowAlertWithButtonsCallback(&showAlertWithButtons); }},
    {5, [] { platform::setSetIdleTimerEnabledCallback(&setIdleTimerEnabled); }},
    {6, [] { platform::setOpenURLCallback(&openURL); }},
    {7, [] { platform::setAddTextFieldCallback(&addTextField); }},
    {8, [] { platform::setRemoveTextFieldCallback(&removeTextField); }},
    {9, [] { platform::setLoadURLAsyncCallback(&loadURLAsync); }},
    {10, [] { platform::setRequestURLDataSizeCallback(&requestURLDataSize); }},
    {12, [] { platform::setSendMailCallback(&sendMail); }},
    {11, [] { platform::setSendDataAsyncCallback(&sendDataAsync); }},
    {13, [] { platform::setGetNetworkReachabilityCallback(&getNetworkReachability); }},
    {23, [] { platform::setGetDeviceInfoCallback(&getDeviceInfo); }},
    {32, [] { platform::setShowWaitAlertCallback(&showWaitAlert); }},
    {34, [] { platform::setGetPreferredLanguageCallback(&getPreferredLanguage); }},
    {35, [] { platform::setCreateGraphicsContextForLoadingCallback(&createGraphicsContextForLoading); }},
    {36, [] { platform::setReleaseGraphicsContextForLoadingCallback(&releaseGraphicsContextForLoading); }},
    {37, [] { platform::setRegisterForRemoteNotificationsCallback(&registerForRemoteNotifications); }},
    {39, [] { platform::setScheduleLocalNotificationCallback(&scheduleLocalNotification); }},
    {40, [] { platform::setCancelLocalNotificationCallback(&cancelLocalNotification); }},
    {41, [] { platform::setCancelAllLocalNotificationsCallback(&cancelAllLocalNotifications); }},
    {59, [] { platform::setGetPhysicalMemoryCallback(&getPhysicalMemory); }},
    {63, [] { platform::setGetAvailableStorageSpaceCallback(&getAvailableStorageSpace); }},
    {64, [] { platform::setIsTabletCallback(&isTablet); }},
    {67, [] { platform::setExcludeFileFromBackupCallback(&excludeFileFromBackup); }},
    {74, [] { platform::setInitVideoAdsCallback(&initVideoAds); }},
    {75, [] { platform::setCreateUUIDCallback(&createUUID); }},
};

void installViewHooks() {
    for (const ViewHook& hook : kViewHooks) hook.install();
}

uint64_t getPhysicalMemory() {
    // sysconf answers -1 for a value it cannot give, so both results are checked before they are
    // made unsigned.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // The product is formed in 64 bits before the division: 2097152 pages of 4096 bytes give
    // 8388608 kilobytes.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 1024;
}

uint64_t getAvailableStorageSpace(const char* path) {
    struct statvfs info {};
    if (!path || statvfs(path, &info) != 0) {
        // errno is read before the logging call, which could change it. With a null path statvfs
        // never ran and errno would be stale, so EINVAL stands in.
        const long code = path ? errno : EINVAL;
        ZEV_LOG_ERROR("Error obtaining system memory info: domain = %s, error code = %ld\n", "POSIX", code);
        return static_cast<uint64_t>(-1);
    }
    // f_bavail counts the blocks open to unprivileged users in units of f_frsize, so 1000000
    // blocks of 4096 bytes give 4096000000.
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

bool excludeFileFromBackup(const char* path) {
    std::error_code error;
    // The overload with an error code reports a failure as false instead of throwing. Directories
    // are refused too.
    if (!path || !std::filesystem::is_regular_file(path, error)) {
        ZEV_LOG_ERROR("Fail to setup skip backup attribute to file at path '%s', because no such file found!\n",
                      text(path));
        return false;
    }
    // The freedesktop attribute that backup tools read.
    static constexpr char kValue[] = "false";
    // The size leaves out the terminating zero, so the stored value is the five bytes of "false".
    // Flags of 0 create the attribute or replace an existing one, so marking a file twice works.
    if (setxattr(path, "user.xdg.robots.backup", kValue, sizeof(kValue) - 1, 0) != 0) {
        ZEV_LOG_ERROR("Error excluding %s from backup %s\n", path, std::strerror(errno));
        return false;
    }
    return true;
}

// Reads the interface list only and sends nothing, so 1 does not prove that a server can be
// reached. A failed listing answers 0.
int32_t getNetworkReachability() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int32_t status = 0;
    for (const ifaddrs* entry = list; entry && status == 0; entry = entry->ifa_next) {
        const bool up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        const bool loopback = entry->ifa_flags & IFF_LOOPBACK;
        // An entry may come without an address, so the pointer is tested before its family is
        // read.
        const bool hasAddress =
            entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        if (up && !loopback && hasAddress) status = 1;
    }
    // The entries belong to one list that is freed as a whole, after the loop has stopped using
    // it.
    freeifaddrs(list);
    return status;
}

void setTablet(bool tablet) { gTablet = tablet; }

void setTextFieldReturnPressed(bool pressed) { gTextFieldReturnPressed = pressed; }

// Copies both values before clearing them, so a second call gets null and false and the listener
// is handed out once per field.
platform::TextFieldListener* takeTextFieldListener(bool& returnPressed) {
    platform::TextFieldListener* listener = gTextFieldListener;
    returnPressed = gTextFieldReturnPressed;
    gTextFieldListener = nullptr;
    gTextFieldReturnPressed = false;
    return listener;
}

}  // namespace host

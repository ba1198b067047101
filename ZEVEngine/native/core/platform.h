#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"

// The platform hook table: the engine reaches the platform only through these 76 slots, which the platform shell
// fills through one setter per slot. Each call function answers a fixed default while its slot is empty:
// action hooks answer whether they ran, value hooks their default, event hooks (called by the shell) do nothing.

// The request of a text render, by the engine's FreeType renderer or the platform's renderText hook.
struct TextRenderParams {
    const void* text = nullptr;     // zero-terminated UTF-8 bytes, or 32-bit code points with `wide`
    int32_t wide = 0;
    int32_t maxWidth = 0;           // pixels; 0 means 2,048
    const char* fontName = nullptr;
    int32_t fontSize = 0;           // pixels
    uint32_t color = 0;             // 0xRRGGBB; the top byte is ignored
    int32_t underline = 0;          // bar thickness; drawn only by the platform renderer
    int32_t maxHeight = 0;          // pixels; 0 or less means 2,048 (the platform: the truncation or shrink limit)
    uint8_t alignment = 0;          // non-zero centres (the platform: 0 left, 1 centred, 2 right)
    uint8_t unused = 1;             // read by no renderer
    uint8_t truncate = 0;           // a line that does not fit is cut instead of wrapping
    uint8_t powerOfTwo = 0;         // the bitmap's sides are rounded up to powers of two
};

// The answer of a text render: rows from the top, bitmapWidth * 4 bytes each.
struct TextRenderResult {
    uint32_t textWidth = 0;
    uint32_t textHeight = 0;
    uint32_t bitmapWidth = 0;
    uint32_t bitmapHeight = 0;
    uint32_t format = 0;            // always 0, RGBA 8-8-8-8
    void* pixels = nullptr;         // the caller's buffer, or a zev_malloc block the caller frees
    uint32_t bufferSize = 0;        // bytes
};

namespace platform {

enum DeviceInfoKind : int32_t {
    diModel = 0,
    diSystemName = 1,
    diSystemVersion = 2,
    diTimeZone = 3,
    diTimeZoneOffset = 4,
    diLocale = 5,
    diBundleId = 6,
    diVendor = 7,
    diCountryCode = 8,
    diMacUdid = 9,
    diAdvertisingId = 10,
};

constexpr int32_t numHookSlots = 76;
constexpr int32_t numPublishers = 16;
// Answered by getPreferredLanguage when the language is none of the 13 or no hook is installed.
constexpr int32_t languageNotSupported = 13;

using DeviceText = SimpleString<256>;
using PublisherName = SimpleString<32>;
using UUIDText = SimpleString<64>;

// The platform's native text field reports to its listener on the main thread.
class TextFieldListener {
public:
    virtual void onEditFinished(const char* text, bool returnPressed) = 0;
    virtual void onTextChanged(const char* text) = 0;

protected:
    ~TextFieldListener() = default;
};

// The last argument of addTextField: the keyboard type (0 default, 1 number pad, 2 e-mail, 3 password, 4 URL) in
// bits 0-31, then one byte each: the alignment (0 left, 1 centred) in bits 32-39, constrained by the field's width
// in bits 40-47, capitalise every character in bits 48-55 and attach to the keyboard in bits 56-63.
struct TextFieldOptions {
    uint32_t keyboardType = 0;
    uint8_t alignment = 0;
    bool constrainedByRect = false;
    bool capitalise = false;
    bool attachToKeyboard = false;

    uint64_t pack() const {
        return uint64_t{keyboardType} | uint64_t{alignment} << 32 | uint64_t{constrainedByRect} << 40 |
               uint64_t{capitalise} << 48 | uint64_t{attachToKeyboard} << 56;
    }
    static TextFieldOptions unpack(uint64_t bits) {
        const auto byte = [bits](int index) { return static_cast<uint8_t>((bits >> (8 * index)) & 0xff); };
        return {static_cast<uint32_t>(bits & 0xffffffff), byte(4), byte(5) != 0, byte(6) != 0, byte(7) != 0};
    }
};

// Records of the purchase service; the hooks only pass them through.
struct PurchaseProduct;
struct ProductInfo;
struct PurchaseResult;
class VideoAdListener;

// One achievement of a Game Center load, valid only during the callback.
struct AchievementInfo {
    char identifier[64];    // ASCII
    double progress;        // percent complete
    bool completed;
    bool hidden;
    char title[64];         // UTF-8
    char description[256];  // UTF-8
};

// Callbacks handed to hooks.
using AlertCallback = void (*)();
using URLCompleteCallback = bool (*)(const char* url, void* bytes, int32_t length);
using URLProgressCallback = bool (*)(const char* url, int32_t percent, int32_t total);
using URLStreamCallback = bool (*)(const char* url, const void* bytes, int32_t length);
using URLSizeCallback = void (*)(const char* url, int32_t size);
using URLSendCallback = void (*)(const char* url, bool success);
using ProductInfoCallback = void (*)(const ProductInfo* products, int32_t count);
using PurchaseResultCallback = void (*)(const PurchaseResult* results, int32_t count);
using VideoAdCallback = void (*)(int32_t result, int32_t detail);
using SocialResultCallback = void (*)(bool success, const void* data, uint32_t length);
using SocialLogoutCallback = void (*)(bool success);
using DeviceTokenCallback = void (*)(bool success, const char* tokenOrError);
using GameCenterStatusCallback = void (*)(bool loggedIn, bool cancelled);
using GameCenterResultCallback = void (*)(bool success);
using GameCenterFriendsCallback = void (*)(const char* const* playerIds, int32_t count);
using GameCenterAchievementsCallback = void (*)(bool success, const AchievementInfo* achievements, int32_t count);
using GameCenterSaveCallback = void (*)(bool failed, const char* name);
using GameCenterLoadCallback = void (*)(const void* data, uint32_t size, const char* name);

// Hook types, one per slot (slots 24 and 69 are not used).
using RenderTextCallback = bool (*)(const TextRenderParams* params, void* memory, uint32_t memorySize,
                                    TextRenderResult* result);
using OnInitialLoadingCompleteCallback = void (*)();
using OnInitialLoadingProgressCallback = void (*)(int32_t progress);
using ShowAlertCallback = void (*)(const char* title, const char* message, AlertCallback onClosed);
using ShowAlertWithButtonsCallback = void (*)(const char* title, const char* message, const char* firstButton,
                                              AlertCallback onFirst, const char* secondButton,
                                              AlertCallback onSecond);
using SetIdleTimerEnabledCallback = void (*)(bool enabled);
using OpenURLCallback = void (*)(const char* url);
using AddTextFieldCallback = bool (*)(int32_t x, int32_t y, int32_t width, int32_t height, const char* text,
                                      int32_t fontSize, int32_t maxLength, const char* placeholder,
                                      const char* fontName, int32_t color, TextFieldListener* listener,
                                      uint64_t options);
using RemoveTextFieldCallback = void* (*)();
using LoadURLAsyncCallback = void* (*)(const char* url, URLCompleteCallback onComplete,
                                       URLProgressCallback onProgress, URLStreamCallback onStream,
                                       const char* headers);
using RequestURLDataSizeCallback = void* (*)(const char* url, URLSizeCallback onComplete);
using SendDataAsyncCallback = void* (*)(const char* url, const void* data, uint32_t length,
                                        URLSendCallback onComplete);
using SendMailCallback = bool (*)(const char* recipient, const char* subject, const char* body);
using GetNetworkReachabilityCallback = int32_t (*)();
using RequestProductInfoCallback = bool (*)(const char* const* productIds, int32_t numProducts,
                                            const char* const* subscriptionIds, int32_t numSubscriptions,
                                            ProductInfoCallback onAnswer);
using StartPurchaseCallback = bool (*)(const PurchaseProduct* product, const char* itemName, bool consumable,
                                       PurchaseResultCallback onResult);
using ConsumePurchaseCallback = bool (*)(const PurchaseProduct* product, const char* itemName,
                                         PurchaseResultCallback onResult);
using RestorePurchasesCallback = bool (*)(PurchaseResultCallback onResult);
using UpdateSubscriptionCallback = bool (*)(const PurchaseProduct* product, const char* itemName,
                                            const char* replacedProductId, PurchaseResultCallback onResult);
using CollectForgottenPurchasesCallback = bool (*)(PurchaseResultCallback onResult);
using IsSubscriptionSupportedCallback = bool (*)();
using IsSubscriptionUpdateSupportedCallback = bool (*)();
using ExitApplicationCallback = void (*)();
using GetDeviceInfoCallback = bool (*)(DeviceInfoKind kind, char* buffer, uint32_t size);
using PrepareVideoAdCallback = bool (*)(const int32_t* serviceIds, int32_t count, VideoAdCallback onPrepared);
using ShowVideoAdCallback = bool (*)(int32_t placement, const int32_t* serviceIds, int32_t count,
                                     VideoAdCallback onShown);
using SetVideoAdListenerCallback = void (*)(VideoAdListener* listener);
using FacebookLoginCallback = bool (*)(SocialResultCallback onResult);
using FacebookLogoutCallback = bool (*)(SocialLogoutCallback onResult);
using FacebookShareCallback = bool (*)(const char* link, const char* message, SocialResultCallback onResult);
using FacebookLogPurchaseCallback = void (*)(const char* productId, double price, const char* currency);
using ShowWaitAlertCallback = void (*)(bool show);
using OnAssertionFaultCallback = void (*)(const char* file, int line, const char* expression, const char* stack);
using GetPreferredLanguageCallback = int32_t (*)();
using CreateGraphicsContextForLoadingCallback = void* (*)();
using ReleaseGraphicsContextForLoadingCallback = void (*)();
using RegisterForRemoteNotificationsCallback = bool (*)(DeviceTokenCallback onRegistered);
using OnReceiveRemoteNotificationCallback = void (*)(const char* payload);
using ScheduleLocalNotificationCallback = bool (*)(const char* text, const char* action, int32_t delaySeconds,
                                                   int32_t tag, bool sound, bool flag, const char* extra);
using CancelLocalNotificationCallback = void (*)(int32_t tag);
using CancelAllLocalNotificationsCallback = void (*)();
using OnReceiveLocalNotificationCallback = void (*)(int32_t tag);
using GameCenterSetStatusCallbackCallback = void (*)(GameCenterStatusCallback onStatus);
using GameCenterIsSupportedCallback = bool (*)();
using GameCenterLoginCallback = bool (*)();
using GameCenterLogoutCallback = bool (*)();
using GameCenterIsLoggedInCallback = bool (*)();
using GameCenterGetPlayerNameCallback = bool (*)(DeviceText& name);
using GameCenterGetPlayerIdCallback = bool (*)(DeviceText& id);
using GameCenterGetFriendsCallback = bool (*)(GameCenterFriendsCallback onFriends);
using GameCenterInviteFriendsCallback = bool (*)(const char* const* playerIds, int32_t count,
                                                 GameCenterResultCallback onDone);
using GameCenterLoadAchievementsCallback = bool (*)(GameCenterAchievementsCallback onLoaded);
using GameCenterUpdateAchievementProgressCallback = bool (*)(const char* achievementId, double percent,
                                                             GameCenterResultCallback onDone);
using GameCenterShowAchievementsUICallback = bool (*)();
using GameCenterSubmitScoreCallback = bool (*)(int64_t score, const char* leaderboardId);
using GameCenterShowLeaderboardsUICallback = bool (*)();
using GameCenterSaveGameCallback = bool (*)(const void* data, uint32_t size, const char* name,
                                            GameCenterSaveCallback onSaved);
using GameCenterLoadGameCallback = bool (*)(const char* name, GameCenterLoadCallback onLoaded);
using GetPhysicalMemoryCallback = uint64_t (*)();
using GetCpuFrequencyCallback = bool (*)(int32_t* frequency);
using TrackAnalyticsEventCallback = bool (*)(const char* category, const char* action, const char* label,
                                             const char* value);
using SetGlobalValueCallback = bool (*)(const char* key, const char* value);
using GetAvailableStorageSpaceCallback = uint64_t (*)(const char* path);
using IsTabletCallback = bool (*)();
using IsFullScreenCallback = bool (*)();
using SetFullScreenCallback = void (*)(bool fullScreen);
using ExcludeFileFromBackupCallback = bool (*)(const char* path);
using GetPublisherCallback = bool (*)(int32_t* publisher);
using GetPublisherParamCallback = bool (*)(const char* name, char* buffer, uint32_t size);
using GetPublisherParamRawCallback = bool (*)(const char* name, char* buffer, uint32_t size);
using GetInstallTrackerIdCallback = bool (*)(DeviceText& id);
// Each present record becomes a zev_malloc block that the caller frees; a missing one gives null and size 0.
using GetAttributionDataCallback = void (*)(void** conversionData, uint32_t* conversionSize, void** openData,
                                            uint32_t* openSize);
using InitVideoAdsCallback = void (*)();
using CreateUUIDCallback = void (*)(UUIDText& uuid);

// Hook name and slot number; each gets a setter set<Name>Callback (null clears the slot).
#define ZEV_PLATFORM_HOOKS(X)                                                                                   \
    X(RenderText, 0) X(OnInitialLoadingComplete, 1) X(OnInitialLoadingProgress, 2) X(ShowAlert, 3)            \
    X(ShowAlertWithButtons, 4) X(SetIdleTimerEnabled, 5) X(OpenURL, 6) X(AddTextField, 7)                     \
    X(RemoveTextField, 8) X(LoadURLAsync, 9) X(RequestURLDataSize, 10) X(SendDataAsync, 11) X(SendMail, 12)  \
    X(GetNetworkReachability, 13) X(RequestProductInfo, 14) X(StartPurchase, 15) X(ConsumePurchase, 16)      \
    X(RestorePurchases, 17) X(UpdateSubscription, 18) X(CollectForgottenPurchases, 19)                       \
    X(IsSubscriptionSupported, 20) X(IsSubscriptionUpdateSupported, 21) X(ExitApplication, 22)               \
    X(GetDeviceInfo, 23) X(PrepareVideoAd, 25) X(ShowVideoAd, 26) X(SetVideoAdListener, 27)                  \
    X(FacebookLogin, 28) X(FacebookLogout, 29) X(FacebookShare, 30) X(FacebookLogPurchase, 31)               \
    X(ShowWaitAlert, 32) X(OnAssertionFault, 33) X(GetPreferredLanguage, 34)                                 \
    X(CreateGraphicsContextForLoading, 35) X(ReleaseGraphicsContextForLoading, 36)                           \
    X(RegisterForRemoteNotifications, 37) X(OnReceiveRemoteNotification, 38)                                 \
    X(ScheduleLocalNotification, 39) X(CancelLocalNotification, 40) X(CancelAllLocalNotifications, 41)       \
    X(OnReceiveLocalNotification, 42) X(GameCenterSetStatusCallback, 43) X(GameCenterIsSupported, 44)        \
    X(GameCenterLogin, 45) X(GameCenterLogout, 46) X(GameCenterIsLoggedIn, 47)                               \
    X(GameCenterGetPlayerName, 48) X(GameCenterGetPlayerId, 49) X(GameCenterGetFriends, 50)                  \
    X(GameCenterInviteFriends, 51) X(GameCenterLoadAchievements, 52)                                         \
    X(GameCenterUpdateAchievementProgress, 53) X(GameCenterShowAchievementsUI, 54)                           \
    X(GameCenterSubmitScore, 55) X(GameCenterShowLeaderboardsUI, 56) X(GameCenterSaveGame, 57)               \
    X(GameCenterLoadGame, 58) X(GetPhysicalMemory, 59) X(GetCpuFrequency, 60) X(TrackAnalyticsEvent, 61)     \
    X(SetGlobalValue, 62) X(GetAvailableStorageSpace, 63) X(IsTablet, 64) X(IsFullScreen, 65)                \
    X(SetFullScreen, 66) X(ExcludeFileFromBackup, 67) X(GetPublisher, 68) X(GetPublisherParam, 70)           \
    X(GetPublisherParamRaw, 71) X(GetInstallTrackerId, 72) X(GetAttributionData, 73) X(InitVideoAds, 74)     \
    X(CreateUUID, 75)

#define ZEV_DECLARE_HOOK_SETTER(Name, slot) void set##Name##Callback(Name##Callback callback);
ZEV_PLATFORM_HOOKS(ZEV_DECLARE_HOOK_SETTER)
#undef ZEV_DECLARE_HOOK_SETTER

// Clears every slot.
void resetCallbacks();

// Call functions; the comment's value is the answer while the slot is empty.
bool renderText(const TextRenderParams* params, void* memory, uint32_t memorySize, TextRenderResult* result);  // false
bool onInitialLoadingComplete();                                                                             // false
bool onInitialLoadingProgress(int32_t progress);                                                             // false
bool showAlert(const char* title, const char* message, AlertCallback onClosed);                              // false
bool setIdleTimerEnabled(bool enabled);                                                                      // false
bool openURL(const char* url);                                                                               // false
bool addTextField(int32_t x, int32_t y, int32_t width, int32_t height, const char* text, int32_t fontSize,
                  int32_t maxLength, const char* placeholder, const char* fontName, int32_t color,
                  TextFieldListener* listener, uint64_t options);  // false
void* removeTextField();                                           // null
bool sendMail(const char* recipient, const char* subject, const char* body);  // false
int32_t getNetworkReachability();                                             // 0
bool requestProductInfo(const char* const* productIds, int32_t numProducts, const char* const* subscriptionIds,
                        int32_t numSubscriptions, ProductInfoCallback onAnswer);  // false
bool startPurchase(const PurchaseProduct* product, const char* itemName, bool consumable,
                   PurchaseResultCallback onResult);  // false
bool consumePurchase(const PurchaseProduct* product, const char* itemName, PurchaseResultCallback onResult);  // false
bool updateSubscription(const PurchaseProduct* product, const char* itemName, const char* replacedProductId,
                        PurchaseResultCallback onResult);           // false
bool collectForgottenPurchases(PurchaseResultCallback onResult);  // false
bool isSubscriptionSupported();                                   // false
bool isSubscriptionUpdateSupported();                             // false
bool exitApplication();                                           // false
// Through a 256-byte scratch buffer into out (at most 255 characters).
bool getDeviceInfo(DeviceInfoKind kind, DeviceText& out);  // false
// A count of 0 or less calls onPrepared(-1, 0) at once instead of the hook, and answers true.
bool prepareVideoAd(const int32_t* serviceIds, int32_t count, VideoAdCallback onPrepared);  // false
// Calls the hook only for a count above 0.
bool showVideoAd(int32_t placement, const int32_t* serviceIds, int32_t count, VideoAdCallback onShown);  // false
bool setVideoAdListener(VideoAdListener* listener);                                                     // false
bool facebookLogin(SocialResultCallback onResult);                                                      // false
bool facebookLogout(SocialLogoutCallback onResult);                                                     // false
bool facebookShare(const char* link, const char* message, SocialResultCallback onResult);               // false
bool showWaitAlert(bool show);                                                                          // false
// A null stack text is passed as "".
bool onAssertionFault(const char* file, int line, const char* expression, const char* stack);  // false
int32_t getPreferredLanguage();                                                                  // 13
void* createGraphicsContextForLoading();                                                         // null
void releaseGraphicsContextForLoading();                                                         // nothing
bool registerForRemoteNotifications(DeviceTokenCallback onRegistered);                           // false
void onReceiveRemoteNotification(const char* payload);                                           // nothing
bool scheduleLocalNotification(const char* text, const char* action, int32_t delaySeconds, int32_t tag, bool sound,
                               bool flag, const char* extra);  // false
bool cancelLocalNotification(int32_t tag);                     // false
bool cancelAllLocalNotifications();                            // false
void onReceiveLocalNotification(int32_t tag);                  // nothing
bool gameCenterSetStatusCallback(GameCenterStatusCallback onStatus);  // false
bool gameCenterIsSupported();                                         // false
bool gameCenterLogin();                                               // false
bool gameCenterLogout();                                              // false
bool gameCenterIsLoggedIn();                                          // false
bool gameCenterGetPlayerName(DeviceText& name);                       // false
bool gameCenterGetPlayerId(DeviceText& id);                           // false
bool gameCenterShowAchievementsUI();                                  // false
bool gameCenterInviteFriends(const char* const* playerIds, int32_t count, GameCenterResultCallback onDone);  // false
bool gameCenterLoadAchievements(GameCenterAchievementsCallback onLoaded);                                  // false
bool gameCenterUpdateAchievementProgress(const char* achievementId, double percent,
                                         GameCenterResultCallback onDone);  // false
bool gameCenterSaveGame(const void* data, uint32_t size, const char* name, GameCenterSaveCallback onSaved);  // false
bool gameCenterLoadGame(const char* name, GameCenterLoadCallback onLoaded);                                // false
uint64_t getPhysicalMemory();                                         // 0 (kilobytes)
bool getCpuFrequency(int32_t* frequency);                             // false
bool trackAnalyticsEvent(const char* category, const char* action, const char* label, const char* value);  // false
bool setGlobalValue(const char* key, const char* value);                                                   // false
uint64_t getAvailableStorageSpace(const char* path);  // 0
bool isTablet();                                      // false
bool isFullScreen();                                  // true
void setFullScreen(bool fullScreen);                  // nothing
bool excludeFileFromBackup(const char* path);         // false
// Leaves the index unchanged when the slot is empty.
bool getPublisher(int32_t* publisher);  // false
// Through a 256-byte scratch buffer into out (at most 255 characters).
bool getPublisherParam(const char* name, DeviceText& out);                     // false
bool getPublisherParamRaw(const char* name, char* buffer, uint32_t size);      // false
bool getInstallTrackerId(DeviceText& id);                                      // false
bool initVideoAds();                                                           // false
bool createUUID(UUIDText& uuid);                                               // false

// The publisher's name for index 0 to 15 into out; false (out unchanged) for any other index.
bool getPublisherName(int32_t index, PublisherName& out);

}  // namespace platform

/*
 * Passes the engine's requests to functions installed at run time for the host platform. Each hook
 * has one atomic slot: its setter stores the function there with the type erased, and the wrapper
 * loads it back under its own callback type and calls it. The helpers settle what an empty slot
 * means: runAction answers false, askValue answers the fallback the wrapper gives, and askText
 * answers false and leaves the output as it was. Slots start empty, so a wrapper may be called
 * before any setter has run.
 */
#include "ZEVEngine/native/core/platform.h"

#include <atomic>

namespace platform {

namespace {

using AnyHook = void (*)();

// Hooks may be called from worker threads (assertions, the loader's graphics context), hence atomic slots.
std::atomic<AnyHook> gSlots[numHookSlots];

// Turns the hook list into one enumerator per hook, such as slotShowAlert, with the number the
// list gives it. The numbers index gSlots, so each must be unique and below numHookSlots; two
// hooks with one number would overwrite each other.
#define ZEV_HOOK_SLOT(Name, number) slot##Name = number,
enum HookSlot : int32_t { ZEV_PLATFORM_HOOKS(ZEV_HOOK_SLOT) };
#undef ZEV_HOOK_SLOT

// Casts every hook to one pointer type so that a single array can hold them all. Installing null
// empties the slot again.
template <typename Fn>
void install(int32_t slot, Fn hook) {
    gSlots[slot].store(reinterpret_cast<AnyHook>(hook));
}

// The cast back is valid only to the very type that was stored, and nothing checks it: the slot
// and Fn given here must belong to the same hook.
template <typename Fn>
Fn installed(int32_t slot) {
    return reinterpret_cast<Fn>(gSlots[slot].load());
}

// Action hooks: call when set and answer whether it was.
template <typename Fn, typename... Args>
bool runAction(int32_t slot, Args... args) {
    // The slot is read once into a local, so a reset on another thread between the test and the
    // call cannot make this call through null. The function read may still run just after it was
    // replaced.
    Fn hook = installed<Fn>(slot);
    if (!hook) return false;
    hook(args...);
    // True says that the hook was called, not that it succeeded.
    return true;
}

// Value hooks: the hook's answer when set, else the default.
template <typename Fn, typename R, typename... Args>
R askValue(int32_t slot, R fallback, Args... args) {
    // R is deduced from the fallback, so the fallback must have the type of the answer. That is
    // why wrappers pass static_cast<void*>(nullptr) and uint64_t{0}: a plain 0 would make R an int
    // and narrow a 64-bit answer.
    Fn hook = installed<Fn>(slot);
    return hook ? hook(args...) : fallback;
}

// The position in this table is the index that getPublisherName takes: 0 gives "default" and 4
// gives "custom". Moving an entry changes the name an index answers.
const char* const kPublisherNames[numPublishers] = {
    "default", "kongregate", "facebook", "armor_games", "custom", "vk",    "rambler", "fotostrana",
    "rbkgames", "forgamer",  "mailru",   "chrome",      "xsolla", "steam", "y8",      "ok",
};

// Text hooks write into a 256-byte scratch buffer; the text is taken (at most 255 characters) when they answer true.
template <typename Fn, typename... Args>
bool askText(int32_t slot, DeviceText& out, Args... args) {
    constexpr uint32_t kScratchSize = 256;
    Fn hook = installed<Fn>(slot);
    if (!hook) return false;
    // Zeroed so that a hook which answers true without writing gives an empty text, not stack
    // garbage.
    char scratch[kScratchSize] = {0};
    // The buffer and its size follow the wrapper's own arguments, so getDeviceInfo's hook is
    // called as hook(kind, scratch, 256).
    bool answered = hook(args..., scratch, kScratchSize);
    // Ends the text even if the hook filled all 256 bytes without a zero; the copy below then
    // stops after 255 characters.
    scratch[kScratchSize - 1] = '\0';
    if (answered) out = scratch;
    return answered;
}

}  // namespace

// Defines a setter for each hook in the list, setShowAlertCallback for ShowAlert. It uses the same
// number as the enumerator above, so setter and wrapper meet in one slot.
#define ZEV_DEFINE_HOOK_SETTER(Name, slot) \
    void set##Name##Callback(Name##Callback callback) { install(slot, callback); }
ZEV_PLATFORM_HOOKS(ZEV_DEFINE_HOOK_SETTER)
#undef ZEV_DEFINE_HOOK_SETTER

void resetCallbacks() {
    // The slots are emptied one by one, so a thread that calls hooks meanwhile may find some still
    // set and others gone.
    for (auto& slot : gSlots) slot.store(nullptr);
}

bool renderText(const TextRenderParams* params, void* memory, uint32_t memorySize, TextRenderResult* result) {
    return askValue<RenderTextCallback>(slotRenderText, false, params, memory, memorySize, result);
}

bool onInitialLoadingComplete() { return runAction<OnInitialLoadingCompleteCallback>(slotOnInitialLoadingComplete); }

bool onInitialLoadingProgress(int32_t progress) {
    return runAction<OnInitialLoadingProgressCallback>(slotOnInitialLoadingProgress, progress);
}

bool showAlert(const char* title, const char* message, AlertCallback onClosed) {
    return runAction<ShowAlertCallback>(slotShowAlert, title, message, onClosed);
}

bool setIdleTimerEnabled(bool enabled) {
    return runAction<SetIdleTimerEnabledCallback>(slotSetIdleTimerEnabled, enabled);
}

bool openURL(const char* url) { return runAction<OpenURLCallback>(slotOpenURL, url); }

bool addTextField(int32_t x, int32_t y, int32_t width, int32_t height, const char* text, int32_t fontSize,
                  int32_t maxLength, const char* placeholder, const char* fontName, int32_t color,
                  TextFieldListener* listener, uint64_t options) {
    return askValue<AddTextFieldCallback>(slotAddTextField, false, x, y, width, height, text, fontSize, maxLength,
                                          placeholder, fontName, color, listener, options);
}

void* removeTextField() { return askValue<RemoveTextFieldCallback>(slotRemoveTextField, static_cast<void*>(nullptr)); }

bool sendMail(const char* recipient, const char* subject, const char* body) {
    return askValue<SendMailCallback>(slotSendMail, false, recipient, subject, body);
}

// An answer of 0 may come from the hook or from its absence; the caller cannot tell which.
int32_t getNetworkReachability() { return askValue<GetNetworkReachabilityCallback>(slotGetNetworkReachability, 0); }

bool requestProductInfo(const char* const* productIds, int32_t numProducts, const char* const* subscriptionIds,
                        int32_t numSubscriptions, ProductInfoCallback onAnswer) {
    // Without a hook this answers false and onAnswer is never called, so a caller that waits for
    // the callback must check the result first. The purchase calls below work the same way.
    return askValue<RequestProductInfoCallback>(slotRequestProductInfo, false, productIds, numProducts,
                                                subscriptionIds, numSubscriptions, onAnswer);
}

bool startPurchase(const PurchaseProduct* product, const char* itemName, bool consumable,
                   PurchaseResultCallback onResult) {
    return askValue<StartPurchaseCallback>(slotStartPurchase, false, product, itemName, consumable, onResult);
}

bool consumePurchase(const PurchaseProduct* product, const char* itemName, PurchaseResultCallback onResult) {
    return askValue<ConsumePurchaseCallback>(slotConsumePurchase, false, product, itemName, onResult);
}

bool updateSubscription(const PurchaseProduct* product, const char* itemName, const char* replacedProductId,
                        PurchaseResultCallback onResult) {
    return askValue<UpdateSubscriptionCallback>(slotUpdateSubscription, false, product, itemName, replacedProductId,
                                                onResult);
}

bool collectForgottenPurchases(PurchaseResultCallback onResult) {
    return askValue<CollectForgottenPurchasesCallback>(slotCollectForgottenPurchases, false, onResult);
}

bool isSubscriptionSupported() { return askValue<IsSubscriptionSupportedCallback>(slotIsSubscriptionSupported, false); }

bool isSubscriptionUpdateSupported() {
    return askValue<IsSubscriptionUpdateSupportedCallback>(slotIsSubscriptionUpdateSupported, false);
}

bool exitApplication() { return runAction<ExitApplicationCallback>(slotExitApplication); }

bool getDeviceInfo(DeviceInfoKind kind, DeviceText& out) {
    return askText<GetDeviceInfoCallback>(slotGetDeviceInfo, out, kind);
}

bool prepareVideoAd(const int32_t* serviceIds, int32_t count, VideoAdCallback onPrepared) {
    auto hook = installed<PrepareVideoAdCallback>(slotPrepareVideoAd);
    if (!hook) return false;
    // The hook sees only a list with entries. With count 0 the callback gets (-1, 0) right here,
    // before this function returns, and the result is true; the caller must be ready for that.
    // With no hook installed the result is false and there is no callback.
    if (count > 0) return hook(serviceIds, count, onPrepared);
    if (onPrepared) onPrepared(-1, 0);
    return true;
}

bool showVideoAd(int32_t placement, const int32_t* serviceIds, int32_t count, VideoAdCallback onShown) {
    // An empty list is refused even when a hook is set and, unlike in prepareVideoAd, without
    // calling onShown.
    if (count <= 0) return false;
    return askValue<ShowVideoAdCallback>(slotShowVideoAd, false, placement, serviceIds, count, onShown);
}

bool setVideoAdListener(VideoAdListener* listener) {
    return runAction<SetVideoAdListenerCallback>(slotSetVideoAdListener, listener);
}

bool facebookLogin(SocialResultCallback onResult) {
    return askValue<FacebookLoginCallback>(slotFacebookLogin, false, onResult);
}

bool facebookLogout(SocialLogoutCallback onResult) {
    return askValue<FacebookLogoutCallback>(slotFacebookLogout, false, onResult);
}

bool facebookShare(const char* link, const char* message, SocialResultCallback onResult) {
    return askValue<FacebookShareCallback>(slotFacebookShare, false, link, message, onResult);
}

bool showWaitAlert(bool show) { return runAction<ShowWaitAlertCallback>(slotShowWaitAlert, show); }

bool onAssertionFault(const char* file, int line, const char* expression, const char* stack) {
    // A missing stack becomes an empty text, so the hook need not test it for null; file and
    // expression go through as given.
    return runAction<OnAssertionFaultCallback>(slotOnAssertionFault, file, line, expression, stack ? stack : "");
}

int32_t getPreferredLanguage() {
    return askValue<GetPreferredLanguageCallback>(slotGetPreferredLanguage, languageNotSupported);
}

void* createGraphicsContextForLoading() {
    // Null stands for no context, whether the hook is absent or answered null itself.
    return askValue<CreateGraphicsContextForLoadingCallback>(slotCreateGraphicsContextForLoading,
                                                             static_cast<void*>(nullptr));
}

void releaseGraphicsContextForLoading() {
    // Does nothing without a hook, and the caller is not told, since the result is dropped.
    runAction<ReleaseGraphicsContextForLoadingCallback>(slotReleaseGraphicsContextForLoading);
}

bool registerForRemoteNotifications(DeviceTokenCallback onRegistered) {
    return askValue<RegisterForRemoteNotificationsCallback>(slotRegisterForRemoteNotifications, false, onRegistered);
}

void onReceiveRemoteNotification(const char* payload) {
    runAction<OnReceiveRemoteNotificationCallback>(slotOnReceiveRemoteNotification, payload);
}

bool scheduleLocalNotification(const char* text, const char* action, int32_t delaySeconds, int32_t tag, bool sound,
                               bool flag, const char* extra) {
    return askValue<ScheduleLocalNotificationCallback>(slotScheduleLocalNotification, false, text, action,
                                                       delaySeconds, tag, sound, flag, extra);
}

bool cancelLocalNotification(int32_t tag) {
    return runAction<CancelLocalNotificationCallback>(slotCancelLocalNotification, tag);
}

bool cancelAllLocalNotifications() {
    return runAction<CancelAllLocalNotificationsCallback>(slotCancelAllLocalNotifications);
}

void onReceiveLocalNotification(int32_t tag) {
    runAction<OnReceiveLocalNotificationCallback>(slotOnReceiveLocalNotification, tag);
}

bool gameCenterSetStatusCallback(GameCenterStatusCallback onStatus) {
    // The status callback is only handed to the hook and not kept here, so one passed before the
    // hook is installed is lost; false reports that.
    return runAction<GameCenterSetStatusCallbackCallback>(slotGameCenterSetStatusCallback, onStatus);
}

bool gameCenterIsSupported() { return askValue<GameCenterIsSupportedCallback>(slotGameCenterIsSupported, false); }
bool gameCenterLogin() { return askValue<GameCenterLoginCallback>(slotGameCenterLogin, false); }
bool gameCenterLogout() { return askValue<GameCenterLogoutCallback>(slotGameCenterLogout, false); }
bool gameCenterIsLoggedIn() { return askValue<GameCenterIsLoggedInCallback>(slotGameCenterIsLoggedIn, false); }

bool gameCenterGetPlayerName(DeviceText& name) {
    // The template arguments are spelled out to keep DeviceText a reference. Deduction would pass
    // it by value and the hook would be handed a copy, leaving the caller's name unchanged. The
    // player id and install tracker calls need the same.
    return askValue<GameCenterGetPlayerNameCallback, bool, DeviceText&>(slotGameCenterGetPlayerName, false, name);
}

bool gameCenterGetPlayerId(DeviceText& id) {
    return askValue<GameCenterGetPlayerIdCallback, bool, DeviceText&>(slotGameCenterGetPlayerId, false, id);
}

bool gameCenterShowAchievementsUI() {
    return askValue<GameCenterShowAchievementsUICallback>(slotGameCenterShowAchievementsUI, false);
}

bool gameCenterInviteFriends(const char* const* playerIds, int32_t count, GameCenterResultCallback onDone) {
    return askValue<GameCenterInviteFriendsCallback>(slotGameCenterInviteFriends, false, playerIds, count, onDone);
}

bool gameCenterLoadAchievements(GameCenterAchievementsCallback onLoaded) {
    return askValue<GameCenterLoadAchievementsCallback>(slotGameCenterLoadAchievements, false, onLoaded);
}

bool gameCenterUpdateAchievementProgress(const char* achievementId, double percent, GameCenterResultCallback onDone) {
    return askValue<GameCenterUpdateAchievementProgressCallback>(slotGameCenterUpdateAchievementProgress, false,
                                                                 achievementId, percent, onDone);
}

bool gameCenterSaveGame(const void* data, uint32_t size, const char* name, GameCenterSaveCallback onSaved) {
    return askValue<GameCenterSaveGameCallback>(slotGameCenterSaveGame, false, data, size, name, onSaved);
}

bool gameCenterLoadGame(const char* name, GameCenterLoadCallback onLoaded) {
    return askValue<GameCenterLoadGameCallback>(slotGameCenterLoadGame, false, name, onLoaded);
}

uint64_t getPhysicalMemory() { return askValue<GetPhysicalMemoryCallback>(slotGetPhysicalMemory, uint64_t{0}); }

bool getCpuFrequency(int32_t* frequency) {
    // Without a hook *frequency is not written, so it may be read only after a true answer.
    return askValue<GetCpuFrequencyCallback>(slotGetCpuFrequency, false, frequency);
}

bool trackAnalyticsEvent(const char* category, const char* action, const char* label, const char* value) {
    return askValue<TrackAnalyticsEventCallback>(slotTrackAnalyticsEvent, false, category, action, label, value);
}

bool setGlobalValue(const char* key, const char* value) {
    return askValue<SetGlobalValueCallback>(slotSetGlobalValue, false, key, value);
}

uint64_t getAvailableStorageSpace(const char* path) {
    return askValue<GetAvailableStorageSpaceCallback>(slotGetAvailableStorageSpace, uint64_t{0}, path);
}

bool isTablet() { return askValue<IsTabletCallback>(slotIsTablet, false); }
// The one yes-or-no question here that defaults to true: with no hook the application counts as
// full screen.
bool isFullScreen() { return askValue<IsFullScreenCallback>(slotIsFullScreen, true); }
void setFullScreen(bool fullScreen) { runAction<SetFullScreenCallback>(slotSetFullScreen, fullScreen); }

bool excludeFileFromBackup(const char* path) {
    return askValue<ExcludeFileFromBackupCallback>(slotExcludeFileFromBackup, false, path);
}

bool getPublisher(int32_t* publisher) { return askValue<GetPublisherCallback>(slotGetPublisher, false, publisher); }

bool getPublisherParam(const char* name, DeviceText& out) {
    return askText<GetPublisherParamCallback>(slotGetPublisherParam, out, name);
}

bool getPublisherParamRaw(const char* name, char* buffer, uint32_t size) {
    // The hook writes straight into the caller's buffer, without askText's scratch copy: there is
    // no cut at 255 characters, and no ending zero is added here.
    return askValue<GetPublisherParamRawCallback>(slotGetPublisherParamRaw, false, name, buffer, size);
}

bool getInstallTrackerId(DeviceText& id) {
    return askValue<GetInstallTrackerIdCallback, bool, DeviceText&>(slotGetInstallTrackerId, false, id);
}

bool initVideoAds() { return runAction<InitVideoAdsCallback>(slotInitVideoAds); }

// UUIDText& is named for the same reason as DeviceText& above: the hook must fill the caller's
// object. True means only that the hook ran.
bool createUUID(UUIDText& uuid) { return runAction<CreateUUIDCallback, UUIDText&>(slotCreateUUID, uuid); }

bool getPublisherName(int32_t index, PublisherName& out) {
    // Guards the table read: -1 and numPublishers are both refused, and out keeps its value.
    if (index < 0 || index >= numPublishers) return false;
    out = kPublisherNames[index];
    return true;
}

}  // namespace platform

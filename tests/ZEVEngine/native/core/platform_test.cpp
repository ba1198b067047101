/*
 * Tests the platform layer, where the engine's calls go through slots that hold callbacks set by
 * the platform. With an empty slot a call gives a fixed default answer, and with a callback
 * installed it gives another. A table pairs a check of that default with a setter for each slot,
 * and one test runs the whole table empty, filled and reset. The other tests cover answers that
 * the layer itself shapes before or after a callback runs. The slots are shared by all tests, so
 * the fixture empties them around each one.
 */
#include "ZEVEngine/native/core/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Shows whether a hook ran when the engine's call returns nothing. Its address also serves as the
// non-null pointer that two of the hooks return.
int gHookCalls = 0;
void countCall() { ++gHookCalls; }

// One case per slot the engine calls: whether the call answers as with an empty slot, and how to fill the slot
// with a hook that answers otherwise.
struct SlotCase {
    // Used in the failure messages only; the table is walked in order and not looked up by this
    // number.
    int slot;
    // True means the default answer, which is not the same as false from the engine: isFullScreen
    // defaults to true and getPreferredLanguage to 13, so their checks are written differently.
    bool (*answersDefault)();
    // The hook's answer must differ from the default, or the filled pass would take the slot for
    // an empty one.
    void (*install)();
};

// Where a hook returns nothing but the engine's call returns a bool, that bool tells whether a
// hook was installed, so an empty lambda is enough. Where the hook itself returns a bool, it has
// to answer true to differ from the default.
const SlotCase kSlots[] = {
    {0, [] { return !renderText(nullptr, nullptr, 0, nullptr); },
     [] { setRenderTextCallback([](const TextRenderParams*, void*, uint32_t, TextRenderResult*) { return true; }); }},
    {1, [] { return !onInitialLoadingComplete(); }, [] { setOnInitialLoadingCompleteCallback([] {}); }},
    {2, [] { return !onInitialLoadingProgress(5000); }, [] { setOnInitialLoadingProgressCallback([](int32_t) {}); }},
    {3, [] { return !showAlert("t", "m", nullptr); },
     [] { setShowAlertCallback([](const char*, const char*, AlertCallback) {}); }},
    {5, [] { return !setIdleTimerEnabled(true); }, [] { setSetIdleTimerEnabledCallback([](bool) {}); }},
    {6, [] { return !openURL("u"); }, [] { setOpenURLCallback([](const char*) {}); }},
    {7, [] { return !addTextField(0, 0, 1, 1, "", 10, 5, "", "f", 0, nullptr, 0); },
     [] {
         // The parameter list has to match the callback type exactly, since a lambda without
         // captures converts to a function pointer of its own signature only.
         setAddTextFieldCallback([](int32_t, int32_t, int32_t, int32_t, const char*, int32_t, int32_t, const char*,
                                    const char*, int32_t, TextFieldListener*, uint64_t) { return true; });
     }},
    {8, [] { return removeTextField() == nullptr; },
     [] { setRemoveTextFieldCallback([]() -> void* { return &gHookCalls; }); }},
    {12, [] { return !sendMail("a", "s", "b"); },
     [] { setSendMailCallback([](const char*, const char*, const char*) { return true; }); }},
    {13, [] { return getNetworkReachability() == 0; }, [] { setGetNetworkReachabilityCallback([] { return 1; }); }},
    {14, [] { return !requestProductInfo(nullptr, 0, nullptr, 0, nullptr); },
     [] {
         setRequestProductInfoCallback(
             [](const char* const*, int32_t, const char* const*, int32_t, ProductInfoCallback) { return true; });
     }},
    {15, [] { return !startPurchase(nullptr, "i", true, nullptr); },
     [] {
         setStartPurchaseCallback(
             [](const PurchaseProduct*, const char*, bool, PurchaseResultCallback) { return true; });
     }},
    {16, [] { return !consumePurchase(nullptr, "i", nullptr); },
     [] {
         setConsumePurchaseCallback([](const PurchaseProduct*, const char*, PurchaseResultCallback) { return true; });
     }},
    {18, [] { return !updateSubscription(nullptr, "i", "old", nullptr); },
     [] {
         setUpdateSubscriptionCallback(
             [](const PurchaseProduct*, const char*, const char*, PurchaseResultCallback) { return true; });
     }},
    {19, [] { return !collectForgottenPurchases(nullptr); },
     [] { setCollectForgottenPurchasesCallback([](PurchaseResultCallback) { return true; }); }},
    {20, [] { return !isSubscriptionSupported(); }, [] { setIsSubscriptionSupportedCallback([] { return true; }); }},
    {21, [] { return !isSubscriptionUpdateSupported(); },
     [] { setIsSubscriptionUpdateSupportedCallback([] { return true; }); }},
    {22, [] { return !exitApplication(); }, [] { setExitApplicationCallback([] {}); }},
    {23,
     [] {
         // Without a hook the call must return false and also leave the caller's text as it was.
         DeviceText text("before");
         return !getDeviceInfo(diModel, text) && text == "before";
     },
     [] {
         // strncpy writes no more than size bytes and fills the rest with zeros, so the short text
         // ends properly inside the buffer.
         setGetDeviceInfoCallback([](DeviceInfoKind, char* buffer, uint32_t size) {
             std::strncpy(buffer, "iPad", size);
             return true;
         });
     }},
    {25, [] { return !prepareVideoAd(nullptr, 1, nullptr); },
     [] { setPrepareVideoAdCallback([](const int32_t*, int32_t, VideoAdCallback) { return true; }); }},
    {26,
     [] {
         // One service id is needed here: with an empty list the call answers false without asking
         // the hook, and the filled pass would fail.
         int32_t ids[] = {1};
         return !showVideoAd(0, ids, 1, nullptr);
     },
     [] { setShowVideoAdCallback([](int32_t, const int32_t*, int32_t, VideoAdCallback) { return true; }); }},
    {27, [] { return !setVideoAdListener(nullptr); }, [] { setSetVideoAdListenerCallback([](VideoAdListener*) {}); }},
    {28, [] { return !facebookLogin(nullptr); }, [] { setFacebookLoginCallback([](SocialResultCallback) { return true; }); }},
    {29, [] { return !facebookLogout(nullptr); },
     [] { setFacebookLogoutCallback([](SocialLogoutCallback) { return true; }); }},
    {30, [] { return !facebookShare("l", "m", nullptr); },
     [] { setFacebookShareCallback([](const char*, const char*, SocialResultCallback) { return true; }); }},
    {32, [] { return !showWaitAlert(true); }, [] { setShowWaitAlertCallback([](bool) {}); }},
    {33, [] { return !onAssertionFault("f", 1, "e", "s"); },
     [] { setOnAssertionFaultCallback([](const char*, int, const char*, const char*) {}); }},
    {34, [] { return getPreferredLanguage() == 13; }, [] { setGetPreferredLanguageCallback([] { return 1; }); }},
    {35, [] { return createGraphicsContextForLoading() == nullptr; },
     [] { setCreateGraphicsContextForLoadingCallback([]() -> void* { return &gHookCalls; }); }},
    {36,
     [] {
         // The call returns nothing, so the counter decides. It is cleared first because other
         // hooks in this table raise the same counter.
         gHookCalls = 0;
         releaseGraphicsContextForLoading();
         return gHookCalls == 0;
     },
     [] { setReleaseGraphicsContextForLoadingCallback(&countCall); }},
    {37, [] { return !registerForRemoteNotifications(nullptr); },
     [] { setRegisterForRemoteNotificationsCallback([](DeviceTokenCallback) { return true; }); }},
    {38,
     [] {
         // Cleared again for this check, so that just the call below can raise it.
         gHookCalls = 0;
         onReceiveRemoteNotification("payload");
         return gHookCalls == 0;
     },
     [] { setOnReceiveRemoteNotificationCallback([](const char*) { countCall(); }); }},
    {39, [] { return !scheduleLocalNotification("t", "a", 10, 3, true, false, ""); },
     [] {
         setScheduleLocalNotificationCallback(
             [](const char*, const char*, int32_t, int32_t, bool, bool, const char*) { return true; });
     }},
    {40, [] { return !cancelLocalNotification(3); }, [] { setCancelLocalNotificationCallback([](int32_t) {}); }},
    {41, [] { return !cancelAllLocalNotifications(); }, [] { setCancelAllLocalNotificationsCallback([] {}); }},
    {42,
     [] {
         gHookCalls = 0;
         onReceiveLocalNotification(3);
         return gHookCalls == 0;
     },
     [] { setOnReceiveLocalNotificationCallback([](int32_t) { countCall(); }); }},
    {43, [] { return !gameCenterSetStatusCallback(nullptr); },
     [] { setGameCenterSetStatusCallbackCallback([](GameCenterStatusCallback) {}); }},
    {44, [] { return !gameCenterIsSupported(); }, [] { setGameCenterIsSupportedCallback([] { return true; }); }},
    {45, [] { return !gameCenterLogin(); }, [] { setGameCenterLoginCallback([] { return true; }); }},
    {46, [] { return !gameCenterLogout(); }, [] { setGameCenterLogoutCallback([] { return true; }); }},
    {47, [] { return !gameCenterIsLoggedIn(); }, [] { setGameCenterIsLoggedInCallback([] { return true; }); }},
    {48,
     [] {
         // Starts empty and is not compared: the hook fills in nothing, and its true answer alone
         // marks the slot as installed.
         DeviceText name;
         return !gameCenterGetPlayerName(name);
     },
     [] { setGameCenterGetPlayerNameCallback([](DeviceText&) { return true; }); }},
    {49,
     [] {
         DeviceText id;
         return !gameCenterGetPlayerId(id);
     },
     [] { setGameCenterGetPlayerIdCallback([](DeviceText&) { return true; }); }},
    {54, [] { return !gameCenterShowAchievementsUI(); },
     [] { setGameCenterShowAchievementsUICallback([] { return true; }); }},
    {59, [] { return getPhysicalMemory() == 0; }, [] { setGetPhysicalMemoryCallback([] { return uint64_t{1024}; }); }},
    {60,
     [] {
         // A start value that a call without a hook must leave alone. Once the hook is installed
         // the call returns true, so the check fails whatever the number is.
         int32_t frequency = 7;
         return !getCpuFrequency(&frequency) && frequency == 7;
     },
     [] { setGetCpuFrequencyCallback([](int32_t*) { return true; }); }},
    {61, [] { return !trackAnalyticsEvent("c", "a", "l", ""); },
     [] { setTrackAnalyticsEventCallback([](const char*, const char*, const char*, const char*) { return true; }); }},
    {62, [] { return !setGlobalValue("k", "v"); },
     [] { setSetGlobalValueCallback([](const char*, const char*) { return true; }); }},
    {63, [] { return getAvailableStorageSpace("/") == 0; },
     [] { setGetAvailableStorageSpaceCallback([](const char*) { return uint64_t{1}; }); }},
    {64, [] { return !isTablet(); }, [] { setIsTabletCallback([] { return true; }); }},
    {65, [] { return isFullScreen(); }, [] { setIsFullScreenCallback([] { return false; }); }},
    {66,
     [] {
         // The same counter check as for the other calls that return nothing; the hook ignores the
         // flag and just counts.
         gHookCalls = 0;
         setFullScreen(true);
         return gHookCalls == 0;
     },
     [] { setSetFullScreenCallback([](bool) { countCall(); }); }},
    {67, [] { return !excludeFileFromBackup("/x"); },
     [] { setExcludeFileFromBackupCallback([](const char*) { return true; }); }},
    {68,
     [] {
         // Holds 16 before the call and must hold 16 after it when no hook is installed, next to
         // the false return.
         int32_t publisher = 16;
         return !getPublisher(&publisher) && publisher == 16;
     },
     [] { setGetPublisherCallback([](int32_t*) { return true; }); }},
    {70,
     [] {
         DeviceText value;
         return !getPublisherParam("p", value);
     },
     [] { setGetPublisherParamCallback([](const char*, char*, uint32_t) { return true; }); }},
    {71,
     [] {
         // This variant takes a plain buffer with its size instead of a text object. The hook
         // writes nothing into it, so just the returned bool is tested.
         char buffer[8] = {0};
         return !getPublisherParamRaw("p", buffer, sizeof(buffer));
     },
     [] { setGetPublisherParamRawCallback([](const char*, char*, uint32_t) { return true; }); }},
    {72,
     [] {
         DeviceText id;
         return !getInstallTrackerId(id);
     },
     [] { setGetInstallTrackerIdCallback([](DeviceText&) { return true; }); }},
    {74, [] { return !initVideoAds(); }, [] { setInitVideoAdsCallback([] {}); }},
    {75,
     [] {
         // The hook returns nothing and leaves the text alone, so the true answer comes from the
         // slot being filled and not from a finished id.
         UUIDText uuid;
         return !createUUID(uuid);
     },
     [] { setCreateUUIDCallback([](UUIDText&) {}); }},
};

class PlatformTest : public ::testing::Test {
protected:
    // Reset both before and after, so hooks left by an earlier test cannot change this one, and
    // hooks set here do not outlive it.
    void SetUp() override { resetCallbacks(); }
    void TearDown() override { resetCallbacks(); }
};

// The passes run one after another over the whole table. All hooks go in before the first is
// checked, so a setter that filled another entry's slot instead of its own would leave its own at
// the default and be reported by number.
TEST_F(PlatformTest, EveryCalledSlotAnswersItsDefaultUntilInstalledAndAfterReset) {
    // 76 slots less the two unused ones and the 15 that only the shell installs.
    EXPECT_EQ(std::size(kSlots), 59u);
    for (const SlotCase& c : kSlots) EXPECT_TRUE(c.answersDefault()) << "slot " << c.slot << " with nothing installed";
    for (const SlotCase& c : kSlots) c.install();
    for (const SlotCase& c : kSlots) EXPECT_FALSE(c.answersDefault()) << "slot " << c.slot << " installed";
    resetCallbacks();
    for (const SlotCase& c : kSlots) EXPECT_TRUE(c.answersDefault()) << "slot " << c.slot << " after reset";
}

TEST_F(PlatformTest, VideoAdWithoutServicesAnswersAtOnce) {
    // Static because the callbacks are plain function pointers and cannot capture locals. The
    // counters are set to zero by hand, since statics keep their values if the test runs again in
    // one process.
    static int hookCalls, completions, lastResult, lastDetail;
    hookCalls = completions = 0;
    // The comma expression counts the call first and then returns true.
    setPrepareVideoAdCallback([](const int32_t*, int32_t, VideoAdCallback) { return ++hookCalls, true; });
    setShowVideoAdCallback([](int32_t, const int32_t*, int32_t, VideoAdCallback) { return ++hookCalls, true; });
    auto onDone = [](int32_t result, int32_t detail) {
        ++completions;
        lastResult = result;
        lastDetail = detail;
    };
    // With no services listed, the layer answers in place of the hook: prepare returns true and
    // reports the result -1 with detail 0 before it returns, while show returns false.
    EXPECT_TRUE(prepareVideoAd(nullptr, 0, onDone));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(lastResult, -1);
    EXPECT_EQ(lastDetail, 0);
    EXPECT_FALSE(showVideoAd(0, nullptr, 0, onDone));
    // Covers both calls above: neither reached its installed hook.
    EXPECT_EQ(hookCalls, 0);
}

TEST_F(PlatformTest, DeviceTextsAreCutTo255Characters) {
    setGetDeviceInfoCallback([](DeviceInfoKind kind, char* buffer, uint32_t size) {
        // Answers for one kind only, so the same hook tests both a refusal and a filled buffer.
        if (kind != diCountryCode) return false;
        std::memset(buffer, 'x', size);  // no terminator of its own
        return true;
    });
    DeviceText text("kept");
    // The hook refuses this kind, so the earlier text must survive.
    EXPECT_FALSE(getDeviceInfo(diModel, text));
    EXPECT_EQ(std::string(text.c_str()), "kept");
    EXPECT_TRUE(getDeviceInfo(diCountryCode, text));
    // The hook fills every byte it was given, so the layer itself must end the text, which leaves
    // 255 characters.
    EXPECT_EQ(std::string(text.c_str()), std::string(255, 'x'));
}

TEST_F(PlatformTest, AssertionHookGetsAnEmptyStackForNull) {
    // Starts as "unset", so a hook that did not run can be told from one that received an empty
    // stack.
    static std::string stack = "unset";
    // Assigning a null pointer to a std::string is undefined behaviour, so this hook relies on the
    // layer turning null into an empty text.
    setOnAssertionFaultCallback([](const char*, int, const char*, const char* s) { stack = s; });
    EXPECT_TRUE(onAssertionFault("f.cpp", 3, "x", nullptr));
    EXPECT_EQ(stack, "");
}

// Indexes 0 to 15 are tried at both ends and in between; 16 and -1 lie just outside, so they must
// return false and leave the caller's text as it was.
TEST_F(PlatformTest, PublisherNames) {
    struct Case {
        int32_t index;
        const char* name;
    } cases[] = {{0, "default"}, {4, "custom"}, {12, "xsolla"}, {15, "ok"}, {16, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        // A fresh text for each case, so a name written by an earlier index cannot pass for the
        // result of this one.
        PublisherName name("unchanged");
        EXPECT_EQ(getPublisherName(c.index, name), c.name != nullptr) << c.index;
        EXPECT_EQ(std::string(name.c_str()), c.name ? c.name : "unchanged") << c.index;
    }
}

}  // namespace

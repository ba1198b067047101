/*
 * Feeds the notification module through the platform hooks a shell would call and checks what
 * comes out the other side. Remote texts enter by onReceiveRemoteNotification and are read back
 * with getMessage and popMessage, while local ones arrive as an event carrying a tag. Registration
 * goes through a callback each test installs, and its outcome is judged by the requests the test
 * game server recorded. The fixture starts configuration before notifications and ends them in
 * reverse, all within the rig's own start and stop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/common/notification.h"
#include "tests/ZEVEngine/native/common/server_rig.h"

namespace {

using Arg = std::pair<std::string, std::string>;

// Fixes the time zone at "+3" so that the registration's argument list can be compared exactly;
// other kinds of device information fall through to the rig.
bool deviceInfo(platform::DeviceInfoKind kind, char* buffer, uint32_t size) {
    if (kind == platform::diTimeZoneOffset) {
        std::snprintf(buffer, size, "%s", "+3");
        return true;
    }
    return support::rigDeviceInfo(kind, buffer, size);
}

// The notification service with the configuration module (whose update check an emptied queue starts) and
// the test game server taking the registrations.
class NotificationTest : public ServerRig {
protected:
    void SetUp() override {
        ServerRig::SetUp();
        // Must follow the rig's SetUp, which installs its own device info callback and would
        // otherwise replace this one.
        platform::setGetDeviceInfoCallback(&deviceInfo);
        // The list is a function static and outlives the fixture, so tags from an earlier test
        // have to be dropped here.
        tags().clear();
        event::subscribeHandler(EVENT_NOTIFICATION_RECEIVED, &onLocal);
        config::init();
        notification::init();
        gameServer.setAnswer(notification::kRegisterAction, support::GameServer::success(""));
        gameServer.setAnswer(notification::kRegisterFailedAction, support::GameServer::success(""));
        gameServer.setAnswer("proto_gs_api/configs/check_updates", support::GameServer::success(""));
    }
    void TearDown() override {
        notification::shutdown();
        config::shutdown();
        event::unsubscribeHandler(EVENT_NOTIFICATION_RECEIVED, &onLocal);
        ServerRig::TearDown();
    }

    // Recorded paths start with a slash and the action names do not, hence the "/" put in front.
    // The result holds copies, so a test can index it freely.
    std::vector<support::RecordedRequest> requestsTo(const std::string& action) const {
        std::vector<support::RecordedRequest> found;
        for (const support::RecordedRequest& r : gameServer.requests()) {
            if (r.path == "/" + action) found.push_back(r);
        }
        return found;
    }
    static std::vector<Arg> argList(const support::RecordedRequest& request) {
        std::vector<Arg> list;
        // Keeps the order in which the arguments were sent, so comparisons check order as well as
        // content.
        for (const auto& item : request.envelope.args()) list.emplace_back(item.key(), item.value());
        return list;
    }
    static std::vector<std::string> queued() {
        std::vector<std::string> texts;
        // The count bounds the loop, so it ends even if popping failed to shorten the queue. Each
        // text is copied before its pop.
        for (uint32_t i = 0; i < notification::kMaxMessages && notification::getMessage(); ++i) {
            texts.emplace_back(notification::getMessage());
            notification::popMessage();
        }
        return texts;
    }

    // Static because the event handler is a plain function and has no fixture to store into.
    static std::vector<intptr_t>& tags() {
        static std::vector<intptr_t> list;
        return list;
    }
    // The data pointer is the tag itself, not an address, and must not be dereferenced; tag -1
    // comes back as -1.
    static void onLocal(unsigned char, void* data) { tags().push_back(reinterpret_cast<intptr_t>(data)); }
};

TEST_F(NotificationTest, FifthTextDropsTheOldestAndTextsKeepTheirOrder) {
    // The texts differ in length, so the freed room of "one" does not simply match what a later
    // text needs. Five go in, four stay.
    const std::vector<std::string> texts = {"one", "a longer second text", "3", "fourth!", "fifth"};
    for (const std::string& text : texts) platform::onReceiveRemoteNotification(text.c_str());
    EXPECT_EQ(notification::getNumMessages(), 4u);
    EXPECT_EQ(queued(), (std::vector<std::string>{"a longer second text", "3", "fourth!", "fifth"}));
    EXPECT_EQ(notification::getMessage(), nullptr);
    EXPECT_FALSE(notification::popMessage());
}

TEST_F(NotificationTest, TextTooLongForTheBufferIsDroppedAndTheQueueKept) {
    platform::onReceiveRemoteNotification("kept");
    // With its terminator this text needs one byte more than the whole buffer, so it could not fit
    // even in an empty queue.
    const std::string huge(notification::kBufferSize, 'x');
    platform::onReceiveRemoteNotification(huge.c_str());
    EXPECT_EQ(asserts.take(), Texts{"!\"Fail to fill notification buffer!\""});
    // Room for the rest: one text of the buffer's size less the first text's aligned room and a terminator.
    const std::string fits(notification::kBufferSize - 8 - 2, 'y');
    // "kept" and its terminator take 5 bytes, counted as 8 after alignment. This text has
    // kBufferSize - 10 characters, so with its terminator the two come to kBufferSize - 1 bytes.
    platform::onReceiveRemoteNotification(fits.c_str());
    EXPECT_EQ(asserts.take(), Texts{});
    EXPECT_EQ(queued(), (std::vector<std::string>{"kept", fits}));
}

// Popping the last text starts one configuration update check; popping an empty queue starts none.
TEST_F(NotificationTest, PoppingTheLastTextStartsOneConfigurationCheck) {
    platform::onReceiveRemoteNotification("first");
    platform::onReceiveRemoteNotification("second");
    // The result says whether a text is left after the pop, not whether one was removed: two texts
    // give true, then false for the last one, then false on the empty queue.
    EXPECT_TRUE(notification::popMessage());
    EXPECT_FALSE(notification::popMessage());
    EXPECT_FALSE(notification::popMessage());
    ASSERT_TRUE(pumpUntil([this] { return !requestsTo("proto_gs_api/configs/check_updates").empty(); }));
    // Keeps pumping after the first request so that a second check, if one were started, would
    // arrive before the count.
    support::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(requestsTo("proto_gs_api/configs/check_updates").size(), 1u);
}

TEST_F(NotificationTest, RegistrationSendsTheTokenWithLanguageOnlyOnceOneIsSet) {
    platform::setRegisterForRemoteNotificationsCallback([](platform::DeviceTokenCallback done) {
        // The token is delivered inside the call, before the callback returns, so registration
        // must cope with an answer that comes at once.
        done(true, "a1b2c3d4e5f60718");
        return true;
    });
    logCapture.start();
    ASSERT_TRUE(notification::registerForPush());
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(notification::kRegisterAction).size() == 1; }));
    const std::string log = logCapture.take();
    EXPECT_EQ(log.find("a1b2c3d4e5f60718"), std::string::npos) << "the push token is never logged";
    const std::vector<Arg> first = {{"bundle_id", "com.zevgames.korvastellanix"},
                                    {"token", "a1b2c3d4e5f60718"},
                                    {"token_type", "apple"},
                                    {"timezone", "+3"}};
    EXPECT_EQ(argList(requestsTo(notification::kRegisterAction)[0]), first);

    localization::setLanguageSupported(localization::lRussian, true);
    ASSERT_TRUE(localization::setLanguage(localization::lRussian, false));
    ASSERT_TRUE(notification::registerForPush());
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(notification::kRegisterAction).size() == 2; }));
    std::vector<Arg> second = first;
    // Position 3 lies between token_type and timezone, which is where the language is expected
    // once one is set.
    second.insert(second.begin() + 3, Arg{"language", "russian"});
    EXPECT_EQ(argList(requestsTo(notification::kRegisterAction)[1]), second);
}

TEST_F(NotificationTest, FailedRegistrationSendsTheError) {
    platform::setRegisterForRemoteNotificationsCallback([](platform::DeviceTokenCallback done) {
        // One registration reports two failures: the first is sent to the server, the second has
        // no text and ends in an assert.
        done(false, "Disabled by user.");
        done(false, "");
        return true;
    });
    ASSERT_TRUE(notification::registerForPush());
    ASSERT_TRUE(pumpUntil([this] { return requestsTo(notification::kRegisterFailedAction).size() == 1; }));
    const std::vector<Arg> expected = {{"bundle_id", "com.zevgames.korvastellanix"}, {"error", "Disabled by user."}};
    EXPECT_EQ(argList(requestsTo(notification::kRegisterFailedAction)[0]), expected);
    // An empty text sends nothing.
    EXPECT_EQ(asserts.take(), Texts{"tokenOrError != nullptr && *tokenOrError"});
    support::pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(requestsTo(notification::kRegisterFailedAction).size(), 1u);
    EXPECT_TRUE(requestsTo(notification::kRegisterAction).empty());
}

TEST_F(NotificationTest, WithoutAShellNothingIsRegisteredOrCancelled) {
    EXPECT_FALSE(notification::registerForPush());
    EXPECT_FALSE(notification::cancelLocalNotification(4));
    EXPECT_FALSE(notification::cancelAllLocalNotifications());
}

// The cancel callbacks are lambdas without captures, so the list they write to has to be reachable
// without the test object.
std::vector<int32_t>& cancelled() {
    static std::vector<int32_t> list;
    return list;
}

TEST_F(NotificationTest, LocalNotificationsPostTheirTagAndCancelsReachTheShell) {
    platform::onReceiveLocalNotification(-1);
    platform::onReceiveLocalNotification(7);
    EXPECT_EQ(tags(), (std::vector<intptr_t>{-1, 7}));

    cancelled().clear();
    platform::setCancelLocalNotificationCallback([](int32_t tag) { cancelled().push_back(tag); });
    // -100 marks the cancel-all call; no tag in this test has that value, so one list shows both
    // calls and their order.
    platform::setCancelAllLocalNotificationsCallback([] { cancelled().push_back(-100); });
    EXPECT_TRUE(notification::cancelLocalNotification(12));
    EXPECT_TRUE(notification::cancelAllLocalNotifications());
    EXPECT_EQ(cancelled(), (std::vector<int32_t>{12, -100}));

    // After shutdown the receive hooks are gone.
    notification::shutdown();
    // The handler is still subscribed here, so the unchanged count of 2 shows that the module no
    // longer forwards the tag.
    platform::onReceiveLocalNotification(3);
    EXPECT_EQ(tags().size(), 2u);
    // Started again so that TearDown's shutdown finds the module running.
    notification::init();
}

}  // namespace

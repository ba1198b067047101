/*
 * Tests FacebookManager through the platform:: calls a game uses, with a scripted SDK in place of
 * the real one. A login runs in steps that the test sets off: the call, finishLogin with the
 * granted permissions, then answerGraph with the profile; a share ends with completeShare instead.
 * The manager packs the result into a property list, and onResult reads it back into delivered().
 * The result lists are static and outlast a test, so SetUp clears them.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/ios/services/FacebookManager.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "frameworks/SocialSDK/scripted_social_sdk.h"
#include "frameworks/SocialSDK/unavailable_social_sdk.h"
#include "tests/support/assertion_capture.h"

namespace {

// One result as the engine received it: the property list read back into texts.
struct Delivered {
    bool success;
    uint32_t length;
    std::map<std::string, std::string> values;
};

// The result callback has no context argument, so it needs a list it can reach without the
// fixture.
std::vector<Delivered>& delivered() {
    static std::vector<Delivered> list;
    return list;
}

void onResult(bool success, const void* data, uint32_t length) {
    Delivered d{success, length, {}};
    // A result without bytes still counts as a delivery; its values just stay empty.
    if (data && length) {
        const std::string text(static_cast<const char*>(data), length);
        EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
        plist::Element* root = plist::loadFromMemory(data, length, nullptr);
        EXPECT_NE(root, nullptr) << text;
        plist::Elem dictionary(root);
        for (int32_t i = 0; i < dictionary.getNumElems(); ++i) {
            const plist::Elem child = dictionary.getElemByIndex(i);
            // A value that is not a string is read as empty text, and of two entries with one name
            // the later wins.
            d.values[child.getName()] = child.getString("");
        }
        if (root) plist::releaseElement(root);
    }
    delivered().push_back(d);
}

std::vector<bool>& logouts() {
    static std::vector<bool> list;
    return list;
}

void onLogout(bool success) { logouts().push_back(success); }

// The manager is built anew for each test and handles the platform:: calls made there. TearDown
// destroys it before the settings, the callbacks and the property lists are reset, then checks
// that none of this raised an assertion.
class FacebookManagerTest : public support::AssertionTest {
protected:
    void SetUp() override {
        plist::init();
        delivered().clear();
        logouts().clear();
        settings::set(settings::siSocialMailDomain, "social.example");
        manager = std::make_unique<FacebookManager>(sdk);
    }
    void TearDown() override {
        manager.reset();
        settings::resetAll();
        platform::resetCallbacks();
        plist::shutdown();
        EXPECT_EQ(asserts.take(), Texts{});
    }

    // A login answer with a fixed token and user id. The permissions given here are those the user
    // agreed to, which may be fewer than the manager asked for.
    socialsdk::LoginResult granted(const std::vector<std::string>& permissions) const {
        return socialsdk::LoginResult{false, permissions, {"TOKEN-SECRET-77", "FB-1001"}};
    }

    // Declared before the manager, which holds on to it, and so destroyed after it.
    socialsdk::ScriptedSocialSdk sdk;
    std::unique_ptr<FacebookManager> manager;
};

TEST_F(FacebookManagerTest, LoginDeliversTheProfileAsAPropertyList) {
    logCapture.start();
    ASSERT_TRUE(platform::facebookLogin(&onResult));
    EXPECT_EQ(sdk.lastPermissions(), (std::vector<std::string>{"public_profile", "email"}));
    ASSERT_TRUE(sdk.finishLogin(granted({"public_profile", "email"})));
    EXPECT_EQ(sdk.lastGraphParameters().at("fields"), "id,name,email,gender");
    // The profile arrives with "gender" but is delivered as "sex", and the token is added from the
    // login answer, not from the profile.
    ASSERT_TRUE(sdk.answerGraph({{"id", "FB-1001"}, {"name", "Ann Lee"}, {"email", "ann@mail.example"}, {"gender", "female"}}));
    const std::string log = logCapture.take();
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_TRUE(delivered()[0].success);
    const std::map<std::string, std::string> expected = {{"token", "TOKEN-SECRET-77"}, {"name", "Ann Lee"}, {"id", "FB-1001"},
                                                         {"email", "ann@mail.example"}, {"sex", "female"}};
    EXPECT_EQ(delivered()[0].values, expected);
    // The capture has run since before the login, so the token must not appear in the log at any
    // step.
    EXPECT_EQ(log.find("TOKEN-SECRET-77"), std::string::npos);
    EXPECT_EQ(FacebookManager::getOperation(), FacebookManager::opNone);
}

TEST_F(FacebookManagerTest, MissingEmailIsBuiltFromTheUserId) {
    ASSERT_TRUE(platform::facebookLogin(&onResult));
    // Declining the email permission does not fail the login; the address is then put together as
    // the user id, an @ and the domain from the settings.
    ASSERT_TRUE(sdk.finishLogin(granted({"public_profile"})));
    logCapture.start();
    ASSERT_TRUE(sdk.answerGraph({{"id", "FB-1001"}, {"name", "Ann"}}));
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Facebook result: 'email' field is nil!"), std::string::npos);
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_EQ(delivered()[0].values.at("email"), "FB-1001@social.example");
}

// A second login waits for the application to come back; the one it then replaces fails once.
TEST_F(FacebookManagerTest, SecondLoginIsRefusedUntilActivationAndTheReplacedOneFailsOnce) {
    ASSERT_TRUE(platform::facebookLogin(&onResult));
    // A refused call returns false and does not use its callback, which is why nothing has been
    // delivered yet.
    EXPECT_FALSE(platform::facebookLogin(&onResult));
    EXPECT_FALSE(platform::facebookShare("https://zev.example/x", "hi", &onResult));
    EXPECT_TRUE(delivered().empty());
    manager->onActivate();
    EXPECT_EQ(sdk.activations(), 1);
    // Taking the new login reports the old one as failed from inside this call. Two of the four
    // attempts were accepted, so two results come in all.
    ASSERT_TRUE(platform::facebookLogin(&onResult));
    ASSERT_EQ(delivered().size(), 1u);
    EXPECT_FALSE(delivered()[0].success);
    EXPECT_FALSE(delivered()[0].values.at("error").empty());
    ASSERT_TRUE(sdk.finishLogin(granted({"public_profile", "email"})));
    ASSERT_TRUE(sdk.answerGraph({{"email", "a@b.example"}}));
    ASSERT_EQ(delivered().size(), 2u);
    EXPECT_TRUE(delivered()[1].success);
}

TEST_F(FacebookManagerTest, LogoutReportsSuccessWithoutBytes) {
    const int32_t before = sdk.logOuts();
    ASSERT_TRUE(platform::facebookLogout(&onLogout));
    EXPECT_EQ(logouts(), std::vector<bool>{true});
    // Compared with the count taken before, so logouts made while the manager was set up do not
    // matter.
    EXPECT_EQ(sdk.logOuts(), before + 1);
    EXPECT_TRUE(delivered().empty());
    EXPECT_EQ(FacebookManager::getOperation(), FacebookManager::opNone);
}

TEST_F(FacebookManagerTest, ShareOutcomes) {
    struct Case {
        const char* name;
        std::vector<std::string> permissions;
        // Whether the SDK agrees to open the share once the permission has been granted.
        bool starts;
        std::map<std::string, std::string> postResults;
        bool success;
        std::map<std::string, std::string> values;
    };
    const Case cases[] = {
        {"posted", {"publish_actions"}, true, {{"postId", "P-9"}}, true, {{"post_id", "P-9"}}},
        {"no post id", {"publish_actions"}, true, {}, false, {}},
        {"permission declined", {"public_profile"}, true, {}, false, {{"error", "Permission request cancelled by user"}}},
        {"share cannot start", {"publish_actions"}, false, {}, false, {{"error", "The share call failed to start"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered().clear();
        sdk.setShareStarts(c.starts);
        const int32_t logOutsBefore = sdk.logOuts();
        ASSERT_TRUE(platform::facebookShare("https://zev.example/offer", "Join me", &onResult));
        EXPECT_EQ(sdk.lastPermissions(), std::vector<std::string>{"publish_actions"});
        ASSERT_TRUE(sdk.finishLogin(granted(c.permissions)));
        // A declined permission or a share that cannot start has already been reported from inside
        // finishLogin, so there is nothing left to complete.
        if (delivered().empty()) {
            EXPECT_EQ(sdk.lastSharedLink(), "https://zev.example/offer");
            ASSERT_TRUE(sdk.completeShare(c.postResults));
        }
        ASSERT_EQ(delivered().size(), 1u);
        EXPECT_EQ(delivered()[0].success, c.success);
        EXPECT_EQ(delivered()[0].values, c.values);
        // A failure also logs the user out.
        EXPECT_EQ(sdk.logOuts(), logOutsBefore + (c.values.count("error") ? 1 : 0));
    }
    // An empty link is refused at once, before any login is asked for.
    EXPECT_FALSE(platform::facebookShare("", "no link", &onResult));
}

TEST_F(FacebookManagerTest, ProductionSdkFailsEveryOperationAtOnce) {
    socialsdk::UnavailableSocialSdk unavailable;
    manager.reset();
    manager = std::make_unique<FacebookManager>(unavailable);
    ASSERT_TRUE(platform::facebookLogin(&onResult));
    // Accepted without an activation in between, because the login before it has already failed
    // and ended its operation.
    ASSERT_TRUE(platform::facebookShare("https://zev.example/offer", "Join me", &onResult));
    ASSERT_EQ(delivered().size(), 2u);
    for (const Delivered& d : delivered()) {
        EXPECT_FALSE(d.success);
        EXPECT_EQ(d.values.at("error"), socialsdk::UnavailableSocialSdk::kUnavailable);
    }
    EXPECT_NE(std::string(socialsdk::UnavailableSocialSdk::kUnavailable).find("not available on this platform"),
              std::string::npos);
    // The SDK object is a local of this test, so the manager using it has to go first.
    manager.reset();
}

TEST_F(FacebookManagerTest, PurchasesAreReportedInDollarsByItem) {
    manager->logPurchase(4.99, "premium_pass");
    // A null item becomes empty text, which leaves the space in front of the price.
    manager->logPurchase(0.99, nullptr);
    EXPECT_EQ(sdk.purchases(), (std::vector<std::string>{"premium_pass 4.99 USD", " 0.99 USD"}));
}

}  // namespace

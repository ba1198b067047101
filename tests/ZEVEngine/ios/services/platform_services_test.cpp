/*
 * Runs the whole PlatformServices bundle as it is built by default and checks what each platform
 * hook answers. The bundle's lifetime is the switch: constructing it makes the hooks work, and
 * destroying it makes them refuse again. Some refusals are immediate return values, while others
 * arrive through a callback, either during the call or on a later turn of the run loop. The
 * fixture must first bring up vary, the application queue and plist.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ZEVEngine/ios/services/AdCenter.h"
#include "ZEVEngine/ios/services/platform_services.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/plist.h"
#include "frameworks/UIKit/RunLoop.h"
#include "tests/support/assertion_capture.h"

namespace {

// Optional, so that a callback that never ran can be told from one that reported failure.
std::optional<bool> gSocialSuccess;
std::string gSocialReply;

void onSocial(bool success, const void* data, uint32_t length) {
    gSocialSuccess = success;
    gSocialReply.assign(static_cast<const char*>(data), length);
}

// Passed where a callback is required but must not run; any call fails the test.
void onPurchaseResults(const platform::PurchaseResult*, int32_t) { ADD_FAILURE() << "no store, no results"; }

class PlatformServicesTest : public support::AssertionTest {
protected:
    void SetUp() override {
        vary::init();
        ASSERT_TRUE(vary::createQueue(app::kAppQueue, app::kAppQueueDesc));
        plist::init();
        gSocialSuccess.reset();
        gSocialReply.clear();
    }
    // The hooks are removed before the modules initialised in SetUp are shut down, and assertions
    // are checked last so that those raised by the shutdowns count too.
    void TearDown() override {
        platform::resetCallbacks();
        plist::shutdown();
        vary::shutdown();
        EXPECT_EQ(asserts.take(), Texts{});
    }
};

// What the client runs with: every service there, each answering as its unavailable counterpart.
TEST_F(PlatformServicesTest, ProductionServicesAnswerAsUnavailable) {
    {
        // Lives only inside this block, so the checks after the closing brace see the hooks
        // without their services.
        const PlatformServices services;
        platform::PurchaseProduct product;
        product.productId = "com.zev.crystals1";
        EXPECT_FALSE(platform::startPurchase(&product, "crystals_small", true, &onPurchaseResults));
        EXPECT_FALSE(platform::collectForgottenPurchases(&onPurchaseResults));
        EXPECT_FALSE(platform::isSubscriptionSupported());
        EXPECT_FALSE(platform::isSubscriptionUpdateSupported());

        EXPECT_FALSE(platform::gameCenterIsSupported());
        EXPECT_FALSE(platform::gameCenterIsLoggedIn());

        // The login is accepted and its failure is delivered through the callback before the call
        // returns, so the result can be checked straight away.
        ASSERT_TRUE(platform::facebookLogin(&onSocial));
        ASSERT_TRUE(gSocialSuccess.has_value());
        EXPECT_FALSE(*gSocialSuccess);
        EXPECT_NE(gSocialReply.find("not available on this platform"), std::string::npos) << gSocialReply;

        EXPECT_TRUE(platform::initVideoAds());
        platform::DeviceText trackerId;
        // Success with an empty id: the hook is served, but there is no tracker id to give.
        EXPECT_TRUE(platform::getInstallTrackerId(trackerId));
        EXPECT_TRUE(trackerId.empty());
        // Videos are offered only once the initial loading is complete.
        const int32_t unity[] = {5};
        EXPECT_FALSE(platform::showVideoAd(10, unity, 1, [](int32_t, int32_t) {}));
        AdCenter::get()->start();
        // Static, so that the lambda can write to it without a capture and still convert to a
        // plain function pointer.
        static int32_t reward = 0;
        EXPECT_FALSE(platform::showVideoAd(10, unity, 1, [](int32_t, int32_t r) { reward = r; }));
        // The refused video still calls back, with a reward of -1, which also overwrites the
        // initial 0 and so proves that the call was made.
        EXPECT_EQ(reward, -1);
    }
    // Gone with their hooks.
    EXPECT_FALSE(platform::facebookLogin(&onSocial));
    EXPECT_FALSE(platform::initVideoAds());
    EXPECT_EQ(AdCenter::get(), nullptr);
}

// The store answers a product request on the run loop's next turn, without products. A request still waiting when
// the services go is answered by their end, and the turn after it answers nothing more.
TEST_F(PlatformServicesTest, ProductRequestsAreAnsweredWithoutProducts) {
    static int32_t answers = 0;
    static int32_t lastCount = -1;
    const platform::ProductInfoCallback onInfo = [](const platform::ProductInfo*, int32_t count) {
        ++answers;
        lastCount = count;
    };
    const char* const ids[] = {"com.zev.crystals1"};
    {
        const PlatformServices services;
        ASSERT_TRUE(platform::requestProductInfo(ids, 1, nullptr, 0, onInfo));
        // Nothing is answered inside the request itself; the count moves only when runDue() runs
        // the next turn.
        EXPECT_EQ(answers, 0);
        RunLoop::main().runDue();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(lastCount, 0);
        // Left unanswered on purpose, so that the end of the block has to bring the count from 1
        // to 2.
        ASSERT_TRUE(platform::requestProductInfo(ids, 1, nullptr, 0, onInfo));
    }
    EXPECT_EQ(answers, 2);
    RunLoop::main().runDue();
    EXPECT_EQ(answers, 2);
}

}  // namespace

// A store purchase whose base a script ends at the start call: the store is never asked, since its result would
// find no base to grant; a purchase whose base stands goes to the store.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/core/platform.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/purchases/purchase_items.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"

namespace {

std::vector<std::string> gStoreStarts;

class PurchaseEndingCallsTest : public record_calls_test::RecordCallsTest {
protected:
    void SetUp() override {
        RecordCallsTest::SetUp();
        platform::setGetNetworkReachabilityCallback([] { return 1; });
        // The store hears the start and refuses it: no purchase stays queued for the next case.
        platform::setStartPurchaseCallback(
            [](const platform::PurchaseProduct*, const char* item, bool, platform::PurchaseResultCallback) {
                gStoreStarts.emplace_back(item);
                return false;
            });
        gStoreStarts.clear();
    }
};

TEST_F(PurchaseEndingCallsTest, APurchaseWhoseBaseEndsAtTheStartCallNeverReachesTheStore) {
    const struct {
        const char* target;
        bool started;  // the store was asked
    } cases[] = {{"61", true}, {"release", false}, {"replace", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const bool replace = std::string(c.target) == "replace";
        ASSERT_NE(enter(record_calls_test::RecordRow{"", "", nullptr}, replace), nullptr);
        settle();
        gStoreStarts.clear();
        ending_script::plan("onPurchaseStart", c.target);
        gameAPI::purchases::startPurchase(gameAPI::profile::piCrystal500);
        EXPECT_TRUE(ending_script::planDone());
        EXPECT_EQ(gStoreStarts, c.started ? std::vector<std::string>{"crys500"} : std::vector<std::string>{});
        gameAPI::profile::releaseStarBase();
        gameAPI::profile::dropKeptBase();
        graveyard::sweep();
    }
}

}  // namespace

/*
 * Lets a test play a purchase from start to reported result by scripting both ends. The test
 * starts an item, tells the store how the payment settles, and scripts what the receipt check
 * answers; the finish event then lands in a static list the test reads. The validator asks the
 * same store object whether it issued the receipt, so a receipt sent for the wrong product is
 * noticed even when the test doesn't look. Recorded results live in function statics, which
 * outlast a fixture and are therefore cleared in SetUp. The purchase document has to be written
 * before config::init.
 */
#pragma once

// The purchase service over the store purchase centre and a scripted store, with the test game server
// validating receipts on loopback.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/ios/services/PurchaseCenter.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/purchase.h"
#include "frameworks/StoreKit/scripted_store.h"
#include "frameworks/StoreKit/unavailable_store.h"
#include "tests/ZEVEngine/native/common/server_rig.h"

namespace purchase_rig {

constexpr const char* kCrystals = "com.zev.crystals1";
constexpr const char* kPremium = "com.zev.premium";
constexpr const char* kBundleId = "com.zevgames.korvastellanix";

// Items sorted by name, as the catalogue reads them: two share one product, one has no product, one is
// disabled, one is a subscription.
inline std::string purchasesDocument() {
    // premium_pass names one product under ios_ipad and another under default. SetUp adds just the
    // ios_ipad one to the store, so tests that buy the item depend on that entry being picked over
    // default.
    return support::xmlPlist(R"(<dict><key>items</key><dict>
<key>a_disabled</key><dict><key>disabled</key><true/><key>default</key><dict><key>product</key><string>com.zev.off</string></dict></dict>
<key>crystals_small</key><dict><key>default</key><dict><key>product</key><string>com.zev.crystals1</string></dict>
  <key>consumable</key><true/><key>def_title</key><string>Handful</string><key>def_price</key><string>0.99 USD</string>
  <key>custom</key><dict><key>amount</key><integer>100</integer></dict></dict>
<key>crystals_small_promo</key><dict><key>default</key><dict><key>product</key><string>com.zev.crystals1</string></dict>
  <key>def_price</key><string>promo price</string></dict>
<key>no_product</key><dict><key>def_price</key><string>1.99 USD</string></dict>
<key>premium_pass</key><dict><key>ios_ipad</key><dict><key>product</key><string>com.zev.premium</string></dict>
  <key>default</key><dict><key>product</key><string>com.zev.other</string></dict><key>def_price</key><string>4.99 USD</string></dict>
<key>vip</key><dict><key>default</key><dict><key>product</key><string>com.zev.vip</string></dict><key>subscription</key><true/></dict>
</dict></dict>)");
}

// The value is pasted in without escaping, so it must not contain characters such as < or &.
inline std::string key(const std::string& name, const std::string& value) {
    return "<key>" + name + "</key><string>" + value + "</string>";
}

using Arg = std::pair<std::string, std::string>;

// The request's arguments, in order.
inline std::vector<Arg> argList(const support::RecordedRequest& request) {
    // Order and repeated keys are kept, so two requests can be compared as whole lists.
    std::vector<Arg> list;
    for (const auto& item : request.envelope.args()) list.emplace_back(item.key(), item.value());
    return list;
}

// The value of the argument with the key, if any.
inline std::optional<std::string> argOf(const std::vector<Arg>& args, const std::string& name) {
    // The first match wins. An absent argument gives nullopt, which a test can tell apart from one
    // sent with an empty value.
    for (const Arg& arg : args) {
        if (arg.first == name) return arg.second;
    }
    return std::nullopt;
}

// The game server's receipt check, answering the validation path: it takes only receipts the store issued for
// the product asked about, records each request's arguments in order, and answers what the test scripted.
class ReceiptValidator {
public:
    // Answered for a receipt the store never issued for the product.
    static constexpr int32_t kCodeUnknownReceipt = 282001;

    // A default Answer means accepted with no transaction id, which is what the validator gives
    // after reset() until a test scripts something else.
    struct Answer {
        int32_t code = 0;  // 0: accepted
        std::string transactionId;
    };
    static Answer accept(const std::string& transactionId = "") { return {0, transactionId}; }
    static Answer refuse(int32_t code) { return {code, ""}; }

    // Keeps a reference, so the store has to outlive the validator.
    explicit ReceiptValidator(const storekit::ScriptedStore& store) : mStore(store) {}

    void install(support::GameServer& server) {
        // The handler captures this, so the validator must stay alive and in place for as long as
        // the server may call it.
        server.setAnswerer(purchase::kValidationAction,
                           [this](const support::RecordedRequest& request) { return answer(request); });
    }
    void reset() {
        std::lock_guard<std::mutex> lock(mMutex);
        mNext.clear();
        mLasting = Answer{};
        mSeen.clear();
        mUnknown.clear();
    }
    // The answer of every request after the scripted ones.
    void answerAlways(const Answer& answer) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLasting = answer;
    }
    // The answer of the next request not yet scripted.
    void answerNext(const Answer& answer, int times = 1) {
        std::lock_guard<std::mutex> lock(mMutex);
        // Copies go to the back of the queue, so successive calls play out in call order. Two
        // refusals queued here followed by answerAlways(accept) give refuse, refuse, then accept
        // for every later issued receipt.
        for (int i = 0; i < times; ++i) mNext.push_back(answer);
    }
    // The arguments of each validation request, in arrival order.
    std::vector<std::vector<Arg>> seen() const {
        std::lock_guard<std::mutex> lock(mMutex);
        // Returns a copy made under the lock, so the caller can walk it while answer() appends.
        return mSeen;
    }
    // Receipts presented for a product the store did not issue them for.
    std::vector<std::string> unknownReceipts() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mUnknown;
    }

private:
    gs_protocol::Response answer(const support::RecordedRequest& request) {
        const std::vector<Arg> args = argList(request);
        const std::string product = argOf(args, "product_id").value_or("");
        const std::string receipt = argOf(args, "receipt_data").value_or("");
        // Asked before mMutex is taken, so the store is not called with the validator's lock held.
        const bool issued = mStore.isIssuedReceipt(receipt, product);
        Answer scripted;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mSeen.push_back(args);
            // An unknown receipt is recorded but takes nothing from the queue, so the scripted
            // answers stay matched to the valid requests.
            if (!issued) {
                mUnknown.push_back(receipt);
            } else if (!mNext.empty()) {
                scripted = mNext.front();
                mNext.pop_front();
            } else {
                scripted = mLasting;
            }
        }
        if (!issued) return support::GameServer::failure(kCodeUnknownReceipt, "PurchaseError", "unknown receipt");
        if (scripted.code != 0) return support::GameServer::failure(scripted.code, "PurchaseError", "refused");
        std::string fields;
        // Without an id the key is left out altogether, so the client gets a reply with no
        // transaction_id rather than an empty one.
        if (!scripted.transactionId.empty()) fields = key("transaction_id", scripted.transactionId);
        return support::GameServer::success(support::xmlPlist("<dict>" + fields + "</dict>"));
    }

    const storekit::ScriptedStore& mStore;
    mutable std::mutex mMutex;
    std::deque<Answer> mNext;
    Answer mLasting;
    std::vector<std::vector<Arg>> mSeen;
    std::vector<std::string> mUnknown;
};

struct Finished {
    int32_t result;
    std::string itemName;
    std::string transactionId;
};

}  // namespace purchase_rig

class PurchaseRig : public ServerRig {
protected:
    void SetUp() override {
        ServerRig::SetUp();
        // These lists are static and still hold the previous test's entries. Some tests also call
        // TearDown and SetUp in a loop, and their counts start from zero on each pass because of
        // this.
        finished().clear();
        productsUpdated() = 0;
        waitAlerts().clear();
        reachable() = 1;
        storage->writeFile(file::stData, "configs/purchases.plist", purchase_rig::purchasesDocument());
        store.addProduct({purchase_rig::kCrystals, "Crystal handful", 0.99, "$"});
        store.addProduct({purchase_rig::kPremium, "Premium pass", 4.99, "$"});
        validator.reset();
        validator.install(gameServer);
        platform::setGetNetworkReachabilityCallback([] { return reachable(); });
        platform::setShowWaitAlertCallback([](bool show) { waitAlerts().push_back(show); });
        event::subscribeHandler(EVENT_PURCHASE_FINISHED, &onFinished);
        event::subscribeHandler(EVENT_PURCHASE_PRODUCTS_UPDATED, &onProductsUpdated);
        purchase::init();
        center = std::make_unique<PurchaseCenter>(store);
        config::init();
    }

    void TearDown() override {
        // Runs for every test on this fixture: any receipt presented for a product it was not
        // issued for fails the test here, before the next SetUp clears the list.
        EXPECT_EQ(validator.unknownReceipts(), std::vector<std::string>{});
        // Takes things down in the reverse order of SetUp: configuration, centre, service, then
        // the handlers.
        config::shutdown();
        center.reset();
        purchase::shutdown();
        event::unsubscribeHandler(EVENT_PURCHASE_PRODUCTS_UPDATED, &onProductsUpdated);
        event::unsubscribeHandler(EVENT_PURCHASE_FINISHED, &onFinished);
        ServerRig::TearDown();
    }

    std::vector<support::RecordedRequest> validations() const {
        std::vector<support::RecordedRequest> found;
        for (const support::RecordedRequest& r : gameServer.requests()) {
            if (r.path == std::string("/") + purchase::kValidationAction) found.push_back(r);
        }
        return found;
    }

    // The centre over another store (one of the fixture's).
    void useStore(storekit::Store& other) {
        // Destroys the old centre first. Assigning the new one directly would construct it while
        // the old one still existed.
        center.reset();
        center = std::make_unique<PurchaseCenter>(other);
    }

    bool pumpUntilFinished(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        // The count is the total since SetUp, not since the last call, and extra results also
        // satisfy it. A test that cares about duplicates must check the size itself.
        return pumpUntil([count] { return finished().size() >= count; }, limit);
    }

    // Buys the item and lets the store take the payment.
    void buy(const char* item) {
        // A failed ASSERT leaves only this helper, and the calling test carries on. Exactly one
        // payment may be pending, so a payment left over from earlier also fails here.
        ASSERT_TRUE(purchase::start(item));
        store.answerProductRequests();
        ASSERT_EQ(store.pendingPayments(), 1u);
        ASSERT_TRUE(store.settlePayment(storekit::tsPurchased));
    }

    // The callbacks are static functions and captureless lambdas with no pointer to the fixture,
    // so what they record has to be reachable without one.
    static std::vector<purchase_rig::Finished>& finished() {
        static std::vector<purchase_rig::Finished> list;
        return list;
    }
    static int& productsUpdated() {
        static int count = 0;
        return count;
    }
    static std::vector<bool>& waitAlerts() {
        static std::vector<bool> list;
        return list;
    }
    static int32_t& reachable() {
        static int32_t value = 1;
        return value;
    }

    storekit::ScriptedStore store;
    // Bound to store, which must therefore stay declared above it.
    purchase_rig::ReceiptValidator validator{store};
    storekit::ScriptedStore emptyStore;
    storekit::UnavailableStore unavailableStore;
    // Declared after the stores it may be built over, so it is destroyed before them even if
    // TearDown did not reset it.
    std::unique_ptr<PurchaseCenter> center;

private:
    static void onFinished(unsigned char, void* data) {
        const auto* event = static_cast<const purchase::PurchaseFinished*>(data);
        // Copies the strings, so the entry does not depend on the event's data after the handler
        // returns.
        finished().push_back({event->result, event->itemName.c_str(), event->transactionId});
    }
    static void onProductsUpdated(unsigned char, void*) { ++productsUpdated(); }
};

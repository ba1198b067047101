// The payments journal: how an operation that paid closes, and what it says of one that kept a payment.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/payments/payments_observer.h"
#include "tests/support/log_capture.h"

namespace {

using payments::Operation;
using testing::HasSubstr;

// What the observer heard per unbalanced closing: the operation and the amounts kept of titan, energy, antimatter,
// crystals and experience.
std::vector<std::string>& heard() {
    static std::vector<std::string> lines;
    return lines;
}

void onUnbalanced(const char* operation, const int64_t (&kept)[payments::numCurrencies]) {
    std::string line = operation;
    for (const int64_t amount : kept) line += " " + std::to_string(amount);
    heard().push_back(line);
}

class PaymentsJournalTest : public testing::Test {
protected:
    void SetUp() override {
        heard().clear();
        payments_observer::install({&onUnbalanced});
    }
    void TearDown() override { payments_observer::remove(); }

    lifetime::LiveObject mBase;
};

TEST_F(PaymentsJournalTest, AnOperationClosesCompletedRefundedOrWithNothingPaid) {
    struct Case {
        const char* name;
        std::function<void(lifetime::LiveObject&, Operation&)> steps;
        std::vector<std::string> heard;  // by the observer
    };
    const Case cases[] = {
        {"completed",
         [](lifetime::LiveObject& base, Operation& op) {
             payments::record(base, payments::cTitan, -300);
             op.complete();
             payments::record(base, payments::cCrystals, -68);
         },
         {}},
        {"refunded",
         [](lifetime::LiveObject& base, Operation&) {
             payments::record(base, payments::cTitan, -300);
             payments::record(base, payments::cCrystals, -68);
             payments::record(base, payments::cTitan, 300);
             payments::record(base, payments::cCrystals, 68);
         },
         {}},
        {"nothing paid", [](lifetime::LiveObject&, Operation&) {}, {}},
        {"its base ended", [](lifetime::LiveObject& base, Operation&) {
             payments::record(base, payments::cCrystals, -68);
             base.endLife();
         }, {}},
        {"paid and stopped",
         [](lifetime::LiveObject& base, Operation&) {
             payments::record(base, payments::cTitan, -300);
             payments::record(base, payments::cCrystals, -68);
         },
         {"paid and stopped -300 0 0 -68 0"}},
        {"granted and stopped", [](lifetime::LiveObject& base, Operation&) {
             payments::record(base, payments::cAntimatter, 5);
         }, {"granted and stopped 0 0 5 0 0"}},
        {"experience taken back",
         [](lifetime::LiveObject& base, Operation&) {
             payments::record(base, payments::cExp, 146);
             payments::record(base, payments::cExp, -146);
         },
         {}},
        {"given back in part",
         [](lifetime::LiveObject& base, Operation&) {
             payments::record(base, payments::cEnergy, -100);
             payments::record(base, payments::cEnergy, 50);
         },
         {"given back in part 0 -50 0 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard().clear();
        lifetime::LiveObject base;
        const std::string log = support::logOf([&] {
            Operation op(base, c.name);
            c.steps(base, op);
        });
        EXPECT_EQ(heard(), c.heard);
        if (c.heard.empty()) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_THAT(log, HasSubstr(std::string("Payment of '") + c.name + "' neither completed nor refunded:"));
        }
    }
}

TEST_F(PaymentsJournalTest, TheErrorLineNamesWhatWasKept) {
    const std::string log = support::logOf([this] {
        Operation op(mBase, "building upgrade instantly");
        payments::record(mBase, payments::cTitan, -300);
        payments::record(mBase, payments::cCrystals, -68);
    });
    EXPECT_THAT(log, HasSubstr("Payment of 'building upgrade instantly' neither completed nor refunded: titan -300 "
                               "crystals -68\n"));
}

// A change goes to the innermost operation open for its base: an operation a script's call opens inside another
// closes on its own, and another base's payments are no operation's of this one.
TEST_F(PaymentsJournalTest, AChangeGoesToTheInnermostOperationOfItsBase) {
    lifetime::LiveObject other;
    {
        Operation outer(mBase, "outer");
        payments::record(mBase, payments::cCrystals, -10);
        {
            Operation inner(mBase, "inner");
            payments::record(mBase, payments::cTitan, -300);
            payments::record(other, payments::cCrystals, -7);
            inner.complete();
            EXPECT_EQ(inner.kept(payments::cTitan), -300);
            EXPECT_EQ(inner.kept(payments::cCrystals), 0);
        }
        EXPECT_EQ(outer.kept(payments::cTitan), 0);
        EXPECT_EQ(outer.kept(payments::cCrystals), -10);
        payments::record(mBase, payments::cCrystals, 10);
        EXPECT_TRUE(outer.hasPaid());
    }
    EXPECT_TRUE(heard().empty());

    const std::string log = support::logOf([this] {
        Operation outer(mBase, "outer");
        { Operation inner(mBase, "inner"); }
        payments::record(mBase, payments::cCrystals, -10);
    });
    EXPECT_EQ(heard(), (std::vector<std::string>{"outer 0 0 0 -10 0"}));
    EXPECT_THAT(log, HasSubstr("Payment of 'outer' neither"));
    EXPECT_THAT(log, testing::Not(HasSubstr("'inner'")));
}

TEST_F(PaymentsJournalTest, WithoutAnOpenOperationOrAnObserverAChangeIsNoFault) {
    payments::record(mBase, payments::cCrystals, -10);
    payments_observer::remove();
    const std::string log = support::logOf([this] {
        Operation op(mBase, "unheard");
        payments::record(mBase, payments::cCrystals, -10);
    });
    EXPECT_THAT(log, HasSubstr("Payment of 'unheard' neither completed nor refunded: crystals -10"));
    EXPECT_TRUE(heard().empty());
}

}  // namespace

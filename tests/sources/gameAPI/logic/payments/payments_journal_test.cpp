// The payments journal: how an operation that paid closes, what it says of one that kept a payment or whose
// refund the storages held short, and of a change made outside it.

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

// What the observer heard of refunds held short by the storages' room and of changes outside any entry.
std::vector<std::string>& capped() {
    static std::vector<std::string> lines;
    return lines;
}

void onRefundCapped(const char* operation, const int64_t (&notStored)[payments::numCurrencies]) {
    std::string line = operation;
    for (const int64_t amount : notStored) line += " " + std::to_string(amount);
    capped().push_back(line);
}

std::vector<std::string>& outside() {
    static std::vector<std::string> lines;
    return lines;
}

void onOutside(payments::Currency currency, int64_t amount) {
    outside().push_back(std::string(payments::currencyName(currency)) + " " + std::to_string(amount));
}

class PaymentsJournalTest : public testing::Test {
protected:
    void SetUp() override {
        heard().clear();
        capped().clear();
        outside().clear();
        payments_observer::install({&onUnbalanced, &onRefundCapped, &onOutside});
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

// The journal holds what the storages took and gave. A refund asked back whole that their room held short is
// told as such, with what was not stored; one not even asked back whole is a payment kept.
TEST_F(PaymentsJournalTest, ARefundTheStoragesHeldShortIsToldWithWhatWasNotStored) {
    std::string log = support::logOf([this] {
        Operation op(mBase, "building upgrade instantly");
        payments::record(mBase, payments::cTitan, -34920);
        payments::record(mBase, payments::cCrystals, -7);
        payments::record(mBase, payments::cTitan, 34920, 22948);
        payments::record(mBase, payments::cCrystals, 7);
        EXPECT_EQ(op.kept(payments::cTitan), -11972);
        EXPECT_EQ(op.capped(payments::cTitan), 11972);
    });
    EXPECT_EQ(capped(), (std::vector<std::string>{"building upgrade instantly 11972 0 0 0 0"}))
        << "told as what was not stored";
    EXPECT_TRUE(heard().empty());
    EXPECT_THAT(log, HasSubstr("Refund of 'building upgrade instantly' held short by the storages' room, not "
                               "stored: titan 11972\n"));

    capped().clear();
    log = support::logOf([this] {
        Operation op(mBase, "building upgrade cancel");
        payments::record(mBase, payments::cTitan, -1000);
        payments::record(mBase, payments::cTitan, 500, 200);
    });
    EXPECT_TRUE(capped().empty());
    EXPECT_EQ(heard(), (std::vector<std::string>{"building upgrade cancel -800 0 0 0 0"}));

    // A completed operation's grant that did not fit follows the storage rule: nothing to tell.
    heard().clear();
    log = support::logOf([this] {
        Operation op(mBase, "quest reward claim");
        payments::record(mBase, payments::cTitan, 5000, 0);
        op.complete();
    });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(capped().empty());
}

// Entries completed by what they apply stand as made; a script's own change inside an operation's callback is an
// entry of its own, so the operation that stops and gives back what it paid closes quiet.
TEST_F(PaymentsJournalTest, EntriesOfTheirOwnKindsStandAsMade) {
    const std::string log = support::logOf([this] {
        for (const payments::Kind kind :
             {payments::Kind::serverAnswer, payments::Kind::serverClock, payments::Kind::script}) {
            Operation entry(mBase, "applied", kind);
            EXPECT_TRUE(entry.isCompleted());
            payments::record(mBase, payments::cCrystals, 25);
        }
        Operation upgrade(mBase, "building upgrade instantly");
        payments::record(mBase, payments::cTitan, -300);
        {
            Operation grant(mBase, "script resource change", payments::Kind::script);
            payments::record(mBase, payments::cTitan, 500);
            payments::record(mBase, payments::cCrystals, 7);
        }
        payments::record(mBase, payments::cTitan, 300);
        EXPECT_EQ(upgrade.kept(payments::cTitan), 0);
        EXPECT_EQ(upgrade.kept(payments::cCrystals), 0);
    });
    EXPECT_EQ(log, "");
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(outside().empty());
}

// A change with no entry open for its base is a paying line outside the journal: the observer hears of it.
TEST_F(PaymentsJournalTest, AChangeOutsideAnyEntryIsHeard) {
    lifetime::LiveObject other;
    {
        Operation op(other, "another base's");
        payments::record(mBase, payments::cTitan, 500, 120);
        payments::record(other, payments::cCrystals, -5);
        op.complete();
    }
    EXPECT_EQ(outside(), (std::vector<std::string>{"titan 500"}));
}

TEST_F(PaymentsJournalTest, WithoutAnOpenOperationOrAnObserverAChangeIsNoFault) {
    payments_observer::remove();
    payments::record(mBase, payments::cCrystals, -10);
    const std::string log = support::logOf([this] {
        Operation op(mBase, "unheard");
        payments::record(mBase, payments::cCrystals, -10);
    });
    EXPECT_THAT(log, HasSubstr("Payment of 'unheard' neither completed nor refunded: crystals -10"));
    EXPECT_TRUE(heard().empty());
}

}  // namespace

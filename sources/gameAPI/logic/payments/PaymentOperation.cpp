/*
 * Does the journal's bookkeeping: record() adds a change to an open entry, and close() decides
 * what an uncompleted entry reports when it is destroyed. Open entries form a stack through
 * sInnermost and mOuter, which record() walks outwards.
 */
#include "sources/gameAPI/logic/payments/PaymentOperation.h"

#include <cinttypes>
#include <cstdio>

#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/payments/payments_observer.h"

namespace {

// " titan 300 crystals -68" of the nonzero amounts.
template <size_t N>
void describe(const int64_t (&amounts)[payments::numCurrencies], char (&text)[N]) {
    text[0] = '\0';
    int length = 0;
    // snprintf returns the length it wanted, so length can pass N once the text is cut; this test
    // then stops the loop before N - length wraps round.
    for (int32_t c = 0; c < payments::numCurrencies && length < static_cast<int>(N); ++c) {
        if (amounts[c] == 0) continue;
        length += std::snprintf(text + length, N - static_cast<size_t>(length), " %s %" PRId64,
                                payments::currencyName(static_cast<payments::Currency>(c)), amounts[c]);
    }
}

}  // namespace

namespace payments {

void Operation::close() const {
    char text[128];
    // Tested first because a capped refund is unbalanced too and would otherwise be reported as a
    // lost payment.
    if (isRefundCapped()) {
        describe(mCapped, text);
        ZEV_LOG_ERROR("Refund of '%s' held short by the storages' room, not stored:%s\n", mName, text);
        payments_observer::onRefundCapped(mName, mCapped);
        return;
    }
    if (!isUnbalanced()) return;
    describe(mKept, text);
    ZEV_LOG_ERROR("Payment of '%s' neither completed nor refunded:%s\n", mName, text);
    payments_observer::onUnbalanced(mName, mKept);
}

bool Operation::isUnbalanced() const {
    if (mCompleted || !mPaid || mBase.hasEnded()) return false;
    for (const int64_t amount : mKept)
        if (amount != 0) return true;
    return false;
}

bool Operation::isRefundCapped() const {
    if (!isUnbalanced()) return false;
    bool capped = false;
    for (int32_t c = 0; c < numCurrencies; ++c) {
        // Pay 300, ask 300 back and store 220: kept is -80, capped is 80, and the sum is 0. One
        // currency with another sum makes the whole entry an ordinary loss.
        if (mKept[c] + mCapped[c] != 0) return false;
        capped = capped || mCapped[c] != 0;
    }
    return capped;
}

void record(const lifetime::LiveObject& base, Currency currency, int64_t asked, int64_t made) {
    if (currency < 0 || currency >= numCurrencies || (asked == 0 && made == 0)) return;
    for (Operation* operation = Operation::sInnermost; operation; operation = operation->mOuter) {
        // Entries of other bases are passed over, not taken as the end; bases are compared by
        // address.
        if (&operation->mBase != &base) continue;
        operation->mKept[currency] += made;
        // A grant of 100 that stores 60 adds 40. Spending has a negative made and adds nothing.
        if (asked > made && made >= 0) operation->mCapped[currency] += asked - made;
        operation->mPaid = true;
        return;
    }
    payments_observer::onOutside(currency, asked);
}

}  // namespace payments

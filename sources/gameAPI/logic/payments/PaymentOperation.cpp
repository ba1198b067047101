#include "sources/gameAPI/logic/payments/PaymentOperation.h"

#include <cinttypes>
#include <cstdio>

#include "ZEVEngine/native/core/zev_log.h"
#include "sources/gameAPI/logic/payments/payments_observer.h"

namespace {

// The innermost open operation; each holds the one it opened inside.
payments::Operation* gInnermost = nullptr;

}  // namespace

namespace payments {

Operation::Operation(const lifetime::LiveObject& base, const char* name)
    : mBase(base), mName(name), mOuter(gInnermost) {
    gInnermost = this;
}

Operation::~Operation() {
    gInnermost = mOuter;
    if (!isUnbalanced()) return;
    char kept[128] = "";
    int length = 0;
    for (int32_t c = 0; c < numCurrencies && length < static_cast<int>(sizeof(kept)); ++c) {
        if (mKept[c] == 0) continue;
        length += std::snprintf(kept + length, sizeof(kept) - static_cast<size_t>(length), " %s %" PRId64,
                                currencyName(static_cast<Currency>(c)), mKept[c]);
    }
    ZEV_LOG_ERROR("Payment of '%s' neither completed nor refunded:%s\n", mName, kept);
    payments_observer::onUnbalanced(mName, mKept);
}

bool Operation::isUnbalanced() const {
    if (mCompleted || !mPaid || mBase.hasEnded()) return false;
    for (const int64_t amount : mKept)
        if (amount != 0) return true;
    return false;
}

void record(const lifetime::LiveObject& base, Currency currency, int64_t amount) {
    if (currency < 0 || currency >= numCurrencies || amount == 0) return;
    for (Operation* operation = gInnermost; operation; operation = operation->mOuter) {
        if (&operation->mBase != &base) continue;
        operation->mKept[currency] += amount;
        operation->mPaid = true;
        return;
    }
}

}  // namespace payments

#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "sources/gameAPI/logic/payments/Currency.h"

// The payments journal. An operation of the base that pays or grants opens a payments::Operation around its steps,
// and the base's economy records every change it makes into the innermost operation open for that base. The
// operation closes (at its end of scope) in one of three ways:
//   - completed: its request or action went on the wire (complete()), so what was paid stands;
//   - refunded: every amount paid was given back;
//   - nothing paid.
// Closing any other way loses a payment: the journal logs an error and tells the payments observer. What an ended
// base paid went with the base and is no fault. Main thread only.
namespace payments {

class Operation {
public:
    Operation(const lifetime::LiveObject& base, const char* name);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Its request or action was queued or sent: what was paid stands.
    void complete() { mCompleted = true; }
    bool isCompleted() const { return mCompleted; }
    // What it kept of the currency so far: spent below zero, granted above.
    int64_t kept(Currency currency) const { return mKept[currency]; }
    // Some change was recorded, though it may have been given back since.
    bool hasPaid() const { return mPaid; }

private:
    friend void record(const lifetime::LiveObject& base, Currency currency, int64_t amount);

    // Neither completed nor refunded while its base stands.
    bool isUnbalanced() const;

    const lifetime::LiveObject& mBase;
    const char* mName;
    Operation* mOuter;
    int64_t mKept[numCurrencies] = {};
    bool mPaid = false;
    bool mCompleted = false;
};

// The base's economy made the change (spent below zero, granted above): it goes to the innermost operation open
// for that base, or nowhere when none is.
void record(const lifetime::LiveObject& base, Currency currency, int64_t amount);

}  // namespace payments

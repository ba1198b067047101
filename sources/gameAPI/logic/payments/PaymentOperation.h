#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "sources/gameAPI/logic/payments/Currency.h"

// The payments journal. Every line of the base that pays or grants opens an entry (payments::Operation) around
// its steps, and the base's economy records every change it made (what the storages took or gave, not what was
// asked) into the innermost entry open for that base. An entry's kind says what completes it:
//   - a request: its request or action went on the wire (complete()), or every amount paid was given back, or
//     nothing was paid;
//   - a server's answer, the server's clock or a script's own change: the change stands as made, completed from the
//     start.
// Closing any other way loses a payment: the journal logs an error and tells the payments observer. A refund
// asked back whole that the storages could not hold whole (the storage rule stores what fits) records the cap:
// it is logged and told apart. What an ended base paid went with the base and is no fault. A change made with no
// entry open for its base is a line outside the journal: the observer hears of it. Main thread only.
namespace payments {

enum class Kind : uint8_t {
    request,
    serverAnswer,
    serverClock,
    script,
};

class Operation {
public:
    // Opening and closing an entry that paid nothing or is complete cost next to nothing: entries stand around
    // every step of the base's processes.
    Operation(const lifetime::LiveObject& base, const char* name, Kind kind = Kind::request)
        : mBase(base), mName(name), mOuter(sInnermost), mCompleted(kind != Kind::request) {
        sInnermost = this;
    }
    ~Operation() {
        sInnermost = mOuter;
        if (mPaid && !mCompleted) close();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Its request or action was queued or sent: what was paid stands.
    void complete() { mCompleted = true; }
    bool isCompleted() const { return mCompleted; }
    // What it kept of the currency so far: spent below zero, granted above.
    int64_t kept(Currency currency) const { return mKept[currency]; }
    // What its grants asked for beyond what the storages could take.
    int64_t capped(Currency currency) const { return mCapped[currency]; }
    // Some change was recorded, though it may have been given back since.
    bool hasPaid() const { return mPaid; }

private:
    friend void record(const lifetime::LiveObject& base, Currency currency, int64_t asked, int64_t made);

    // Logs and tells what an entry that paid and was not completed kept, if anything.
    void close() const;
    // Neither completed nor refunded while its base stands; a refund only the storages' room held short is not.
    bool isUnbalanced() const;
    bool isRefundCapped() const;

    // The innermost open entry; each holds the one it opened inside.
    static inline Operation* sInnermost = nullptr;

    const lifetime::LiveObject& mBase;
    const char* mName;
    Operation* mOuter;
    int64_t mKept[numCurrencies] = {};
    int64_t mCapped[numCurrencies] = {};
    bool mPaid = false;
    bool mCompleted = false;
};

// The base's economy was asked for a change and made `made` of it (spent below zero, granted above): it goes to
// the innermost entry open for that base.
void record(const lifetime::LiveObject& base, Currency currency, int64_t asked, int64_t made);
inline void record(const lifetime::LiveObject& base, Currency currency, int64_t amount) {
    record(base, currency, amount, amount);
}

}  // namespace payments

#pragma once

#include <cstdint>

#include "sources/gameAPI/logic/payments/Currency.h"

// Who hears what the payments journal finds (a fault search, a test). Without one installed nobody does: the
// journal's error lines are all.
namespace payments_observer {

struct Observer {
    // An entry closed with a payment neither completed nor refunded: its name and what it kept of each currency
    // (spent below zero, granted above).
    void (*onUnbalanced)(const char* operation, const int64_t (&kept)[payments::numCurrencies]) = nullptr;
    // An entry's refund, asked back whole, was held short by the storages' room: what was not stored.
    void (*onRefundCapped)(const char* operation, const int64_t (&notStored)[payments::numCurrencies]) = nullptr;
    // The economy changed with no entry open for its base: a paying line outside the journal.
    void (*onOutside)(payments::Currency currency, int64_t amount) = nullptr;
};

void install(const Observer& observer);
void remove();

void onUnbalanced(const char* operation, const int64_t (&kept)[payments::numCurrencies]);
void onRefundCapped(const char* operation, const int64_t (&notStored)[payments::numCurrencies]);
void onOutside(payments::Currency currency, int64_t amount);

}  // namespace payments_observer

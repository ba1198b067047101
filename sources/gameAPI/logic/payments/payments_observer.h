#pragma once

#include <cstdint>

#include "sources/gameAPI/logic/payments/Currency.h"

// Who hears of an operation that closed with a payment neither completed nor refunded (a fault search, a test).
// Without one installed nobody does: the journal's error line is all.
namespace payments_observer {

struct Observer {
    // The operation's name and what it kept of each currency (spent below zero, granted above).
    void (*onUnbalanced)(const char* operation, const int64_t (&kept)[payments::numCurrencies]) = nullptr;
};

void install(const Observer& observer);
void remove();

void onUnbalanced(const char* operation, const int64_t (&kept)[payments::numCurrencies]);

}  // namespace payments_observer

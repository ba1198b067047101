/*
 * Keeps one program-wide set of callbacks and forwards the journal's findings to it. A null
 * callback is skipped, so an observer may listen to some findings only; install replaces the whole
 * set and remove empties it.
 */
#include "sources/gameAPI/logic/payments/payments_observer.h"

namespace {

payments_observer::Observer gObserver;

}  // namespace

namespace payments_observer {

void install(const Observer& observer) { gObserver = observer; }
void remove() { gObserver = Observer{}; }

void onUnbalanced(const char* operation, const int64_t (&kept)[payments::numCurrencies]) {
    if (gObserver.onUnbalanced) gObserver.onUnbalanced(operation, kept);
}

void onRefundCapped(const char* operation, const int64_t (&notStored)[payments::numCurrencies]) {
    if (gObserver.onRefundCapped) gObserver.onRefundCapped(operation, notStored);
}

void onOutside(payments::Currency currency, int64_t amount) {
    if (gObserver.onOutside) gObserver.onOutside(currency, amount);
}

}  // namespace payments_observer

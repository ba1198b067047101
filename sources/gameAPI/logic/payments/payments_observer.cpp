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

}  // namespace payments_observer

#pragma once

#include <cstdint>

// The engine's numbered event bus: fire() calls every subscriber of the number at once, newest first.
// The bus's lock guards its lists only and is never held while a subscriber runs, so modules may subscribe
// and fire under their own locks and take them in their handlers without ordering against the bus.
namespace event {

constexpr int32_t kNumEvents = 256;
constexpr uint32_t kMaxSubscriptions = 8192;

class Listener {
public:
    virtual void onEvent(unsigned char event, void* data) = 0;

protected:
    ~Listener() = default;
};

using Handler = void (*)(unsigned char event, void* data);

void init();
void shutdown();

void subscribe(unsigned char event, Listener* listener);
void subscribeHandler(unsigned char event, Handler handler);
// Removes one subscription of the listener (handler) to the event; an absent one is no error.
void unsubscribe(unsigned char event, Listener* listener);
void unsubscribeHandler(unsigned char event, Handler handler);

// Delivers the event on the calling thread; data is valid only during the delivery.
void fire(unsigned char event, void* data);

}  // namespace event

#pragma once

#include <cstdint>

// Something that changes over time: it sits in one of the numbered update queues and is stepped each frame.
class Vary {
public:
    Vary() = default;
    Vary(const Vary&) = delete;
    Vary& operator=(const Vary&) = delete;
    // Leaves its queue (without onRemovedFromQueue).
    virtual ~Vary();

    // Answers false to leave the queue.
    virtual bool update(float step) = 0;
    // Called after the queue dropped the object; one-shot objects delete themselves here.
    virtual void onRemovedFromQueue() = 0;

    int32_t _getQueue() const { return mQueue; }
    void _setQueue(int32_t queue) { mQueue = queue; }

private:
    int32_t mQueue = -1;
};

namespace vary {

constexpr int32_t kNumQueues = 32;
constexpr uint32_t kMaxHandlers = 32;

struct VaryQueueDesc {
    uint32_t capacity;
    float minStep;
    float maxStep;
    char name[32];
};

using HandlerCallback = void (*)(float step);

// A plain callback in a queue; it comes from the module's handler pool.
class VaryHandler : public Vary {
public:
    explicit VaryHandler(HandlerCallback callback) : mCallback(callback) {}
    bool update(float step) override;
    void onRemovedFromQueue() override;
    HandlerCallback getCallback() const { return mCallback; }

private:
    HandlerCallback mCallback;
};

void init();
void shutdown();

// Takes the handler out of its queue and the handler list and returns it to the pool.
void _removeVaryHandler(VaryHandler* handler);

bool createQueue(int32_t index, const VaryQueueDesc& desc);
void destroyQueue(int32_t index);
bool hasQueue(int32_t index);

bool addToQueue(Vary* object, int32_t index);
void removeFromQueue(Vary* object);
void clearQueue(int32_t index);

bool addHandler(HandlerCallback callback, int32_t index);
void removeHandler(HandlerCallback callback);

// One frame of every queue, in slot order.
void update(float frameTime);

void setQueueSpeed(int32_t index, float speed);
float getQueueSpeed(int32_t index);
Vary** getQueueObjects(int32_t index, int32_t& count);
float getTotalUpdateTimeMs();

}  // namespace vary

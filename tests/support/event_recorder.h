#pragma once

// Records the events the engine posts, in delivery order: each delivery's number and, for the events it is told
// to copy, a copy of what the data points to (the data lives only during the delivery). Main thread only; it
// listens between event::init and event::shutdown, which ends its subscriptions (see detach; the engine rig
// does it for its recorder, which hears the events posted while the engine shuts down).

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "tests/support/pump.h"

namespace support {

class EventRecorder final : public event::Listener {
public:
    // Copies what a delivery's data holds; an empty std::any records the number alone.
    using Copy = std::function<std::any(unsigned char event, void* data)>;

    struct Entry {
        unsigned char event;
        std::any data;
    };

    EventRecorder() = default;
    ~EventRecorder() { stop(); }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    void listen(std::initializer_list<unsigned char> events, const Copy& copy = nullptr) {
        for (unsigned char number : events) listen(number, copy);
    }
    void listen(unsigned char number, const Copy& copy = nullptr) {
        if (!isListening(number)) {
            event::subscribe(number, this);
            mListening.push_back(number);
        }
        mCopies[number] = copy;
    }
    // Unsubscribes from every event; the record stays.
    void stop() {
        for (unsigned char number : mListening) event::unsubscribe(number, this);
        mListening.clear();
        for (Copy& copy : mCopies) copy = nullptr;
    }

    // The event bus went down and took the subscriptions with it; listen again after the next event::init.
    void detach() {
        mListening.clear();
        for (Copy& copy : mCopies) copy = nullptr;
    }

    const std::vector<Entry>& entries() const { return mEntries; }
    void clear() { mEntries.clear(); }

    // The numbers delivered, oldest first.
    std::vector<int> numbers() const {
        std::vector<int> list;
        for (const Entry& e : mEntries) list.push_back(e.event);
        return list;
    }
    size_t count(unsigned char number) const {
        size_t n = 0;
        for (const Entry& e : mEntries) n += e.event == number;
        return n;
    }
    // The copies of type T, of one event or (without a number) of all, oldest first.
    template <typename T>
    std::vector<T> dataOf(int number = -1) const {
        std::vector<T> list;
        for (const Entry& e : mEntries) {
            if (number >= 0 && e.event != number) continue;
            if (const T* data = std::any_cast<T>(&e.data)) list.push_back(*data);
        }
        return list;
    }

    // Frames of update until the event has been delivered `times` times in all; false when the limit passes first.
    bool pumpUntilSeen(unsigned char number, size_t times = 1, std::chrono::milliseconds limit = kWaitLimit,
                       void (*update)(float) = &vary::update) const {
        return pumpUntil([&] { return count(number) >= times; }, limit, update);
    }

    void onEvent(unsigned char number, void* data) override {
        const Copy& copy = mCopies[number];
        mEntries.push_back({number, copy ? copy(number, data) : std::any()});
    }

private:
    bool isListening(unsigned char number) const {
        for (unsigned char listened : mListening) {
            if (listened == number) return true;
        }
        return false;
    }

    std::vector<unsigned char> mListening;
    Copy mCopies[event::kNumEvents];
    std::vector<Entry> mEntries;
};

}  // namespace support

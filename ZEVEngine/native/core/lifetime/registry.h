#pragma once

#include <cstddef>
#include <cstdint>

// The registry of live objects a script can end: each is listed with its kind's name and its kind's end verb
// from its start until it ends (or is destroyed), so that a fault search can end any of them at random. Entering
// and leaving cost O(1). Main thread only.
namespace lifetime {

class Registered {
public:
    // Ends the object through its kind's own verb, the one scripts use; false when it did nothing.
    using EndFunction = bool (*)(Registered& object);

    // Lists the object as a live one of the kind (a name with static storage); a listed object keeps its listing.
    void enlist(const char* kind, EndFunction end);
    // Takes it off the list; its end does so.
    void delist();
    bool isListed() const { return mSlot != kUnlisted; }

protected:
    Registered() = default;
    // A copy is another object, listed only when it enlists itself.
    Registered(const Registered&) {}
    Registered& operator=(const Registered&) { return *this; }
    ~Registered() { delist(); }

private:
    static constexpr size_t kUnlisted = SIZE_MAX;
    friend bool end(Registered* object);
    friend const char* liveKindAt(size_t index);
    friend void endAll();

    size_t mSlot = kUnlisted;
    const char* mKind = nullptr;
    EndFunction mEnd = nullptr;
};

// The end verb of every listed object: ends it through its kind's verb. False for null and for an object that is
// not listed (it ended already).
bool end(Registered* object);

// How many objects stand now.
size_t liveCount();
// The kind of the listed object at the index; null when out of range.
const char* liveKindAt(size_t index);
// The listed object at the index; null when out of range.
const Registered* liveAt(size_t index);
// Ends the listed object at the index through its kind's verb; false when out of range or it did nothing. Ending one
// may end others (what it owns), so indexes are good until the next end.
bool endLiveAt(size_t index);

// The teardown's first act: ends every listed object through its kind's verb, so that what the scripts kept to the
// end goes before the modules and pools it lives in. One whose verb ends nothing now is only taken off the list.
// Silent: what the scripts kept is theirs to keep, not a leak.
void endAll();

}  // namespace lifetime

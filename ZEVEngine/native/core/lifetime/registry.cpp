#include "ZEVEngine/native/core/lifetime/registry.h"

#include <vector>

namespace lifetime {
namespace {

// Ends by endAll before the rest is only taken off the list.
constexpr size_t kMostEndRounds = 1 << 20;

// Never destroyed: objects owned by other statics may still leave it while the program exits.
std::vector<Registered*>& listed() {
    static auto* list = new std::vector<Registered*>;
    return *list;
}

}  // namespace

void Registered::enlist(const char* kind, EndFunction end) {
    if (isListed() || !kind || !end) return;
    std::vector<Registered*>& list = listed();
    mSlot = list.size();
    mKind = kind;
    mEnd = end;
    list.push_back(this);
}

void Registered::delist() {
    if (!isListed()) return;
    std::vector<Registered*>& list = listed();
    // The last one takes the freed slot.
    Registered* last = list.back();
    list[mSlot] = last;
    last->mSlot = mSlot;
    list.pop_back();
    mSlot = kUnlisted;
}

bool end(Registered* object) {
    if (!object || !object->isListed()) return false;
    return object->mEnd(*object);
}

size_t liveCount() { return listed().size(); }

const char* liveKindAt(size_t index) { return index < liveCount() ? listed()[index]->mKind : nullptr; }

const Registered* liveAt(size_t index) { return index < liveCount() ? listed()[index] : nullptr; }

bool endLiveAt(size_t index) { return index < liveCount() && end(listed()[index]); }

void endAll() {
    std::vector<Registered*>& list = listed();
    // Each round takes one object off the list (an end may enlist others: the bound stops a verb that always does).
    for (size_t rounds = 0; !list.empty() && rounds < kMostEndRounds; ++rounds) {
        // The newest first: what was made on top of an object ends before it.
        Registered* last = list.back();
        if (!end(last))
            last->delist();
        else if (!list.empty() && list.back() == last)
            last->delist();  // ended, and still listed
    }
    while (!list.empty()) list.back()->delist();
}

}  // namespace lifetime

#include "ZEVEngine/native/core/lifetime/graveyard.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "ZEVEngine/native/core/zev_log.h"

namespace graveyard {
namespace {

struct Grave {
    void* object;
    FreeFunction free;
};

// The buried objects by address, open addressing with linear probing; its storage is kept between sweeps, so a
// frame's burials allocate nothing once it has grown.
class AddressSet {
public:
    // False when the address is in already.
    bool insert(void* object) {
        if ((mCount + 1) * 2 > mSlots.size()) grow();
        size_t slot = home(object);
        for (; mSlots[slot]; slot = next(slot))
            if (mSlots[slot] == object) return false;
        mSlots[slot] = object;
        ++mCount;
        return true;
    }

    void erase(void* object) {
        if (mSlots.empty()) return;
        size_t hole = home(object);
        for (; mSlots[hole] != object; hole = next(hole))
            if (!mSlots[hole]) return;
        mSlots[hole] = nullptr;
        --mCount;
        // Moves back each later entry of the run that the hole would cut off from its home slot.
        for (size_t slot = next(hole); mSlots[slot]; slot = next(slot)) {
            const size_t want = home(mSlots[slot]);
            const bool reachable = hole < slot ? (want > hole && want <= slot) : (want > hole || want <= slot);
            if (reachable) continue;
            mSlots[hole] = mSlots[slot];
            mSlots[slot] = nullptr;
            hole = slot;
        }
    }

private:
    size_t home(const void* object) const {
        return static_cast<size_t>(((reinterpret_cast<uintptr_t>(object) >> 3) * 0x9E3779B97F4A7C15ull) >> mShift);
    }
    size_t next(size_t slot) const { return (slot + 1) & (mSlots.size() - 1); }

    void grow() {
        const size_t size = mSlots.empty() ? 64 : mSlots.size() * 2;
        std::vector<void*> old(size, nullptr);
        old.swap(mSlots);
        mShift = 64 - static_cast<unsigned>(std::countr_zero(size));
        mCount = 0;
        for (void* object : old)
            if (object) insert(object);
    }

    std::vector<void*> mSlots;
    size_t mCount = 0;
    unsigned mShift = 0;  // 64 less the bits of the slot count
};

struct Yard {
    std::vector<Grave> graves;
    std::vector<Grave> round;  // the graves a sweep frees now
    AddressSet buried;         // the objects of graves and round
    bool sweeping = false;
};

// Never destroyed: objects owned by other statics may still be ended while the program exits.
Yard& yard() {
    static auto* instance = new Yard;
    return *instance;
}

}  // namespace

void bury(void* object, FreeFunction free) {
    if (!object || !free) return;
    Yard& y = yard();
    if (!y.buried.insert(object)) {
        ZEV_LOG_ERROR("graveyard: an object was ended twice\n");
        return;
    }
    y.graves.push_back({object, free});
}

void sweep() {
    Yard& y = yard();
    if (y.sweeping) return;  // a free that sweeps: the running sweep takes what it buries
    y.sweeping = true;
    // A free may end and bury more (a building's processes); each round takes what is there now.
    while (!y.graves.empty()) {
        y.round.swap(y.graves);
        for (const Grave& grave : y.round) {
            // Its memory may be taken and buried again by the frees after it.
            y.buried.erase(grave.object);
            grave.free(grave.object);
        }
        y.round.clear();
    }
    y.sweeping = false;
}

size_t buried() { return yard().graves.size(); }

}  // namespace graveyard

#include "ZEVEngine/native/core/lifetime/graveyard.h"

#include <unordered_set>
#include <vector>

#include "ZEVEngine/native/core/zev_log.h"

namespace graveyard {
namespace {

struct Grave {
    void* object;
    FreeFunction free;
};

struct Yard {
    std::vector<Grave> graves;
    std::unordered_set<void*> buried;  // the objects of graves, so that a second burial is found at once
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
    if (!y.buried.insert(object).second) {
        ZEV_LOG_ERROR("graveyard: an object was ended twice\n");
        return;
    }
    y.graves.push_back({object, free});
}

void sweep() {
    Yard& y = yard();
    // A free may end and bury more (a building's processes); each round takes what is there now.
    while (!y.graves.empty()) {
        std::vector<Grave> round;
        round.swap(y.graves);
        for (const Grave& grave : round) {
            // Its memory may be taken and buried again by the frees after it.
            y.buried.erase(grave.object);
            grave.free(grave.object);
        }
    }
}

size_t buried() { return yard().graves.size(); }

}  // namespace graveyard

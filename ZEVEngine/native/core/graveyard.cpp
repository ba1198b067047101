#include "ZEVEngine/native/core/graveyard.h"

#include <algorithm>
#include <vector>

#include "ZEVEngine/native/core/zev_log.h"

namespace graveyard {
namespace {

struct Grave {
    void* object;
    FreeFunction free;
};

// Never destroyed: objects owned by other statics may still be ended while the program exits.
std::vector<Grave>& graves() {
    static auto* list = new std::vector<Grave>;
    return *list;
}

}  // namespace

void bury(void* object, FreeFunction free) {
    if (!object || !free) return;
    std::vector<Grave>& list = graves();
    if (std::any_of(list.begin(), list.end(), [object](const Grave& g) { return g.object == object; })) {
        ZEV_LOG_ERROR("graveyard: an object was ended twice\n");
        return;
    }
    list.push_back({object, free});
}

void sweep() {
    std::vector<Grave>& list = graves();
    // A free may end and bury more (a building's processes); each round takes what is there now.
    while (!list.empty()) {
        std::vector<Grave> round;
        round.swap(list);
        for (const Grave& grave : round) grave.free(grave.object);
    }
}

size_t buried() { return graves().size(); }

}  // namespace graveyard

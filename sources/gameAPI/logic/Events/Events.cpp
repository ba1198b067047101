/*
 * Copies the events of a profile message into an array it owns and hands them out by index. load
 * replaces the whole list, and getInfo is the one range check behind the three field getters.
 * Pointers and texts handed out end with the next load or clear.
 */
#include "sources/gameAPI/logic/Events/Events.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

Events::Events(gameAPI::StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase); }

Events::~Events() { clear(); }

// May run repeatedly: deleting a null array does nothing, and the count goes to 0 together with
// the pointer.
void Events::clear() {
    delete[] mInfos;
    mInfos = nullptr;
    mNumInfos = 0;
}

bool Events::load(const game_logic::profile_data::ProfileData* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    // Comes after the null check, so a missing message keeps the old list, while a message without
    // events empties it.
    clear();
    const int32_t count = info->events_size();
    if (count == 0) return true;
    mInfos = new Info[count];
    mNumInfos = count;
    for (int32_t i = 0; i < count; ++i) {
        const auto& event = info->events(i);
        // Texts are cut to 31 characters.
        mInfos[i].type = event.type().c_str();
        mInfos[i].time = event.time();
        mInfos[i].action = event.action().c_str();
    }
    return true;
}

const Events::Info* Events::getInfo(int32_t index) const {
    if (index < 0 || index >= mNumInfos) {
        __zev_assert(__FILE__, __LINE__, "index < mNumInfos");
        return nullptr;
    }
    return &mInfos[index];
}

const char* Events::getType(int32_t index) const {
    const Info* info = getInfo(index);
    return info ? info->type.c_str() : "";
}

uint32_t Events::getTime(int32_t index) const {
    const Info* info = getInfo(index);
    return info ? info->time : 0;
}

const char* Events::getAction(int32_t index) const {
    const Info* info = getInfo(index);
    return info ? info->action.c_str() : "";
}

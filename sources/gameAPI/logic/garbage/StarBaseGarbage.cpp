/*
 * Keeps the base's list of garbage, which has limited room, and fills it from the profile. Piles
 * add and remove themselves through these methods, so code that makes one need not store it.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

// Called from the pile's constructor. Null, a pile already listed and a full list are all refused,
// and the factory then deletes the pile.
bool StarBase::addGarbage(Garbage* garbage) {
    if (!garbage || mGarbages.indexOf(garbage) >= 0 || !mGarbages.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "mGarbages.canAdd()");
        return false;
    }
    return mGarbages.add(garbage);
}

void StarBase::removeGarbage(Garbage* garbage) {
    const int32_t index = mGarbages.indexOf(garbage);
    ZEV_ASSERT(index >= 0);
    if (index >= 0) mGarbages.removeAt(static_cast<uint32_t>(index));
}

Garbage* StarBase::getGarbage(int32_t index) const {
    return index >= 0 && index < getGarbagesCount() ? mGarbages[static_cast<uint32_t>(index)] : nullptr;
}

Garbage* StarBase::getGarbageByUID(int32_t uid) const {
    for (Garbage* garbage : mGarbages)
        if (garbage->getUID() == uid) return garbage;
    return nullptr;
}

Garbage* StarBase::createGarbage(int32_t garbageType, const Vec2& position) {
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return nullptr;
    }
    // Checked here so that a full list is refused before a pile is built.
    if (!mGarbages.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "mGarbages.canAdd()");
        return nullptr;
    }
    return Garbage::create(garbageType, this, position);
}

void StarBase::loadGarbage(const game_logic::profile_data::ProfileData& info) {
    const auto& record = info.star_base();
    for (const auto& garbage : record.garbages()) {
        if (!mGarbages.canAdd()) break;
        // The result is not needed: the constructor has already listed the pile, and a bad record
        // is skipped.
        Garbage::createFromProto(&garbage, this);
    }
    // Phantoms load after ordinary garbage and share its room, so they are what drops out first
    // when the list fills.
    if (mMode != modeOwn && mMode != modeDeveloper && mMode != modeEditor) return;
    for (const auto& phantom : record.phantom_objects()) {
        if (!mGarbages.canAdd()) break;
        Garbage::createFromPhantom(&phantom, this);
    }
}

}  // namespace gameAPI

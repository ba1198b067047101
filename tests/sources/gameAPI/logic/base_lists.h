#pragma once

// What a base's lists must hold whatever a script ended: only standing objects, each once, and processes that
// work for a listed owner.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/processes/Process.h"

namespace base_lists {

// Every object the base lists stands (not ended), every process works for a listed owner, and no UID is
// listed twice.
inline void expectConsistent(const gameAPI::StarBase* base, const std::string& where) {
    using gameAPI::Building;
    using gameAPI::Process;
    std::vector<int32_t> uids;
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type)
        for (const Building* building : *base->getBuildingsOfType(type)) {
            EXPECT_FALSE(building->hasEnded()) << where << ": building " << building->getUID();
            uids.push_back(building->getUID());
        }
    for (int32_t i = 0; i < base->getGarbagesCount(); ++i) {
        EXPECT_FALSE(base->getGarbage(i)->hasEnded()) << where;
        uids.push_back(base->getGarbage(i)->getUID());
    }
    for (int32_t i = 0; i < base->getDecorationsCount(); ++i) {
        EXPECT_FALSE(base->getDecoration(i)->hasEnded()) << where;
        uids.push_back(base->getDecoration(i)->getUID());
    }
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end()) << where;
    for (int32_t i = 0; i < base->getProcessesCount(); ++i) {
        const Process* process = base->getProcess(i);
        EXPECT_FALSE(process->hasEnded()) << where << ": process " << Process::getTypeName(process);
        const gameAPI::BaseObjectUID* owner = process->getOwner();
        ASSERT_NE(owner, nullptr) << where;
        EXPECT_FALSE(owner->hasEnded()) << where << ": the owner of " << Process::getTypeName(process);
        EXPECT_TRUE(std::binary_search(uids.begin(), uids.end(), owner->getUID())) << where;
    }
}

// The base lists a building, garbage pile or decoration with the UID.
inline bool stands(const gameAPI::StarBase* base, int32_t uid) {
    return base->getBuildingByUID(uid) || base->getGarbageByUID(uid) || base->getDecorationByUID(uid);
}

}  // namespace base_lists

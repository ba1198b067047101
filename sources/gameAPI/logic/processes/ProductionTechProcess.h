#pragma once

#include "ZEVEngine/native/tools/simple_array.h"
#include "sources/gameAPI/logic/processes/Process.h"

namespace game_logic::builds {
class Build;
class ProductionTechnologyProcess;
}  // namespace game_logic::builds

namespace gameAPI {

class TechCenter;

// The tech centre's production queue: one group per technology type, produced one after another into the
// centre's store.
class ProductionTechProcess : public Process {
public:
    static constexpr uint32_t kMaxGroups = 16;
    struct Group {
        int32_t techType;
        int32_t count;
        // Added minus removed while the group exists; production does not lower it.
        int32_t maxCount;
        float passed;
        int32_t unitTime;
    };

    ProductionTechProcess(StarBase* starBase, TechCenter* techCenter);

    // The queue of a loaded tech centre; record may be null.
    bool loadProductionQueue(const game_logic::builds::ProductionTechnologyProcess* record,
                             const game_logic::builds::Build& build);
    bool addToQueue(int32_t techType, int32_t count);
    bool removeFromQueue(int32_t techType, int32_t count);
    void recalcProductionTime();

    int32_t getNumGroups() const { return static_cast<int32_t>(mProductionQueue.size()); }
    const Group& getGroup(int32_t index) const { return mProductionQueue[static_cast<uint32_t>(index)]; }
    // The first group holding technologies; -1 when none.
    int32_t getCurrentGroupIndex() const;
    float getQueueTotalTime() const;

    Type getType() const override { return tProductionTech; }
    bool update(float dt) override;
    bool canFinishNow() const override { return getCurrentGroupIndex() >= 0; }
    int32_t getNumCrystalsForFinish() const override;
    bool finishNow() override;
    float getRemainedTime() const override;

protected:
    void onFinish() override {}

private:
    TechCenter* getTechCenter() const;
    int32_t unitTimeOf(int32_t techType) const;
    int32_t findGroup(int32_t techType) const;

    SimpleArray<Group, kMaxGroups> mProductionQueue;
    bool mProductionInProgress = false;
};

}  // namespace gameAPI

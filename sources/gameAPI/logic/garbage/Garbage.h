#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameAPI/logic/BaseObject.h"
#include "sources/gameAPI/logic/resources/resources.h"

namespace game_logic::garbage {
class Garbage;
}
namespace game_logic::phantom_objects {
class PhantomObject;
}
struct BaseMapObject;

namespace gameAPI {

class Process;
class RemoveGarbageProcess;

// A removable obstacle on the base. A drone works on it for the kind's time once its cost is paid; then its
// crystals are credited and it disappears.
class Garbage : public BaseObjectUID {
public:
    enum GarbageType : int32_t {
        gtAsteroid1 = 0,
        gtAsteroid2,
        gtSatellite1,
        gtSatellite2,
        gtSatellite3,
        gtShip1,
        gtShip2,
        gtShip3,
        gtTitanWagon,
        gtRadioModule,
        gtOldTurret,
        gtOldPlasma,
        gtOldTesla,
        gtOldGenerator,
        gtForestLittle1,
        gtForestLittle2,
        gtForestLittle3,
        gtForestBig1,
        gtForestBig2,
        gtForestBig3,
        gtPhantomArmy,
        gtPhantomRocket,
        gtPhantomTitan,
        gtPhantomEnergy,
        numGarbageTypes,
    };
    static constexpr int32_t kFirstPhantomType = gtPhantomArmy;
    static constexpr int32_t kNumDecals = 5;
    // The cells its map object covers on a side.
    static constexpr int32_t kFootprint = 2;

    // A new pile made on the client; null when refused or when its map object cannot be made.
    static Garbage* create(int32_t type, StarBase* starBase, const Vec2& position);
    static Garbage* createFromProto(const game_logic::garbage::Garbage* info, StarBase* starBase);
    static Garbage* createFromPhantom(const game_logic::phantom_objects::PhantomObject* info, StarBase* starBase);

    static const char* getTypeName(int32_t type);
    static int32_t getTypeByName(const char* name);
    static int32_t typeToProto(int32_t type);
    static int32_t getSpriteVariants(int32_t type);
    static resources::ResourceType getInfo_removeCostResource(int32_t type);
    static int32_t getInfo_removeCost(int32_t type);
    static int32_t getInfo_removeTime(int32_t type);

    ObjectType getObjectType() const override { return otGarbage; }
    bool hasDrone() const override;
    int32_t droneUID() const override;

    const Vec2& getPosition() const { return mPosition; }
    int32_t getGarbageType() const { return mType; }
    bool isPhantom() const { return mType >= kFirstPhantomType; }
    bool hasFallen() const { return mFallen; }
    int32_t getSprite() const { return mSprite; }
    int32_t getDecal() const { return mDecal; }
    int32_t getNumCrystals() const { return mCrystals; }
    resources::ResourceType getResourceType() const { return getInfo_removeCostResource(mType); }
    int32_t getResourceCount() const { return getInfo_removeCost(mType); }
    // The description its scene object is built from.
    BaseMapObject getMapObject();

    bool canRemove() const;
    bool isRemoving() const;
    bool startRemove();
    bool cancelRemove();
    // Gone at once: nothing spent or credited; own and developer mode only. The object ends.
    void removeInstantly();
    // The server removed it; the object ends.
    void removeBySync();
    float getRemoveTime() const;
    float getRemoveRemainedTime() const;
    bool setFallen();
    bool dev_setPosition(const Vec2& position);
    // The removal's time is up: credits, tells the scripts and ends the pile.
    bool onRemoveProcessFinished(RemoveGarbageProcess* process);
    // The process has ended.
    void forgetProcess(const Process* process);

protected:
    // Leaves the base's list and ends its processes (a cancelled removal waiting for the next step included).
    void leaveBase() override;

private:
    Garbage(int32_t uid, StarBase* starBase, int32_t type);
    void finishRemove();
    void tellRemoved();
    void queueStarBaseAction(int32_t action);
    void loadRemoveProcess(const game_logic::garbage::Garbage& info);

    int32_t mType;
    Vec2 mPosition{0.0f, 0.0f};
    bool mFallen = false;
    int32_t mCrystals = 0;
    int32_t mSprite = 0;
    int32_t mDecal = 0;
    RemoveGarbageProcess* mRemoveProcess = nullptr;
    bool mListed = false;
};

}  // namespace gameAPI

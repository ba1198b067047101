#pragma once

#include <cstdint>

#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameAPI/logic/BaseObject.h"

namespace game_logic::decorations {
class Decoration;
}
struct BaseMapObject;

namespace gameAPI {

// An ornament bought with crystals and placed on the own base; it has no effect on the game.
class Decoration : public BaseObjectUID {
public:
    enum DecorationType : int32_t {
        dtFlagRus = 0,
        dtFlagAUS,
        dtFlagBLR,
        dtFlagBRA,
        dtFlagCAN,
        dtFlagDEU,
        dtFlagDNK,
        dtFlagFRA,
        dtFlagGBR,
        dtFlagIDN,
        dtFlagIND,
        dtFlagJPN,
        dtFlagKAZ,
        dtFlagKOR,
        dtFlagMYS,
        dtFlagSGP,
        dtFlagSWE,
        dtFlagUKR,
        dtFlagUSA,
        dtFlagVNM,
        dtAncientIdol_1,
        dtAncientIdol_2,
        dtAncientIdol_3,
        dtAncientIdol_4,
        dtAncientIdol_5,
        dtAtomium,
        dtBones,
        dtOldSpaceship,
        numDecorationTypes,
    };

    // Pays and places a new one; null when refused or when its map object cannot be made (nothing spent).
    static Decoration* buy(int32_t type, StarBase* starBase, const Vec2& position);
    // The tutorial's placement: no limit, no payment.
    static Decoration* tutorCreate(int32_t type, StarBase* starBase, const Vec2& position);
    static Decoration* createFromProto(const game_logic::decorations::Decoration* info, StarBase* starBase);
    static void destroy(Decoration* decoration);

    static int32_t getInfo_maxCount(int32_t type, int32_t headquartersLevel);
    static int32_t getInfo_costCrystalsCount(int32_t type);
    static const char* getTypeName(int32_t type);
    static int32_t getTypeByName(const char* name);
    static int32_t typeToProto(int32_t type);
    static int32_t typeFromProto(int32_t value);
    // The footprint side in map cells; 0 for no kind.
    static int32_t getSize(int32_t type);

    ~Decoration() override;

    ObjectType getObjectType() const override { return otDecoration; }
    bool hasDrone() const override { return false; }
    int32_t droneUID() const override { return -1; }

    int32_t getDecorationType() const { return mType; }
    const Vec2& getPosition() const { return mPosition; }
    BaseMapObject getMapObject();

    // false when the whole-number cell does not change.
    bool setPosition(const Vec2& position);
    void setMapPosition(const Vec2& position) { mPosition = position; }
    bool setPositionDeveloper(const Vec2& position);
    bool canSell() const { return true; }
    // Own and developer mode only (elsewhere false, nothing changes).
    // Refunds part of the price; the object is deleted.
    bool sell();
    // The tutorial's removal, without refund; the object is deleted.
    bool remove();

private:
    Decoration(int32_t uid, StarBase* starBase, int32_t type);
    // Makes the new decoration's map object, or deletes it; the answer is whether it stands.
    static Decoration* place(int32_t type, StarBase* starBase, const Vec2& position);
    void queueCreation(int32_t action);
    void tellSold();

    int32_t mType;
    Vec2 mPosition{0.0f, 0.0f};
    bool mListed = false;
};

}  // namespace gameAPI

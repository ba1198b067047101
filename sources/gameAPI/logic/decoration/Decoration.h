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

    static int32_t getInfo_maxCount(int32_t type, int32_t headquartersLevel);
    static int32_t getInfo_costCrystalsCount(int32_t type);
    static const char* getTypeName(int32_t type);
    static int32_t getTypeByName(const char* name);
    static int32_t typeToProto(int32_t type);
    static int32_t typeFromProto(int32_t value);
    // The footprint side in map cells; 0 for no kind.
    static int32_t getSize(int32_t type);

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
    // Refunds part of the price; the object ends. Once only.
    bool sell();
    // The tutorial's removal, without refund; the object ends. Once only.
    bool remove();

protected:
    void leaveBase() override;

private:
    Decoration(int32_t uid, StarBase* starBase, int32_t type);
    // Makes the new decoration's map object and answers it while it stands after the scene's callbacks; null
    // (and the decoration ended) otherwise.
    static Decoration* place(int32_t type, StarBase* starBase, const Vec2& position);
    void queueCreation(int32_t action);
    // The end of a sale or a removal: the action (none for a decoration not yet bought) and refund come before
    // the scripts hear of it.
    bool endSold(int32_t action, int32_t refund);

    int32_t mType;
    Vec2 mPosition{0.0f, 0.0f};
    bool mListed = false;
    // Bought, placed by the tutorial or loaded: the server knows it. A decoration sold while its purchase is
    // still placing it goes without an action or a refund.
    bool mKnown = false;
};

}  // namespace gameAPI

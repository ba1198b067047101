/*
 * Creates, moves and ends the ornaments of a star base and queues the protocol actions that report
 * it. buy and tutorCreate share place(), which lists the object with its base and shows it to the
 * event handler; createFromProto builds one from a saved record and does neither announcement nor
 * action. sell and remove meet in endSold. Two flags link these paths: mListed says the base holds
 * the pointer, mKnown that an ending has to be reported. Types count from 0 here and from 1 on the
 * wire.
 */
#include "sources/gameAPI/logic/decoration/Decoration.h"

#include <cstring>

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/map_coords.h"

namespace {

using gameAPI::Decoration;
using gameAPI::StarBase;
using gameAPI::protocol::ActionParam;

// The name doubles as the key into the decoration and limit configs and as the typeName given to
// the scene, so changing one here means changing the config too.
struct KindInfo {
    const char* name;
    int32_t footprint;
};

// Indexed directly by DecorationType, so the rows must keep the enum's order: index 25 is
// dtAtomium and has to be dec_atomium. A row left out would still compile and leave a null name
// and footprint 0 at the end.
const KindInfo gKinds[Decoration::numDecorationTypes] = {
    {"flag_rus", 2},           {"flag_aus", 2},           {"flag_blr", 2},           {"flag_bra", 2},
    {"flag_can", 2},           {"flag_deu", 2},           {"flag_dnk", 2},           {"flag_fra", 2},
    {"flag_gbr", 2},           {"flag_idn", 2},           {"flag_ind", 2},           {"flag_jpn", 2},
    {"flag_kaz", 2},           {"flag_kor", 2},           {"flag_mys", 2},           {"flag_sgp", 2},
    {"flag_swe", 2},           {"flag_ukr", 2},           {"flag_usa", 2},           {"flag_vnm", 2},
    {"dec_ancient_idol_1", 2}, {"dec_ancient_idol_2", 2}, {"dec_ancient_idol_3", 2}, {"dec_ancient_idol_4", 2},
    {"dec_ancient_idol_5", 2}, {"dec_atomium", 6},        {"dec_bones", 6},          {"dec_old_spaceship", 8},
};

// Action codes count separately for each queue: the first five go through addStarBaseAction, the
// last two through addEditorAction and addDeveloperAction. A code is meaningful only together with
// the call that sends it.
constexpr int32_t kBuy = 35;
constexpr int32_t kSell = 36;
constexpr int32_t kSetPosition = 37;
constexpr int32_t kTutorialSet = 38;
constexpr int32_t kTutorialRemove = 39;
constexpr int32_t kEditorSetPosition = 4;
constexpr int32_t kDeveloperSetPosition = 30;

bool validType(int32_t type) { return type >= 0 && type < Decoration::numDecorationTypes; }

// Compares after truncating to whole numbers: (3.2, 5.9) and (3.9, 5.1) are both cell (3, 5). The
// cast rounds toward zero, so -0.5 and 0.5 also count as the same cell.
bool sameCell(const Vec2& a, const Vec2& b) {
    return static_cast<int32_t>(a.x) == static_cast<int32_t>(b.x) && static_cast<int32_t>(a.y) == static_cast<int32_t>(b.y);
}

// Guards the two creating calls before anything is built; later code indexes gKinds with the type
// and uses the base without testing them again.
bool checkArguments(int32_t type, const StarBase* starBase) {
    if (!starBase) {
        ZEV_ASSERT(starBase);
        return false;
    }
    if (!validType(type)) {
        __zev_assert(__FILE__, __LINE__, "type < numDecorationTypes");
        return false;
    }
    return true;
}

}  // namespace

namespace gameAPI {

// Lists itself with the base while still being constructed, and the base may refuse. Whoever calls
// new must therefore test mListed next and delete the object if it is false.
Decoration::Decoration(int32_t uid, StarBase* starBase, int32_t type) : BaseObjectUID("decoration", uid, starBase), mType(type) {
    ZEV_ASSERT(type < numDecorationTypes);
    mListed = mStarBase->addDecoration(this);
}

// Clearing mListed makes a second call harmless, and an object the base refused never asks to be
// removed from a list it is not in.
void Decoration::leaveBase() {
    if (mListed) mStarBase->removeDecoration(this);
    mListed = false;
}

Decoration* Decoration::place(int32_t type, StarBase* starBase, const Vec2& position) {
    auto* decoration = new Decoration(0, starBase, type);
    if (!decoration->mListed) {
        delete decoration;
        return nullptr;
    }
    // Must be set before the event handler is called, because getMapObject copies mPosition into
    // the cell.
    decoration->mPosition = position;
    GameAPIEventHandler* listener = starBase->getListener();
    // A false answer from the handler vetoes the decoration. With no handler there is nobody to
    // refuse and it stands. The object is still read after end(), so ending it must not free it at
    // once.
    if (listener && !listener->onDecorationCreated(decoration->getMapObject())) decoration->end();
    // The scene's callbacks may have sold it as well.
    // By hand: the check is the answer (null for what the callback ended); no step follows it.
    if (decoration->hasEnded()) return nullptr;
    // Set after the callbacks on purpose: were it true earlier, a sale made inside them would
    // refund a price that has not been taken yet.
    decoration->mKnown = true;
    return decoration;
}

Decoration* Decoration::buy(int32_t type, StarBase* starBase, const Vec2& position) {
    if (!checkArguments(type, starBase)) return nullptr;
    // The limit is the number allowed in total, so with a limit of 3 a base holding 2 may buy and
    // one holding 3 may not.
    if (starBase->getDecorationsCountOfType(type) >= getInfo_maxCount(type, starBase->getHeadquartersLevel())) {
        __zev_assert(__FILE__, __LINE__, "Can't buy decoration! Limit reached!");
        return nullptr;
    }
    const int32_t price = getInfo_costCrystalsCount(type);
    if (!starBase->hasCrystals(price)) {
        __zev_assert(__FILE__, __LINE__, "Can't buy decoration! Not enough crystals!");
        return nullptr;
    }
    // The map object first: a decoration that cannot stand costs nothing and is never announced.
    Decoration* decoration = place(type, starBase, position);
    if (!decoration) return nullptr;
    // The buy action is queued before the crystals change, because that change can run scripts
    // that sell the decoration; its sale action then follows the purchase in the queue instead of
    // preceding it.
    payments::Operation payment(*starBase, "decoration buy");
    decoration->queueCreation(kBuy);
    payment.complete();
    starBase->addCrystals(-price, "Decor buy");
    // Sold again by a script that heard the payment.
    return decoration->hasEnded() ? nullptr : decoration;
}

Decoration* Decoration::tutorCreate(int32_t type, StarBase* starBase, const Vec2& position) {
    if (!checkArguments(type, starBase)) return nullptr;
    Decoration* decoration = place(type, starBase, position);
    if (decoration) decoration->queueCreation(kTutorialSet);
    return decoration;
}

Decoration* Decoration::createFromProto(const game_logic::decorations::Decoration* info, StarBase* starBase) {
    if (!info || !starBase) {
        ZEV_ASSERT(starBase && info);
        return nullptr;
    }
    // Valid wire values run from 1 to 28 and map to 0 to 27. A larger value asserts, while 0 or
    // less is dropped silently; both give null before an object exists.
    const int32_t wireType = static_cast<int32_t>(info->type());
    if (wireType > numDecorationTypes) __zev_assert(__FILE__, __LINE__, "decorationType < numDecorationTypes");
    if (wireType < 1 || wireType > numDecorationTypes) return nullptr;
    auto* decoration = new Decoration(static_cast<int32_t>(info->id()), starBase, wireType - 1);
    if (!decoration->mListed) {
        delete decoration;
        return nullptr;
    }
    decoration->mPosition = protoPosToMap(info->position().x(), info->position().y());
    decoration->mKnown = true;
    return decoration;
}

// Takes the element at index headquartersLevel from the kind's limit list. A list of 11 elements
// thus serves levels 1 to 10 without an assertion.
int32_t Decoration::getInfo_maxCount(int32_t type, int32_t headquartersLevel) {
    if (!validType(type)) {
        __zev_assert(__FILE__, __LINE__, "type < numDecorationTypes");
        return 0;
    }
    plist::Elem limits = config_reader::document(ctDecorationLimit).getElem(gKinds[type].name);
    if (!limits.isValid() || headquartersLevel < 1 || headquartersLevel >= static_cast<int32_t>(limits.getNumElems()))
        __zev_assert(__FILE__, __LINE__,
                     "limitElem.isValid() && headquartersLevel < limitElem.getNumElems() && headquartersLevel >= 1");
    // The element at the level is read all the same: level 0 answers the first limit; none there answers 0.
    if (!limits.isValid() || headquartersLevel < 0) return 0;
    return limits.getElemByIndex(headquartersLevel).getInt(0);
}

// Price in crystals from the config entry of the kind, 0 when the type is invalid. buy charges it
// and sell bases the refund on it, so both follow the current config.
int32_t Decoration::getInfo_costCrystalsCount(int32_t type) {
    if (!validType(type)) {
        __zev_assert(__FILE__, __LINE__, "type < numDecorationTypes");
        return 0;
    }
    plist::Elem kind = config_reader::entry(config_reader::document(ctDecorations), gKinds[type].name);
    return kind.getElem("cost_crystals").getInt(0);
}

const char* Decoration::getTypeName(int32_t type) {
    if (!validType(type)) {
        __zev_assert(__FILE__, __LINE__, "type < numDecorationTypes");
        return "";
    }
    return gKinds[type].name;
}

// An unknown name comes back as numDecorationTypes, not -1. Callers have to test for it before
// passing the result on; validType rejects it.
int32_t Decoration::getTypeByName(const char* name) {
    const int32_t type = indexOfName(gKinds, name, &KindInfo::name);
    if (type == numDecorationTypes) __zev_assert(__FILE__, __LINE__, "Unknown decoration type name!");
    return type;
}

// Asserts on a bad type but still returns type + 1, so the caller must have checked the range.
int32_t Decoration::typeToProto(int32_t type) {
    if (!validType(type)) __zev_assert(__FILE__, __LINE__, "decorationType < numDecorationTypes");
    return type + 1;
}

// The reverse shift. A wire value of 0 becomes -1 without an assertion, which validType then
// rejects.
int32_t Decoration::typeFromProto(int32_t value) {
    if (value > numDecorationTypes) __zev_assert(__FILE__, __LINE__, "decorationType < numDecorationTypes");
    return value - 1;
}

int32_t Decoration::getSize(int32_t type) {
    if (!validType(type)) {
        ZEV_ASSERT(false);
        return 0;
    }
    return gKinds[type].footprint;
}

// Snapshot for the scene: the cell is a copy and does not follow later moves, while model points
// back at this object. Indexing gKinds is unchecked here and relies on the creating calls having
// validated mType.
BaseMapObject Decoration::getMapObject() {
    BaseMapObject object;
    object.model = this;
    object.uid = static_cast<uint32_t>(mUID);
    object.scriptClass = "Decoration";
    object.typeName = gKinds[mType].name;
    object.cell = mPosition;
    object.size = gKinds[mType].footprint;
    return object;
}

// A move within the same cell queues nothing and also leaves the old fractional position in place.
bool Decoration::setPosition(const Vec2& position) {
    if (hasEnded() || sameCell(position, mPosition)) return false;
    mPosition = position;
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID),
                                  ActionParam::makeInt("x", mapCoordToProto(position.x)),
                                  ActionParam::makeInt("y", mapCoordToProto(position.y))};
    if (mStarBase->getMode() == gameAPI::modeEditor)
        protocol::addEditorAction(kEditorSetPosition, params, 3);
    else
        protocol::addStarBaseAction(kSetPosition, params, 3);
    return true;
}

// The cell is compared before the mode, so an unchanged position returns false without the
// assertion even outside developer mode.
bool Decoration::setPositionDeveloper(const Vec2& position) {
    if (hasEnded() || sameCell(position, mPosition)) return false;
    if (!mStarBase->isDeveloper()) {
        __zev_assert(__FILE__, __LINE__, "getStarBase() && getStarBase()->isDeveloper()");
        return false;
    }
    mPosition = position;
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID),
                                  ActionParam::makeInt("x", mapCoordToProto(position.x)),
                                  ActionParam::makeInt("y", mapCoordToProto(position.y))};
    protocol::addDeveloperAction(kDeveloperSetPosition, params, 3);
    return true;
}

bool Decoration::sell() {
    if (hasEnded()) return false;
    if (!mStarBase->canChange() && !mStarBase->isDeveloper()) {
        ZEV_ASSERT(mStarBase->canChange() || mStarBase->isDeveloper());
        return false;
    }
    // Multiplying before dividing keeps the integer maths useful: price 15 at 50 percent gives 750
    // / 100 = 7, rounded down, where 50 / 100 first would give 0.
    return endSold(kSell, getInfo_costCrystalsCount(mType) * resources::getCancelRestorePercent() / 100);
}

bool Decoration::remove() {
    if (hasEnded()) return false;
    if (!mStarBase->canChange() && !mStarBase->isDeveloper()) {
        ZEV_ASSERT(mStarBase->canChange() || mStarBase->isDeveloper());
        return false;
    }
    // The -1 means no refund at all; endSold credits crystals for 0 and above.
    return endSold(kTutorialRemove, -1);
}

bool Decoration::endSold(int32_t action, int32_t refund) {
    // endLife comes first, so a script that calls sell or remove again from one of the callbacks
    // below is turned away by hasEnded.
    if (!endLife()) return false;
    if (mKnown) {
        payments::Operation sale(*mStarBase, "decoration sell");
        const ActionParam uid = ActionParam::makeInt("objUID", mUID);
        protocol::addStarBaseAction(action, &uid, 1);
        sale.complete();
        if (refund >= 0) mStarBase->addCrystals(refund, "Decor sell");
    }
    // Told even when mKnown is false, since the handler may already have been shown the object by
    // place(). leave() stays last because the steps above still use the base and the uid.
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onDecorationSold(static_cast<uint32_t>(mUID));
    leave();
    return true;
}

// Reads mPosition and mUID from the object, so it belongs after place() has succeeded. dtAtomium,
// type 25, is sent as 26.
void Decoration::queueCreation(int32_t action) {
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID),
                                  ActionParam::makeInt("decoration_type", typeToProto(mType)),
                                  ActionParam::makeInt("x", mapCoordToProto(mPosition.x)),
                                  ActionParam::makeInt("y", mapCoordToProto(mPosition.y))};
    protocol::addStarBaseAction(action, params, 4);
}

}  // namespace gameAPI

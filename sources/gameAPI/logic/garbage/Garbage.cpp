/*
 * Models one removable pile on a base, from creation through drone work to its end. The
 * constructor adds the pile to its StarBase's list, and the factories discard it when the list
 * refuses. Starting a removal creates a RemoveGarbageProcess, which calls back into the pile when
 * its time is up. The three ways to remove a pile share one order: endLife() first, then the
 * listener is told, then leave(). Player changes are queued as numbered actions for the server,
 * while removals by sync queue nothing.
 */
#include "sources/gameAPI/logic/garbage/Garbage.h"

#include <cstring>

#include "ZEVEngine/native/core/names.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/GameAPIEventHandler.h"
#include "sources/gameAPI/logic/Drones/Drones.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/garbage/RemoveGarbageProcess.h"
#include "sources/gameAPI/logic/map_coords.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"
#include "sources/gameAPI/protocol/proto/garbage.pb.h"
#include "sources/gameAPI/protocol/proto/phantom_objects.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

using gameAPI::Garbage;
using gameAPI::protocol::ActionParam;

// The name is both the key of the kind's entry in the ctGarbage document and the typeName given to
// the scene; spriteVariants bounds the stored sprite number.
struct KindInfo {
    const char* name;
    int32_t spriteVariants;
};

// Indexed by GarbageType, so the rows must keep the enum's order: gtSatellite3 is 4 and must find
// "satellite3". A row out of place would give a pile another kind's cost, time and sprites.
const KindInfo gKinds[Garbage::numGarbageTypes] = {
    {"asteroid1", 2},       {"asteroid2", 2},       {"satellite1", 1},      {"satellite2", 2},
    {"satellite3", 4},      {"ship1", 1},           {"ship2", 1},           {"ship3", 2},
    {"titan_wagon", 1},     {"radio_module", 1},    {"old_turret", 1},      {"old_plasma", 1},
    {"old_tesla", 1},       {"old_generator", 1},   {"forest_little_1", 1}, {"forest_little_2", 1},
    {"forest_little_3", 1}, {"forest_big_1", 1},    {"forest_big_2", 1},    {"forest_big_3", 1},
    {"phantom_army", 1},    {"phantom_rocket", 1},  {"phantom_titan", 1},   {"phantom_energy", 1},
};

// Phantom record types 1..4 in the model's kinds.
const int32_t gPhantomKinds[] = {Garbage::gtPhantomTitan, Garbage::gtPhantomEnergy, Garbage::gtPhantomRocket,
                                 Garbage::gtPhantomArmy};

// Action numbers understood by the server. The first five go out through queueStarBaseAction with
// the pile's uid; kDeveloperSetPosition goes through addDeveloperAction instead.
constexpr int32_t kRemoveStart = 29;
constexpr int32_t kRemoveCancel = 30;
constexpr int32_t kMarkFallen = 31;
constexpr int32_t kRemoveForce = 87;
constexpr int32_t kRemovePhantom = 96;
constexpr int32_t kDeveloperSetPosition = 18;

bool validType(int32_t type) { return type >= 0 && type < Garbage::numGarbageTypes; }

// An out-of-range type gives an empty element, so gKinds is not read past its ends.
plist::Elem kindEntry(int32_t type) {
    if (!validType(type)) {
        ZEV_ASSERT(type < Garbage::numGarbageTypes);
        return plist::Elem();
    }
    return gameAPI::config_reader::entry(gameAPI::config_reader::document(ctGarbage), gKinds[type].name);
}

// A stored variant within 1..variants: larger values wrap, 0 becomes 1.
int32_t wrapVariant(int32_t value, int32_t variants) {
    // With 4 variants, 6 becomes 2, while 8 becomes 0 and is then raised to 1. A value equal to
    // variants is kept, because it is the last valid number.
    if (value > variants) value %= variants;
    return value == 0 ? 1 : value;
}

// The casts drop the fraction, so x = 3.2 and x = 3.9 count as the same cell.
bool sameCell(const Vec2& a, const Vec2& b) {
    return static_cast<int32_t>(a.x) == static_cast<int32_t>(b.x) && static_cast<int32_t>(a.y) == static_cast<int32_t>(b.y);
}

}  // namespace

namespace gameAPI {

// mListed records whether the base took the pile. A factory must check it before anything else and
// delete a pile that was refused.
Garbage::Garbage(int32_t uid, StarBase* starBase, int32_t type) : BaseObjectUID("garbage", uid, starBase), mType(type) {
    ZEV_ASSERT(type < numGarbageTypes);
    mListed = mStarBase->addGarbage(this);
}

// Processes are ended while the pile is still listed, and only then is the pointer dropped.
// Clearing mListed keeps a repeated call from asking the base to remove a pile it no longer holds,
// which would assert there.
void Garbage::leaveBase() {
    mStarBase->endProcessesOf(this);
    mRemoveProcess = nullptr;
    if (mListed) mStarBase->removeGarbage(this);
    mListed = false;
}

Garbage* Garbage::create(int32_t type, StarBase* starBase, const Vec2& position) {
    if (!starBase) {
        ZEV_ASSERT(starBase);
        return nullptr;
    }
    if (!validType(type)) {
        ZEV_ASSERT(type < numGarbageTypes);
        return nullptr;
    }
    // The pile is made with uid 0, since no server record supplies one here.
    auto* garbage = new Garbage(0, starBase, type);
    if (!garbage->mListed) {
        delete garbage;
        return nullptr;
    }
    // Must be set before getMapObject(), which copies the position into the description given to
    // the listener.
    garbage->mPosition = position;
    GameAPIEventHandler* listener = starBase->getListener();
    // A listener that answers false refuses the pile, which is then ended. Without a listener the
    // pile is kept.
    if (listener && !listener->onGarbageCreated(garbage->getMapObject())) lifetime::end(garbage);
    // Its scene's callbacks may have removed it as well.
    // By hand: the check is the answer (null for what the callback ended); no step follows it.
    return garbage->hasEnded() ? nullptr : garbage;
}

// Builds a pile from its server record. Wire types start at 1, so 1..24 map to kinds 0..23; a type
// outside that range gives null, and one above it also asserts.
Garbage* Garbage::createFromProto(const game_logic::garbage::Garbage* info, StarBase* starBase) {
    if (!info || !starBase) {
        ZEV_ASSERT(starBase && info);
        return nullptr;
    }
    const int32_t wireType = static_cast<int32_t>(info->type());
    if (wireType > numGarbageTypes) __zev_assert(__FILE__, __LINE__, "garbageType < numGarbageTypes");
    if (wireType < 1 || wireType > numGarbageTypes) return nullptr;
    auto* garbage = new Garbage(static_cast<int32_t>(info->id()), starBase, wireType - 1);
    if (!garbage->mListed) {
        delete garbage;
        return nullptr;
    }
    const bool own = starBase->getMode() == gameAPI::modeOwn;
    garbage->mCrystals = static_cast<int32_t>(info->crystals_count());
    // On a base that is not the player's own, every pile loaded here counts as fallen whatever the
    // record says, so setFallen() queues nothing for it.
    garbage->mFallen = info->fallen() || !own;
    garbage->mSprite = wrapVariant(static_cast<int32_t>(info->sprite()), gKinds[garbage->mType].spriteVariants);
    garbage->mDecal = wrapVariant(static_cast<int32_t>(info->decal()), kNumDecals);
    garbage->mPosition = protoPosToMap(info->position().x(), info->position().y());
    // Needs mType and the base already set, as the process takes its time from the kind. Removals
    // on other modes' bases are not restored.
    if (own && info->has_remove_process()) garbage->loadRemoveProcess(*info);
    return garbage;
}

// Restores a running removal. mRemoveProcess is set only after the record has loaded, so a failed
// load leaves the pile idle and ends the process just made.
void Garbage::loadRemoveProcess(const game_logic::garbage::Garbage& info) {
    Process* process = Process::create(Process::tRemoveGarbage, mStarBase, this);
    auto* removal = static_cast<RemoveGarbageProcess*>(process);
    if (removal && removal->loadFromProto(&info.remove_process().process_data())) {
        mRemoveProcess = removal;
        return;
    }
    lifetime::end(process);
}

// Phantom records number their types separately: wire type 1 becomes gtPhantomTitan and 4 becomes
// gtPhantomArmy. The record's sprite and decal are not read; both are fixed at 1.
Garbage* Garbage::createFromPhantom(const game_logic::phantom_objects::PhantomObject* info, StarBase* starBase) {
    if (!info || !starBase) {
        ZEV_ASSERT(starBase && info);
        return nullptr;
    }
    const int32_t wireType = static_cast<int32_t>(info->type());
    if (wireType < 1 || wireType > 4) return nullptr;
    auto* garbage = new Garbage(static_cast<int32_t>(info->id()), starBase, gPhantomKinds[wireType - 1]);
    if (!garbage->mListed) {
        delete garbage;
        return nullptr;
    }
    garbage->mSprite = 1;
    garbage->mDecal = 1;
    garbage->mPosition = protoPosToMap(info->position().x(), info->position().y());
    return garbage;
}

const char* Garbage::getTypeName(int32_t type) {
    if (!validType(type)) {
        __zev_assert(__FILE__, __LINE__, "type < numGarbageTypes");
        return "";
    }
    return gKinds[type].name;
}

// An unknown name asserts and returns numGarbageTypes, which is not a valid index; callers must
// check for it.
int32_t Garbage::getTypeByName(const char* name) {
    const int32_t type = indexOfName(gKinds, name, &KindInfo::name);
    if (type == numGarbageTypes) __zev_assert(__FILE__, __LINE__, "Unknown garbage type name!");
    return type;
}

// The inverse of the shift in createFromProto: kind 0 is sent as 1. A bad type asserts, yet type +
// 1 is still returned.
int32_t Garbage::typeToProto(int32_t type) {
    if (!validType(type)) __zev_assert(__FILE__, __LINE__, "garbageType < numGarbageTypes");
    return type + 1;
}

int32_t Garbage::getSpriteVariants(int32_t type) { return validType(type) ? gKinds[type].spriteVariants : 0; }

resources::ResourceType Garbage::getInfo_removeCostResource(int32_t type) {
    return resources::getTypeByName(kindEntry(type).getElem("remove_cost_resource").getString(""));
}

int32_t Garbage::getInfo_removeCost(int32_t type) { return kindEntry(type).getElem("remove_cost").getInt(0); }

// A kind with no "remove_time" takes 0, and the duration reader is called only when the element
// exists.
int32_t Garbage::getInfo_removeTime(int32_t type) {
    plist::Elem kind = kindEntry(type);
    return kind.isValid() && kind.getElem("remove_time").isValid() ? config_reader::getDuration(kind, "remove_time") : 0;
}

bool Garbage::hasDrone() const { return isRemoving() && mRemoveProcess->hasDrone(); }

// -1 means that no removal is running; isRemoving() also guards the pointer.
int32_t Garbage::droneUID() const { return isRemoving() ? mRemoveProcess->getDroneUID() : -1; }

BaseMapObject Garbage::getMapObject() {
    BaseMapObject object;
    object.model = this;
    object.uid = static_cast<uint32_t>(mUID);
    object.scriptClass = "Garbage";
    object.typeName = gKinds[mType].name;
    object.cell = mPosition;
    object.size = kFootprint;
    return object;
}

// A finished process may still be held for a while, so the pointer alone does not mean that work
// goes on.
bool Garbage::isRemoving() const { return mRemoveProcess && !mRemoveProcess->isFinished(); }

// Checks the price and a free drone without reserving either, so the answer holds only until the
// base changes.
bool Garbage::canRemove() const {
    if (isRemoving()) return false;
    if (!mStarBase->hasResource(getResourceType(), getResourceCount())) return false;
    return mStarBase->getDrones().hasFreeDrones(false);
}

// Runs in two steps through runWhileObjectStands: the first creates the process, the second queues
// the action and takes the price. The result is true only when the second step has run.
bool Garbage::startRemove() {
    if (hasEnded()) return false;
    if (!canRemove()) {
        __zev_assert(__FILE__, __LINE__, "can");
        return false;
    }
    if (!mStarBase->getDrones().hasFreeDrones(false)) return false;
    if (!mStarBase->canChange()) {
        ZEV_ASSERT(mStarBase->canChange());
        return false;
    }
    // A pile ended as its drone is told of is neither sent nor paid for; once sent, the price is paid.
    payments::Operation payment(*mStarBase, "garbage removal start");
    bool started = false;
    mStarBase->runWhileObjectStands(
        *this,
        [this] {
            mRemoveProcess =
                static_cast<RemoveGarbageProcess*>(mStarBase->createProcess(Process::tRemoveGarbage, this));
            if (!mRemoveProcess) ZEV_ASSERT(mRemoveProcess);
            return mRemoveProcess != nullptr;
        },
        [this, &payment, &started] {
            queueStarBaseAction(kRemoveStart);
            payment.complete();
            mStarBase->addResource(getResourceType(), -getResourceCount());
            // Set last, so true tells the caller that the action is queued and the price taken.
            started = true;
        });
    return started;
}

bool Garbage::cancelRemove() {
    if (hasEnded()) return false;
    if (!isRemoving()) {
        ZEV_ASSERT(isRemoving());
        return false;
    }
    // A pile ended as its drone is released keeps its removal and price on the server: nothing is sent or
    // refunded. Once sent, the refund is made.
    payments::Operation payment(*mStarBase, "garbage removal cancel");
    // The first step's result decides whether the second runs: if the process refuses to cancel,
    // the pile keeps it and no action is queued.
    return mStarBase->runWhileObjectStands(*this, [this] { return mRemoveProcess->cancel(); },
                                           [this, &payment] {
                                               mRemoveProcess = nullptr;
                                               queueStarBaseAction(kRemoveCancel);
                                               payment.complete();
                                               // Multiplying before dividing keeps the whole-number
                                               // arithmetic from losing the percentage: 25 at 50
                                               // percent gives 1250 / 100 = 12, whereas 50 / 100
                                               // taken first would give 0.
                                               const int32_t refund = getResourceCount() *
                                                                      resources::getCancelRestorePercent() / 100;
                                               mStarBase->addResource(getResourceType(), refund);
                                           });
}

void Garbage::removeInstantly() {
    if (hasEnded()) return;
    // Developer mode may remove piles even where the base otherwise refuses changes.
    if (!mStarBase->canChange() && !mStarBase->isDeveloper()) {
        ZEV_ASSERT(mStarBase->canChange() || mStarBase->isDeveloper());
        return;
    }
    // endLife() succeeds once, so a second removal, or one made from inside a callback, stops here
    // and sends nothing.
    if (!endLife()) return;
    queueStarBaseAction(isPhantom() ? kRemovePhantom : kRemoveForce);
    tellRemoved();
    leave();
}

// Queues no action, because the server already knows. The mode is not checked, so this works on a
// base the player cannot change.
void Garbage::removeBySync() {
    if (!endLife()) return;
    tellRemoved();
    leave();
}

void Garbage::tellRemoved() {
    if (GameAPIEventHandler* listener = mStarBase->getListener()) listener->onGarbageRemoved(static_cast<uint32_t>(mUID));
}

// The configured time of the kind, not the total held by the process; it is 0 when no removal is
// held.
float Garbage::getRemoveTime() const {
    if (!mRemoveProcess) {
        ZEV_ASSERT(mRemoveProcess);
        return 0;
    }
    return static_cast<float>(getInfo_removeTime(mType));
}

float Garbage::getRemoveRemainedTime() const {
    if (!mRemoveProcess) {
        ZEV_ASSERT(mRemoveProcess);
        return 0;
    }
    return mRemoveProcess->getRemainedTime();
}

// Goes one way and reports once: a second call returns false, so kMarkFallen is not queued again.
bool Garbage::setFallen() {
    if (hasEnded() || mFallen) return false;
    mFallen = true;
    queueStarBaseAction(kMarkFallen);
    return true;
}

bool Garbage::dev_setPosition(const Vec2& position) {
    // A move within the same cell is no change and returns false before the mode is checked.
    if (hasEnded() || sameCell(position, mPosition)) return false;
    if (!mStarBase->isDeveloper()) {
        __zev_assert(__FILE__, __LINE__, "getStarBase() && getStarBase()->isDeveloper()");
        return false;
    }
    // The model keeps the exact position, while the server gets each coordinate converted by
    // mapCoordToProto.
    mPosition = position;
    const ActionParam params[] = {ActionParam::makeInt("objUID", mUID),
                                  ActionParam::makeInt("x", mapCoordToProto(position.x)),
                                  ActionParam::makeInt("y", mapCoordToProto(position.y))};
    protocol::addDeveloperAction(kDeveloperSetPosition, params, 3);
    return true;
}

// Called from the process's onFinish(). A process other than the current one is refused, so a
// stale removal cannot pay out.
bool Garbage::onRemoveProcessFinished(RemoveGarbageProcess* process) {
    if (hasEnded()) return false;
    if (!process || process != mRemoveProcess) {
        __zev_assert(__FILE__, __LINE__, "removeGarbageProcess && mRemoveProcess == removeGarbageProcess");
        return false;
    }
    // Cleared before finishRemove(), so isRemoving() is already false when the listener hears of
    // the removal.
    mRemoveProcess = nullptr;
    // The base deletes the process after the pile is gone.
    process->detachOwner();
    finishRemove();
    return true;
}

// Clears the pointer only when it is this very process; the end of any other leaves the current
// removal alone.
void Garbage::forgetProcess(const Process* process) {
    if (static_cast<const Process*>(mRemoveProcess) == process) mRemoveProcess = nullptr;
}

// Ends the life first, so crystals and experience are credited once even if a callback tries to
// remove the pile again. leave() stays last because the steps before it still use the pile's
// members and its base.
void Garbage::finishRemove() {
    if (!endLife()) return;
    if (mCrystals > 0) mStarBase->addCrystals(mCrystals, "garbage removed");
    tellRemoved();
    // Experience follows the kind's configured time, not the time actually spent.
    mStarBase->addExpForTime(getInfo_removeTime(mType));
    leave();
}

void Garbage::queueStarBaseAction(int32_t action) {
    const ActionParam uid = ActionParam::makeInt("objUID", mUID);
    protocol::addStarBaseAction(action, &uid, 1);
}

}  // namespace gameAPI

/*
 * Keeps the modules and locked boxes of a base: load replaces them from a protocol record, and the
 * other methods look them up, check them and change them. The lists own the objects, while the
 * hero slots hold plain pointers to listed modules, so a module must leave its slot before it
 * leaves the list. Activation, removal and seen marks take effect here at once and are queued as
 * actions; an upgrade is sent as a request and changes nothing here. Removals and upgrades need
 * the own base.
 */
#include "sources/gameAPI/logic/module_inventory/Inventory.h"

#include <algorithm>

#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/config_reader.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/modules/Module.h"
#include "sources/gameAPI/protocol/proto/modules.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

// Action numbers as they are sent, so they have to match what the receiver expects. Removal stands
// for a sale and deletion for disposal without one; both, like the first seen mark, serve modules
// and boxes alike.
constexpr int32_t kModulesRemoveObject = 67;
constexpr int32_t kModulesSetPlayerSee = 68;
constexpr int32_t kModulesSetPlayerSeeSetup = 69;
constexpr int32_t kModulesEnable = 70;
constexpr int32_t kModuleDisable = 71;
constexpr int32_t kModulesDeleteObject = 72;

// Action arguments are signed, so an id above 2147483647 goes out as the negative number with the
// same bits.
void queueObjectAction(int32_t action, const char* argName, uint32_t uid) {
    const auto param = gameAPI::protocol::ActionParam::makeInt(argName, static_cast<int32_t>(uid));
    gameAPI::protocol::addStarBaseAction(action, &param, 1);
}

const char* heroName(int32_t heroType) { return gameAPI::heroes::getHeroName(heroType); }

// Ends an object of the list at once and takes it out; its memory waits for the sweep.
template <class T>
void endOwned(std::vector<std::unique_ptr<T>>& list, T* object) {
    // The search compares addresses, and an object that is not in this list is left untouched.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& own) { return own.get() == object; });
    if (it == list.end()) return;
    // The handles must answer gone before anything else happens. Ownership is then released before
    // the erase, because erasing a unique_ptr that still owned the object would free it at once
    // instead of at the sweep.
    object->endLife();
    T* ended = it->release();
    list.erase(it);
    graveyard::bury(ended);
}

// Higher tier first, then higher level.
bool sortsBefore(const std::unique_ptr<gameAPI::Module>& a, const std::unique_ptr<gameAPI::Module>& b) {
    // Tier 3 at level 1 comes before tier 2 at level 9. Two modules equal in both compare false
    // either way, as the sort requires.
    return a->getTier() > b->getTier() || (a->getTier() == b->getTier() && a->getLevel() > b->getLevel());
}

bool sortsBefore(const std::unique_ptr<LockedBox>& a, const std::unique_ptr<LockedBox>& b) {
    return a->getTier() > b->getTier();
}

}  // namespace

namespace gameAPI {

Inventory::Inventory(StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase); }

Inventory::~Inventory() { leaveBase(); }

// Unlike clear, this leaves the objects in their lists: their lives end here, but their memory
// goes with the inventory.
void Inventory::leaveBase() {
    // Its handles, and those of its modules and boxes, answer gone from now on.
    endLife();
    for (const auto& module : mModules) module->endLife();
    for (const auto& box : mLockedBoxes) box->endLife();
    if (!mRequestHandle) return;
    // The answer asked for comes to no base.
    event::unsubscribe(EVENT_GS_REQUEST_FINISHED, this);
    // The member is nulled before the cancel, so whatever runs during that call finds no request
    // pending.
    GSRequest* pending = mRequestHandle;
    mRequestHandle = nullptr;
    GSProtocol::cancelRequest(pending);
}

// No action is queued for what is dropped here, since these objects are being replaced and not
// removed by the player. Both loops end because endModule and endLockedBox erase the object they
// are given; taking the last one also spares moving the rest.
void Inventory::clear() {
    // What the answer replaces ends at once; a frame below may still hold one until the sweep.
    while (!mModules.empty()) endModule(mModules.back().get());
    while (!mLockedBoxes.empty()) endLockedBox(mLockedBoxes.back().get());
    for (auto& hero : mHeroModules) std::fill(std::begin(hero), std::end(hero), nullptr);
    mNumSlots = 0;
}

// A null record leaves the present contents as they were; any other replaces them all. Modules are
// sorted before the hero slots are filled, because the slots are handed out in list order. A
// record that fails to load is skipped, and the result is still true.
bool Inventory::load(const game_logic::modules::PlayerModules* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    clear();
    const plist::Elem document = config_reader::document(ctModules);
    const int32_t maxLevel = document.getElem("module_max_level").getInt(0);
    // Without a limit of its own the legendary tier takes the common one: a module_max_level of 10
    // alone gives 10 for both.
    const int32_t legendaryMaxLevel = document.getElem("module_legendary_max_level").getInt(maxLevel);
    // Bad limits are not applied, so those set earlier stay in force; they are static in Module
    // and therefore shared by all inventories.
    if (maxLevel <= 0 || legendaryMaxLevel <= 0)
        __zev_assert(__FILE__, __LINE__, "maxLevel > 0 && legendaryMaxLevel > 0");
    else
        Module::setMaxLevels(maxLevel, legendaryMaxLevel);
    mNumSlots = static_cast<int32_t>(info->num_slots());
    mModules.reserve(static_cast<size_t>(info->modules_size()));
    mLockedBoxes.reserve(static_cast<size_t>(info->locked_boxes_size()));
    for (const auto& record : info->modules()) {
        auto module = std::make_unique<Module>();
        const bool loadRes = module->load(&record);
        if (!loadRes) {
            ZEV_ASSERT(loadRes);
            continue;
        }
        // The callback lets the list of live objects delete the module through its inventory. It
        // needs mInventory, and refuses while that is null.
        module->enlist("module", &endListedModule);
        module->mInventory = this;
        mModules.push_back(std::move(module));
    }
    // A stable sort keeps equal modules in answer order, as inserting each after its equals would.
    std::stable_sort(mModules.begin(), mModules.end(), [](const auto& a, const auto& b) { return sortsBefore(a, b); });
    fillHeroSlots();
    for (const auto& record : info->locked_boxes()) {
        auto lockedBox = std::make_unique<LockedBox>();
        const bool loadRes = lockedBox->load(&record);
        if (!loadRes) {
            ZEV_ASSERT(loadRes);
            continue;
        }
        lockedBox->enlist("locked box", &endListedLockedBox);
        lockedBox->mInventory = this;
        mLockedBoxes.push_back(std::move(lockedBox));
    }
    std::stable_sort(mLockedBoxes.begin(), mLockedBoxes.end(),
                     [](const auto& a, const auto& b) { return sortsBefore(a, b); });
    return true;
}

// Rebuilds the slots from the active flags, as load takes no slot numbers from the record. Each
// active module gets the first empty slot of its hero, so of two modules with tiers 1 and 3 the
// one with tier 3 lands in slot 0. A slot chosen in activateModuleToHero may thus differ after the
// next load.
void Inventory::fillHeroSlots() {
    for (const auto& module : mModules) {
        const int32_t heroType = module->getHeroTypeMatching();
        // A matching type of heroes::NUM or above stands for no hero, and such a module gets no
        // slot.
        if (!module->isActive() || heroType >= heroes::NUM) continue;
        Module** slots = mHeroModules[heroType];
        Module** freeSlot = std::find(slots, slots + kHeroSlots, nullptr);
        // A module too many stays active and listed but is in no slot, so getModuleFromHero will
        // not return it.
        if (freeSlot == slots + kHeroSlots) {
            ZEV_LOG_ERROR("Too match active modules for hero '%s', module name = '%s'\n", heroName(heroType),
                          Module::getTypeName(module->getType()));
            ZEV_ASSERT(!"Too match active modules for hero!");
            continue;
        }
        *freeSlot = module.get();
    }
}

// Modules in a temporary slot and objects waiting for the player's decision take no room. With 10
// slots, 6 ordinary modules, 1 temporary one and 2 boxes, one of them waiting, 7 are occupied and
// 3 are free.
int32_t Inventory::getNumFreeSlots() const {
    int32_t occupied = 0;
    for (const auto& module : mModules)
        if (!module->isInTemporarySlot() && !module->isRequireUserAction()) ++occupied;
    for (const auto& lockedBox : mLockedBoxes)
        if (!lockedBox->isRequireUserAction()) ++occupied;
    const int32_t numFreeSlots = mNumSlots - occupied;
    if (numFreeSlots < 0) {
        ZEV_ASSERT(numFreeSlots >= 0);
        return 0;
    }
    return numFreeSlots;
}

// The index is a position in the sorted list, so it can mean another module after a removal or a
// load.
Module* Inventory::getModule(int32_t index) const {
    if (index < 0 || index >= getNumModules()) {
        __zev_assert(__FILE__, __LINE__, "index < mModules.size()");
        return nullptr;
    }
    return mModules[static_cast<size_t>(index)].get();
}

// An unknown id is a normal answer here: null without an assertion.
Module* Inventory::getModuleByUID(uint32_t uid) const {
    for (const auto& module : mModules)
        if (module->getUID() == uid) return module.get();
    return nullptr;
}

// For a type that heroes use, several modules can be active at once; this gives the first in list
// order.
Module* Inventory::getActiveModuleByType(int32_t type) const {
    if (type < 0 || type >= Module::numTypes) {
        ZEV_ASSERT(type < Module::numTypes);
        return nullptr;
    }
    for (const auto& module : mModules)
        if (module->getType() == type && module->isActive()) return module.get();
    return nullptr;
}

// As load sorts the list, the first match is the one with the highest tier and, within it, the
// highest level.
Module* Inventory::getFirstInactiveModuleByType(int32_t type) const {
    if (type < 0 || type >= Module::numTypes) {
        ZEV_ASSERT(type < Module::numTypes);
        return nullptr;
    }
    for (const auto& module : mModules)
        if (module->getType() == type && !module->isActive()) return module.get();
    return nullptr;
}

// Counts by the setup mark, not by isPlayerSeen, so setModulePlayerSeen does not change this
// number.
int32_t Inventory::getNumNewModules() const {
    return static_cast<int32_t>(std::count_if(mModules.begin(), mModules.end(),
                                              [](const auto& module) { return !module->isPlayerSeenSetup(); }));
}

Module* Inventory::getModuleWithRequireUserAction() const {
    for (const auto& module : mModules)
        if (module->isRequireUserAction()) return module.get();
    return nullptr;
}

int32_t Inventory::getNumNewLockedBoxs() const {
    return static_cast<int32_t>(std::count_if(mLockedBoxes.begin(), mLockedBoxes.end(),
                                              [](const auto& lockedBox) { return !lockedBox->isPlayerSeen(); }));
}

LockedBox* Inventory::getLockedBox(int32_t index) const {
    if (index < 0 || index >= getNumLockedBoxes()) {
        __zev_assert(__FILE__, __LINE__, "index < mLockedBoxes.size()");
        return nullptr;
    }
    return mLockedBoxes[static_cast<size_t>(index)].get();
}

LockedBox* Inventory::getLockedBoxByUID(uint32_t uid) const {
    for (const auto& lockedBox : mLockedBoxes)
        if (lockedBox->getUID() == uid) return lockedBox.get();
    return nullptr;
}

LockedBox* Inventory::getLockedBoxWithRequireUserAction() const {
    for (const auto& lockedBox : mLockedBoxes)
        if (lockedBox->isRequireUserAction()) return lockedBox.get();
    return nullptr;
}

// Both numbers index mHeroModules directly, so this check has to come before any access with
// values from outside.
bool Inventory::isValidHeroSlot(int32_t heroType, int32_t slot) {
    if (heroType >= 0 && heroType < heroes::NUM && slot >= 0 && slot < kHeroSlots) return true;
    ZEV_ASSERT(!"Wrong hero type or module slot ID");
    return false;
}

// Null means either an empty slot or a wrong hero or slot; the assertion is raised for the second
// case alone.
Module* Inventory::getModuleFromHero(int32_t heroType, int32_t slot) const {
    return isValidHeroSlot(heroType, slot) ? mHeroModules[heroType][slot] : nullptr;
}

bool Inventory::isOwnMode() const { return mStarBase && mStarBase->getMode() == gameAPI::modeOwn; }

// Compares addresses and never reads the module, so null or a pointer from another inventory
// simply gives false.
bool Inventory::ownsModule(const Module* module) const {
    return module && std::any_of(mModules.begin(), mModules.end(), [&](const auto& own) { return own.get() == module; });
}

bool Inventory::ownsLockedBox(const LockedBox* lockedBox) const {
    return lockedBox &&
           std::any_of(mLockedBoxes.begin(), mLockedBoxes.end(), [&](const auto& own) { return own.get() == lockedBox; });
}

bool Inventory::canActivateModule(const Module* module) const {
    if (!module || module->isActive() || module->isRequireUserAction()) return false;
    // Activation turns a temporary module into an ordinary one, which then takes a slot, so one
    // must be free.
    if (module->isInTemporarySlot() && getNumFreeSlots() == 0) return false;
    if (!ownsModule(module)) return false;
    // The hero slot is not looked at here; activateModuleToHero checks it before it asks.
    if (Module::isForHero(module->getType())) return true;
    // An active module of the same type is no obstacle, because activateModule takes it out first.
    const Module* active = getActiveModuleByType(module->getType());
    return !active || ownsModule(active);
}

// The last step of both activations, which have passed canActivateModule by then. Clearing the
// temporary mark makes the module count as occupied in getNumFreeSlots.
void Inventory::enable(Module* module) {
    module->setActive(true);
    queueObjectAction(kModulesEnable, "module_id", module->getUID());
    module->setInTemporarySlot(false);
}

bool Inventory::activateModule(Module* module) {
    const bool can = canActivateModule(module);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    // A hero module needs a hero and a slot, which this call does not carry; enabling it here
    // would leave it active outside mHeroModules.
    if (Module::isForHero(module->getType())) {
        ZEV_LOG_ERROR("hero mudules must bee activate by activateModuleToHero(..) only!\n");
        return false;
    }
    // The old module goes first, so its disable action is queued ahead of the enable and the type
    // never has two active modules.
    if (Module* active = getActiveModuleByType(module->getType()))
        if (!deactivateModule(active)) return false;
    enable(module);
    return true;
}

bool Inventory::activateModuleToHero(Module* module, int32_t heroType, int32_t slot) {
    if (!module) {
        ZEV_ASSERT(module);
        return false;
    }
    const char* moduleName = Module::getTypeName(module->getType());
    if (module->getHeroTypeMatching() != heroType) {
        ZEV_LOG_ERROR("Can't activate module '%s' , it not suitable for hero '%s'\n", moduleName, heroName(heroType));
        return false;
    }
    // The slot check must precede the read of mHeroModules below. A module that is already active
    // is refused without an assertion.
    if (module->isActive() || !isValidHeroSlot(heroType, slot)) return false;
    // An occupied slot is not swapped: the caller has to deactivate the module in it first.
    if (mHeroModules[heroType][slot]) {
        ZEV_LOG_ERROR("hero slot(%d) is not empty for hero '%s', can't activate module name = '%s'\n", slot,
                      heroName(heroType), moduleName);
        return false;
    }
    if (!canActivateModule(module)) {
        ZEV_LOG_WARNING("failed activate module('%s') to hero slot(%d)! Hero name is '%s'\n", moduleName, slot,
                        heroName(heroType));
        return false;
    }
    enable(module);
    // The slot borrows the pointer; mModules goes on owning the module.
    mHeroModules[heroType][slot] = module;
    return true;
}

bool Inventory::canDeactivateModule(const Module* module) const {
    return module && module->isActive() && ownsModule(module);
}

// Callers do not know which slot holds the module, if any, so all heroes are searched. One that is
// in no slot changes nothing.
void Inventory::takeOutOfHeroSlot(const Module* module) {
    for (auto& hero : mHeroModules)
        for (Module*& slot : hero)
            if (slot == module) slot = nullptr;
}

bool Inventory::deactivateModule(Module* module) {
    const bool can = canDeactivateModule(module);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    // The module stays in the list and keeps its place there; only its active flag and its hero
    // slot are given up.
    module->setActive(false);
    takeOutOfHeroSlot(module);
    queueObjectAction(kModuleDisable, "module_id", module->getUID());
    return true;
}

bool Inventory::canUpgradeModule(const Module* first, const Module* second) const {
    if (!isOwnMode() || !ownsModule(first) || !ownsModule(second)) return false;
    if (first->getLevel() != second->getLevel() || first->getTier() != second->getTier()) return false;
    const int32_t level = static_cast<int32_t>(first->getLevel());
    const int32_t maxLevel = Module::getMaxLevel(first->getTier());
    // At the limit itself a pair may still be joined unless it is legendary. If the limit for the
    // tier is 10, two modules at level 10 pass below tLegendary and fail at it, and level 11 fails
    // in any tier.
    if (level > maxLevel) return false;
    if (first->getTier() == Module::tLegendary && level == maxLevel) return false;
    // When both are temporary, neither holds an ordinary slot that the result could take over, so
    // a free one is needed.
    if (first->isInTemporarySlot() && second->isInTemporarySlot() && getNumFreeSlots() == 0) return false;
    return true;
}

// Both modules stay unchanged here; the return value is that of sendRequest, not the outcome of
// the upgrade.
bool Inventory::startUpgradeModule(Module* first, Module* second) {
    const bool can = canUpgradeModule(first, second);
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    KeyValues args;
    addKeyValue(args, "first_module_id", std::to_string(first->getUID()).c_str());
    addKeyValue(args, "second_module_id", std::to_string(second->getUID()).c_str());
    return sendRequest("upgrade_modules", args);
}

bool Inventory::removeModule(Module* module, bool sell) {
    if (!module) {
        ZEV_ASSERT(module);
        return false;
    }
    const bool can = isOwnMode();
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    auto it = std::find_if(mModules.begin(), mModules.end(), [&](const auto& own) { return own.get() == module; });
    if (it == mModules.end()) {
        ZEV_ASSERT(it != mModules.end());
        return false;
    }
    // Queued before endModule because the id is read from the module.
    queueObjectAction(sell ? kModulesRemoveObject : kModulesDeleteObject, "object_id", module->getUID());
    // The queue is flushed right away for modules; removeLockedBox has no such step and leaves its
    // action queued.
    protocol::flushActions(false);
    endModule(module);
    return true;
}

// The slots hold plain pointers, so they are emptied while the module is still listed; otherwise
// one would outlive the memory after the sweep. Nothing is sent from here, which lets clear use it
// too.
void Inventory::endModule(Module* module) {
    takeOutOfHeroSlot(module);
    endOwned(mModules, module);
}

void Inventory::endLockedBox(LockedBox* lockedBox) { endOwned(mLockedBoxes, lockedBox); }

bool Inventory::endListedModule(lifetime::Registered& registered) {
    // The cast holds because load registers this callback for modules alone.
    auto& module = static_cast<Module&>(registered);
    Inventory* inventory = module.mInventory;
    // Only the own base's inventory deletes modules; elsewhere the scripts' verb refuses.
    return inventory && inventory->isOwnMode() && inventory->removeModule(&module, false);
}

// The box counterpart of endListedModule, which likewise deletes and never sells. Testing the mode
// here turns a foreign base into a quiet refusal, where removeLockedBox would assert.
bool Inventory::endListedLockedBox(lifetime::Registered& registered) {
    auto& lockedBox = static_cast<LockedBox&>(registered);
    Inventory* inventory = lockedBox.mInventory;
    return inventory && inventory->isOwnMode() && inventory->removeLockedBox(&lockedBox, false);
}

// Boxes never stand in hero slots, so ending one touches its own list alone.
bool Inventory::removeLockedBox(LockedBox* lockedBox, bool sell) {
    if (!lockedBox) {
        ZEV_ASSERT(lockedBox);
        return false;
    }
    const bool can = isOwnMode();
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    auto it = std::find_if(mLockedBoxes.begin(), mLockedBoxes.end(), [&](const auto& own) { return own.get() == lockedBox; });
    if (it == mLockedBoxes.end()) {
        ZEV_ASSERT(it != mLockedBoxes.end());
        return false;
    }
    queueObjectAction(sell ? kModulesRemoveObject : kModulesDeleteObject, "object_id", lockedBox->getUID());
    endLockedBox(lockedBox);
    return true;
}

namespace {

// Sets a seen flag; only a mark to true is sent.
template <typename Object, typename Getter, typename Setter>
bool markSeen(bool can, Object* object, bool value, Getter get, Setter set, int32_t action) {
    // The caller passes its ownership test in here, and that test is false for null, so the object
    // is not touched before this check.
    if (!can) {
        ZEV_ASSERT(can);
        return false;
    }
    // An unchanged flag counts as success and queues nothing, so repeated marks send one action.
    if ((object->*get)() == value) return true;
    (object->*set)(value);
    // A change back to false stays here, and the next load replaces it with the flag from the
    // record.
    if (value) queueObjectAction(action, "object_id", object->getUID());
    return true;
}

}  // namespace

bool Inventory::setModulePlayerSeen(Module* module, bool value) {
    return markSeen(ownsModule(module), module, value, &Module::isPlayerSeen, &Module::setPlayerSeen,
                    kModulesSetPlayerSee);
}

// This mark is kept apart from isPlayerSeen and has its own action; setting it lowers
// getNumNewModules.
bool Inventory::setModulePlayerSeenSetup(Module* module, bool value) {
    return markSeen(ownsModule(module), module, value, &Module::isPlayerSeenSetup, &Module::setPlayerSeenSetup,
                    kModulesSetPlayerSeeSetup);
}

// Boxes use the same action as modules, so the object id alone tells which one was seen.
bool Inventory::setLockedBoxPlayerSeen(LockedBox* lockedBox, bool value) {
    return markSeen(ownsLockedBox(lockedBox), lockedBox, value, &LockedBox::isPlayerSeen, &LockedBox::setPlayerSeen,
                    kModulesSetPlayerSee);
}

}  // namespace gameAPI

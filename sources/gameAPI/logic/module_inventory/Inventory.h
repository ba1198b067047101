#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/locked_boxes/LockedBox.h"
#include "sources/gameAPI/logic/modules/Module.h"

struct GSRequest;

namespace game_logic::modules {
class PlayerModules;
}

namespace gameAPI {

class StarBase;

// The player's modules and locked boxes with the slots that bound them. Local changes become star-base
// actions; merging, opening a box, buying a supply pack and reloading are asked of the game server, whose
// answer replaces everything. One request waits at a time.
class Inventory final : public event::Listener, public lifetime::LiveObject {
public:
    static constexpr int32_t kHeroSlots = 3;

    explicit Inventory(StarBase* starBase);
    ~Inventory();
    // Its base is ending: lets go of the bus, the server and the queues (the destructor does the same), and
    // for a script record its handles answer gone.
    void leaveBase();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    bool load(const game_logic::modules::PlayerModules* info);
    void clear();

    int32_t getNumSlots() const { return mNumSlots; }
    int32_t getNumFreeSlots() const;
    int32_t getNumModules() const { return static_cast<int32_t>(mModules.size()); }
    Module* getModule(int32_t index) const;
    Module* getModuleByUID(uint32_t uid) const;
    Module* getActiveModuleByType(int32_t type) const;
    Module* getFirstInactiveModuleByType(int32_t type) const;
    int32_t getNumNewModules() const;
    Module* getModuleWithRequireUserAction() const;
    int32_t getNumLockedBoxes() const { return static_cast<int32_t>(mLockedBoxes.size()); }
    LockedBox* getLockedBox(int32_t index) const;
    LockedBox* getLockedBoxByUID(uint32_t uid) const;
    int32_t getNumNewLockedBoxs() const;
    LockedBox* getLockedBoxWithRequireUserAction() const;
    Module* getModuleFromHero(int32_t heroType, int32_t slot) const;
    static bool isValidHeroSlot(int32_t heroType, int32_t slot);

    // Activation: one active module per type; hero modules go into their hero's three slots.
    bool canActivateModule(const Module* module) const;
    bool activateModule(Module* module);
    bool activateModuleToHero(Module* module, int32_t heroType, int32_t slot);
    bool canDeactivateModule(const Module* module) const;
    bool deactivateModule(Module* module);

    // Merging two modules of equal tier and level: a server request.
    bool canUpgradeModule(const Module* first, const Module* second) const;
    bool startUpgradeModule(Module* first, Module* second);

    // sell true: "modules_remove_object", else "modules_delete_object".
    bool removeModule(Module* module, bool sell);
    bool removeLockedBox(LockedBox* lockedBox, bool sell);

    bool setModulePlayerSeen(Module* module, bool value);
    bool setModulePlayerSeenSetup(Module* module, bool value);
    bool setLockedBoxPlayerSeen(LockedBox* lockedBox, bool value);

    // A bought slot may unblock the module or box of the UID (below 1: none).
    bool canBuyNewSlot() const;
    bool buyNewSlot(int32_t unblockUID);
    bool canOpenLockedBox(const LockedBox* lockedBox) const;
    bool openLockedBox(LockedBox* lockedBox);
    bool canBuySupplyPack(const char* packName, bool tutorial) const;
    bool buySupplyPack(const char* packName, bool tutorial);
    bool requestCurrentModules();

    bool sendRequest(const char* name, const KeyValues& args);
    bool isRequesting() const { return mRequestHandle != nullptr; }
    void onEvent(unsigned char event, void* data) override;

    // Configuration.
    static int32_t getInfo_getSlotPriceCrystalsCount();
    static int32_t getInfo_getLockedBoxKeyPriceCrystalsCount(int32_t tier);
    static int32_t getInfo_getMaxModuleLevel(int32_t tier);
    static int32_t getInfo_getChestItemsCount(int32_t tier);
    static int32_t getInfo_getModulePackItemGuaranteeTier(int32_t tier, int32_t itemIndex);

private:
    bool isOwnMode() const;
    bool ownsModule(const Module* module) const;
    bool ownsLockedBox(const LockedBox* lockedBox) const;
    bool canSendRequest() const;
    void fillHeroSlots();
    void takeOutOfHeroSlot(const Module* module);
    // Ends a listed module (or box) at once: it leaves the lists and hero slots, its handles answer gone, and it is
    // freed at the sweep.
    void endModule(Module* module);
    void endLockedBox(LockedBox* lockedBox);
    // The registry's end of a listed module or box: the scripts' delete.
    static bool endListedModule(lifetime::Registered& module);
    static bool endListedLockedBox(lifetime::Registered& lockedBox);
    // Becomes active, leaves a temporary slot and queues "modules_enable".
    void enable(Module* module);
    // What a paid request cost; given back when its answer fails.
    struct Payment {
        int32_t crystals = 0;
        int32_t resourceType = 0;
        int32_t resources = 0;
    };
    // Pays the price only once the request has gone out.
    bool sendPaidRequest(const char* name, const KeyValues& args, int32_t crystals, const char* reason,
                         int32_t resourceType, int32_t resources);
    void refund(const Payment& payment);

    StarBase* mStarBase;
    int32_t mNumSlots = 0;
    std::vector<std::unique_ptr<Module>> mModules;
    std::vector<std::unique_ptr<LockedBox>> mLockedBoxes;
    Module* mHeroModules[kHeroSlots][kHeroSlots] = {};
    GSRequest* mRequestHandle = nullptr;
    Payment mPendingPayment;
};

}  // namespace gameAPI

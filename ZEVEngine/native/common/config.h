#pragma once

#include <cstdint>
#include <functional>

#include "ZEVEngine/native/core/plist.h"

namespace gs_protocol {
class KeyValues;
}

// The 48 configuration documents, by index.
enum ConfigType : int32_t {
    ctConfig = 0,
    ctContent,
    ctSounds,
    ctPurchases,
    ctBuildings,
    ctBuildingsLimitedTime,
    ctBuildingsMercenary,
    ctBuildingLimits,
    ctMining,
    ctStarPort,
    ctStarPortShip,
    ctTowers,
    ctUnits,
    ctHeroes,
    ctTechnologies,
    ctGarbage,
    ctDecorations,
    ctDecorationLimit,
    ctResources,
    ctCorporateHQ,
    ctShield,
    ctAttack,
    ctRevenge,
    ctAdvisorPremium,
    ctResourcePackShop,
    ctCorporationBonuses,
    ctProductionBoosts,
    ctBuildingsCrystals,
    ctResourceCrystals,
    ctCommandCenter,
    ctTechFacility,
    ctAchievements,
    ctQuests,
    ctCorporations,
    ctModules,
    ctSwearing,
    ctBackgrounds,
    ctAd,
    ctPvpDuel,
    ctMissions,
    ctDailyRewards,
    ctMiniBoosts,
    ctPvpDuelTournament,
    ctOfferForAdvisor,
    ctPlayerSettings,
    ctRatings,
    ctCorporateWars,
    ctSupplyPacks,
};

// The configuration documents that drive the game rules and the system's settings. Each is read at start-up
// from its cached copy ("<name>.plist" in the cache), else from the data folder ("<folder>/<name>.plist").
// Newer versions wait as pending copies until processDownloaded takes them, caches them and posts
// EVENT_CONFIGS_UPDATED. The four engine configurations are checked for updates by the engine itself.
namespace config {

constexpr uint32_t gNumConfigs = 48;
// A mask that selects every document.
constexpr uint64_t kAllConfigs = (uint64_t(1) << gNumConfigs) - 1;

struct ConfigDescriptor {
    char name[256];
    char folder[256];
    bool isEngineConfig;
    bool isCached;
};

// Creates the lock and the entries, subscribes events 1, 32 and 80 and loads every document.
void init();
void shutdown();

// The current root of the document, or null (also for an index out of range, which is reported).
plist::Element* get(ConfigType index);
// A number that changes whenever the document's current root changes (taken, replaced, shut down), read without
// the lock: values taken from the document once stay valid while it holds. 0 for an index out of range.
uint32_t getRevision(ConfigType index);
// Runs the reader over the document's current root (null when none, or for an index out of range) with the
// module's lock held, so that no new version replaces the root meanwhile, and answers the revision the root
// belongs to. The reader must not wait for another thread that uses this module.
uint32_t readCurrent(ConfigType index, const std::function<void(plist::Element* root)>& reader);
// The descriptor (its first field is the name); an index out of range is reported and gives null.
const ConfigDescriptor* getName(int32_t index);
// The descriptor, null for an index out of range.
const ConfigDescriptor* getDescriptor(int32_t index);
// 48, or 0 before init.
uint32_t getNumConfigs();
// -1 for an unknown or null name and before init.
int32_t getIndexByName(const char* name);
bool isEngineConfig(int32_t index);
// 32 lower-case hex digits of the data most recently loaded or received; null out of range.
const char* getMD5(int32_t index);

// Loads the chosen documents (bit i: document i) as pending versions.
void loadFromCache(uint64_t mask);
// Makes the chosen pending versions current, caches them when asked and posts EVENT_CONFIGS_UPDATED with
// the mask of the documents taken.
void processDownloaded(uint64_t mask);
// Builds the name/MD5 pairs of the chosen engine configurations. With a list, the list receives them and
// nothing is sent; without, they are sent as "proto_gs_api/configs/check_updates" (EVENT_CONFIG_UPDATE_CHECKED
// follows).
void checkForUpdates(uint64_t mask, gs_protocol::KeyValues* list);
// Takes the documents of an update answer (one data child per document, named by it) as pending versions.
void applyUpdateResponseInfo(plist::Elem info);
// Installs a version that the game received: the root becomes current (the module owns it from then on);
// an empty md5 is computed from the root's binary form.
bool replaceConfig(int32_t index, plist::Element* root, const char* md5);
// Writes the current document to the cache in the binary form.
void saveData(int32_t index);

// Events 1, 32 and 80.
void onEvent(unsigned char event, void* data);

}  // namespace config

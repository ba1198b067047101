#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/core/lifetime/steps.h"
#include "ZEVEngine/native/core/lifetime/walk.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/star_base_mode.h"
#include "sources/gameAPI/logic/MiniBoosts/MiniBoost.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/profile/loaded_base.h"

namespace game_logic::profile_data {
class ProfileData;
}

class Events;
class GameAPIEventHandler;

namespace gameAPI {

class Achievements;
class AttackInfo;
class BaseStorage;
class CorporateWars;
class CorporationInfo;
class DailyRewards;
class Decoration;
class DevAttackGroups;
class Drones;
class DuelInfo;
struct EditorBuildInfo;
class Garbage;
class GuestInfo;
class Inventory;
class MatchLogList;
class MiniBoosts;
class Missions;
class PlayerInfo;
class PlayerRewards;
class PremiumAdvisor;
class QuestList;
class Revenge;
class Settings;
class Shield;
class SinglePlayer;
class SpecialOffers;
class StarBaseEditor;
class Surfaces;
class Tutorial;
class WarGames;
namespace heroes {
class HeroesInventory;
}

// The loaded star base: built from one profile answer in one of six modes, it owns every object on the base
// and the per-base records, and steps its timed processes once a second on update queue 10. The session holds it as
// its loaded base.
class StarBase final : public Vary, public event::Listener, public lifetime::LiveObject, public profile::LoadedBase {
public:
    static constexpr int32_t numAccessRoles = 3;
    static constexpr uint32_t kMaxProcesses = 128;
    static constexpr uint32_t kMaxIgnoredChatPlayers = 16;
    // The replayed match type of a revenge.
    static constexpr int32_t kReplayRevenge = 5;

    using BuildingList = std::vector<Building*>;

    // The answer's builds are re-ordered in place.
    explicit StarBase(game_logic::profile_data::ProfileData* profileData);
    ~StarBase() override;

    bool start() override;
    void stop() override;
    // Ends the base (see LoadedBase::end); an ended base steps no more and its records touch it no more.
    void end() override;
    bool update(float dt) override;
    // The step itself: real seconds of the monotonic clock for the shield, processes and advisor, dt of the
    // queue for the rest.
    void step(float real, float dt);
    void onRemovedFromQueue() override {}
    void onEvent(unsigned char, void*) override {}

    // Called first whenever a base ends, so the scene lets go of what it placed for it; null for none.
    static void setDestroyHook(void (*hook)());

    // The base owns the listener; the previous one is deleted.
    void setListener(GameAPIEventHandler* listener);
    GameAPIEventHandler* getListener() const { return mListener; }

    StarBaseMode getMode() const override { return mMode; }
    bool canChange() const override { return mMode == modeOwn; }
    bool isDeveloper() const { return mMode == modeDeveloper; }
    bool canAddCrystals() const { return mMode == modeOwn; }
    static const char* getModeName(int32_t mode);
    // Lets the screen sleep unless the mode is attack or replay; answers that value.
    bool updateIdleTimer();
    bool isItMyBase() const;
    bool isStarted() const override { return mStarted; }
    const char* getPlayerId() const override { return mPlayerId.c_str(); }
    const char* getPlayerName() const override;
    bool isEpicBase() const { return mIsEpicBase; }
    bool isRevenge() const { return mIsRevenge; }
    int32_t getReplayType() const { return mReplayType; }
    int32_t getTotalEpicAttacks() const { return mTotalEpicAttacks; }
    int32_t getMissionsForMultiplayer() const { return mMissionsForMultiplayer; }
    int32_t getLastRatingsUpdateTime() const { return mLastRatingsUpdateTime; }
    int32_t getChatBanEndTime() const { return mChatBanEndTime; }
    int32_t getIgnoredChatPlayersCount() const { return static_cast<int32_t>(mIgnoredChatPlayers.size()); }
    const char* getIgnoredChatPlayer(int32_t index) const;
    bool needShowRatePopup() const { return mNeedShowRatePopup; }
    bool isWarGamesUnlocked() const { return mWarGamesUnlocked; }
    bool isVideoAdNeedBanner() const { return mVideoAdNeedBanner; }
    bool isShieldResetNeeded() const { return mShieldResetNeeded; }
    bool canManageOwnStarBase() const override { return mAccessRoles[0]; }
    bool canManageOtherStarBase() const override { return mAccessRoles[1]; }
    bool canManageMission() const { return mAccessRoles[2]; }

    // Lookups.
    Building* getBuildingByUID(int32_t uid) const;
    const BuildingList* getBuildingsOfType(int32_t buildingType) const;
    int32_t getBuildingsCount(int32_t buildingType) const;
    Building* getBuildingOfType(int32_t buildingType, int32_t index) const;
    int32_t getHeadquartersLevel() const;
    Building* getUnitResearchBuildingOfType(int32_t buildingType) const;
    Building* getCorporateHQ() const;
    int32_t getStarportsCount() const;
    Building* getStarportAtIndex(int32_t index) const;
    bool hasMercenaryBuildings() const;
    // Every star port ends its mercenaries cooldown now.
    void finishStarPortsMercenaryCooldown();
    // Every star port lets go of its production queue once no unit is left in it.
    void checkStarPorts();
    int32_t getProcessesCount() const { return static_cast<int32_t>(mProcesses.size()); }
    Process* getProcess(int32_t index) const;

    // Registration by the object classes.
    void addBuilding(Building* building);
    void removeBuilding(Building* building);
    bool addProcess(Process* process);
    void removeProcess(Process* process);
    void onProcessStopped(Process* process);
    // Ends every process working for the owner.
    void endProcessesOf(const BaseObjectUID* owner);
    // Calls fn for each building of the type standing now; the callbacks it leads to may end buildings, and one
    // ended meanwhile is skipped.
    template <class Fn>
    void forEachBuildingOfType(Building::BuildingType type, Fn fn) {
        lifetime::forEachStanding(mBuildings[type], [&fn](Building* building) { fn(*building); });
    }

    // Runs the steps in order while the base stands (lifetime::runWhileStands with the base alone).
    template <class... Steps>
    bool runWhileStands(Steps&&... steps) const {
        return lifetime::runWhileStands({this}, steps...);
    }
    // The same for an operation of one object of the base (or of a record the scripts can end): it stops too once
    // that object ended. The operation decides what becomes of a payment made before the stop; the payments journal
    // (payments/PaymentOperation.h) it opens around its steps checks that the payment was completed or given back.
    template <class... Steps>
    bool runWhileObjectStands(const lifetime::LiveObject& object, Steps&&... steps) const {
        return lifetime::runWhileStands({this, &object}, steps...);
    }

    // Own mode: places a new building of the type at the map position (null when refused).
    Building* createBuilding(Building::BuildingType type, const Vec2& position);
    // Steps one process out of turn; a process that ends is ended and false answered (an ended one is not stepped).
    bool updateProcess(Process* process, float seconds);
    // Own mode: creates the process and lets it take a drone.
    Process* createProcess(Process::Type type, BaseObjectUID* owner);

    // Resources: titan and energy lie in the storages, antimatter in the player record.
    static constexpr uint32_t kMaxStorages = 16;
    enum StorageFilter : int32_t { sfAll = 0, sfHolding, sfWithFreeSpace };
    using StorageSet = SimpleArray<BaseStorage*, kMaxStorages>;
    // The built storages of a type (headquarters, titan and energy storages, in list order), at most 16.
    void collectStorages(resources::ResourceType type, StorageFilter filter, StorageSet& storages) const;
    int32_t getResource(resources::ResourceType type) const;
    int32_t getAntimatter() const;
    int32_t getResourceCapacity(resources::ResourceType type) const;
    int32_t getResourceFreeSpace(resources::ResourceType type) const;
    bool hasResource(resources::ResourceType type, int32_t count) const;
    bool hasAntimatter(int32_t count) const;
    // count > 0 stores, count < 0 spends; own mode only (developer mode: true, nothing changes).
    bool addResource(resources::ResourceType type, int32_t count);
    bool addAntimatter(int32_t count);

    // Crystals always change with a reason text.
    int32_t getCrystals() const;
    bool hasCrystals(int32_t count) const;
    bool addCrystals(int32_t count, const char* reason);
    // Crystals bought in the store, credited and reported with "buy_crystals"; false below 1 crystal.
    bool addPurchasedCrystals(int32_t crystals, const char* transactionId, const char* purchaseKey);

    // Experience counts within the current rank.
    int32_t getExp() const;
    int32_t getRank() const;
    int32_t getTrophies() const;
    int32_t getExpForRankUp() const;
    bool addExp(int32_t exp);
    // Gives back experience that an operation granted and then did not complete; the rank falls back with it.
    bool takeBackExp(int32_t exp);
    // The whole part of the square root of the seconds of work.
    bool addExpForTime(int32_t seconds);

    // Prices and durations with the drone, advisor and command-centre bonuses.
    int32_t getBuildingUpgradeCost(Building::BuildingType type, int32_t level) const;
    int32_t getBuildingUpgradeTime(Building::BuildingType type, int32_t level) const;
    float getCommandCenterSpeed() const;
    float getTechFacilitySpeed() const;
    int32_t getUnitProductionTimeForCrystals(int32_t time) const;
    int32_t getTechProductionTimeForCrystals(int32_t time) const;
    int32_t convertToUnitsProductionTimeWithCommandCenter(int32_t time) const;
    int32_t getUnitResearchCost(int32_t unitType, int32_t level) const;
    int32_t getUnitResearchTime(int32_t unitType, int32_t level) const;
    int32_t getTechResearchCost(int32_t techType, int32_t level) const;
    int32_t getTechResearchTime(int32_t techType, int32_t level) const;
    int32_t getUnitProductionCost(int32_t unitType, int32_t level) const;
    int32_t getUnitProductionTime(int32_t unitType, int32_t level) const;
    int32_t getTechProductionCost(int32_t techType, int32_t level) const;
    int32_t getTechProductionTime(int32_t techType, int32_t level) const;
    // -1 outside the ship levels.
    int32_t getStarPortShipUpgradeCost(int32_t level) const;
    int32_t getStarPortShipUpgradeTime(int32_t level) const;

    // Mini boosts.
    uint32_t getMiniBoostValue(MiniBoost::Key key) const;
    void grantMiniBoost(MiniBoost::Key key);
    // Every star port recomputes its capacity.
    void updateStarPortsCapacity();

    // Progress reports to the daily features: a building's upgrade (or its building) finished at the level.
    void onBuildingLevelCompleted(int32_t buildingType, int32_t level);

    // Records.
    PlayerInfo& getPlayerInfo() { return *mPlayerInfo; }
    // The player on the other side of an attack or replay.
    PlayerInfo& getOpponentInfo();
    GuestInfo& getGuestInfo() { return *mGuestInfo; }
    AttackInfo& getAttackInfo() { return *mAttackInfo; }
    AttackStage getAttackStage() const override;
    CorporationInfo& getCorporationInfo() { return *mCorporationInfo; }
    const CorporationInfo& getCorporationInfo() const { return *mCorporationInfo; }
    WarGames& getWarGames() { return *mWarGames; }
    // The duel record of the player who plays: the attacker's in attack mode, else the base owner's.
    DuelInfo& getCurrentDuelInfo();
    CorporateWars& getCorporateWars() { return *mCorporateWars; }
    PremiumAdvisor& getPremiumAdvisor() { return *mPremiumAdvisor; }
    const PremiumAdvisor& getPremiumAdvisor() const { return *mPremiumAdvisor; }
    Shield& getShield() { return *mShield; }
    MiniBoosts& getMiniBoosts() { return *mMiniBoosts; }
    Tutorial& getTutorial() { return *mTutorial; }
    // The special offer kinds (SpecialOffers::SOT_END).
    static constexpr int32_t kSpecialOfferKinds = 5;
    // The holder of the kind's special offer; null for a kind out of range.
    SpecialOffers* getSpecialOffers(int32_t kind) const;
    const SinglePlayer& getSinglePlayer() const { return *mSinglePlayer; }
    Events& getEvents() { return *mEvents; }
    Settings& getSettings() { return *mSettings; }
    Drones& getDrones() { return *mDrones; }
    Surfaces& getSurfaces() { return *mSurfaces; }
    StarBaseEditor& getEditor() { return *mEditor; }
    DevAttackGroups& getDevAttackGroups() { return *mDevAttackGroups; }
    int32_t getDevAttackStarPort(int32_t group) const override;
    int32_t getWarStarBaseId() const override;
    MatchLogList& getMatchLogList() { return *mMatchLogList; }
    Revenge& getRevenge() { return *mRevenge; }
    PlayerRewards& getPlayerRewards() { return *mPlayerRewards; }
    Achievements& getAchievements() { return *mAchievements; }
    Missions& getMissions() { return *mMissions; }
    DailyRewards& getDailyRewards() { return *mDailyRewards; }
    QuestList& getQuestList() { return *mQuestList; }

    // Garbage and decorations: each registers itself while it is built and leaves in its destructor.
    static constexpr uint32_t kMaxGarbages = 64;
    static constexpr uint32_t kMaxDecorations = 64;
    bool addGarbage(Garbage* garbage);
    void removeGarbage(Garbage* garbage);
    int32_t getGarbagesCount() const { return static_cast<int32_t>(mGarbages.size()); }
    Garbage* getGarbage(int32_t index) const;
    Garbage* getGarbageByUID(int32_t uid) const;
    bool addDecoration(Decoration* decoration);
    void removeDecoration(Decoration* decoration);
    int32_t getDecorationsCount() const { return static_cast<int32_t>(mDecorations.size()); }
    Decoration* getDecoration(int32_t index) const;
    Decoration* getDecorationByUID(int32_t uid) const;
    // -1, reported, for a type that is none.
    int32_t getDecorationsCountOfType(int32_t decorationType) const;
    // Own mode, with room in the list; null when refused.
    Garbage* createGarbage(int32_t garbageType, const Vec2& position);
    Decoration* createDecoration(int32_t decorationType, const Vec2& cell);
    Decoration* tutor_createDecoration(int32_t decorationType, const Vec2& cell);

    // Purchases and the player's own actions.
    bool canBuyResource(resources::ResourceType type, int32_t count) const;
    bool buyResource(resources::ResourceType type, int32_t count);
    int32_t getShopItemResourceCount(const char* item) const;
    int32_t getShopItemCrystalCost(const char* item) const;
    bool canBuyShopItem(const char* item) const;
    bool buyShopItem(const char* item);
    bool removeReinforcementsFromStarport(int32_t starPortUID, int32_t unitType, int32_t count);
    bool ignorePlayerInChat(const char* playerId);
    bool blamePlayerInChat(const char* playerId);
    bool isBannedInChat() const;
    void rateOnShowPopup() { mNeedShowRatePopup = false; }
    void rateOnPopupCloseWithoutAction();
    void hudAnalytics(const char* eventType, const char* labelType);
    // Rewarded-video speed-ups: true when the target exists and took the time.
    bool speedUpUpgradeForVideoAd(int32_t service, int32_t buildingUID);
    bool speedUpUnitProductionForVideoAd(int32_t service, int32_t starPortUID);
    bool speedUpTechProductionForVideoAd(int32_t service, int32_t facilityUID);
    void setVideoWatchCount(int32_t count);
    int32_t getVideoWatchCount() const { return mVideoWatchCount; }
    int32_t getVideoFreebieTime() const { return mVideoFreebieTime; }

    // Developer mode: direct changes sent as developer actions.
    Building* dev_buildingCreate(Building::BuildingType type, const Vec2& cell);
    bool dev_buildingRemove(Building* building);
    Garbage* dev_garbageCreate(int32_t garbageType, const Vec2& position);
    bool dev_garbageRemove(Garbage* garbage);
    Decoration* dev_decorationCreate(int32_t decorationType, const Vec2& cell);
    bool dev_decorationRemove(Decoration* decoration);
    bool dev_setResource(resources::ResourceType type, int32_t count);
    bool dev_setCrystals(int32_t count);
    bool dev_setAntimatter(int32_t count);
    bool dev_saveChanges();
    bool dev_dropEpicState();

    // Editor mode: the layout editor's operations; isDecoration picks the decorations over the buildings.
    // Each answers whether it did its work (false outside editor mode).
    bool editorBuild(bool isDecoration, int32_t uid);
    bool editorRemove(bool isDecoration, int32_t uid);
    bool editorRemoveAll();
    bool editorResetPositions();
    bool editorReset();
    Vec2 editorGetPosition(bool isDecoration, int32_t uid) const;
    bool editorIsAllBuildingsInstalled() const;
    // Sends the layout when every object is placed; false when nothing was sent.
    bool editorPublish();
    int32_t editorGetGroupSize(int32_t group) const;
    const EditorBuildInfo* editorGetGroupBuilding(int32_t group, int32_t index) const;
    bool editorBuildingRemove(Building* building);
    bool editorDecorationRemove(Decoration* decoration);
    heroes::HeroesInventory& getHeroesInventory() { return *mHeroesInventory; }
    Inventory& getInventory() { return *mInventory; }

private:
    void construct(game_logic::profile_data::ProfileData& info);
    void loadMode(game_logic::profile_data::ProfileData& info);
    void loadBuildings(game_logic::profile_data::ProfileData& info);
    // The heroes of every build record and the player's modules, before the buildings that read them.
    void loadHeroesAndModules(const game_logic::profile_data::ProfileData& info);
    // Own mode: every port takes the current unit times, and the recorded port gets the production turn.
    void restartProduction(const game_logic::profile_data::ProfileData& info);
    void loadChat(const game_logic::profile_data::ProfileData& info);
    void updateBackgroundRunTime();
    void attachDrones();
    void loadResourceTotals();
    bool storeResource(resources::ResourceType type, int32_t count);
    bool spendResource(resources::ResourceType type, int32_t count);
    void stepProcesses(float real);
    void loadEditor(const game_logic::profile_data::ProfileData& info);
    // Editor mode with a layout preset: only objects the layout placed are stood, at their saved places.
    bool hasEditorLayout(const game_logic::profile_data::ProfileData& info) const;
    // Each reinforcement of the answer joins the first corporate headquarters.
    void loadReinforcements(const game_logic::profile_data::ProfileData& info);
    void loadGarbage(const game_logic::profile_data::ProfileData& info);
    void loadDecorations(const game_logic::profile_data::ProfileData& info);
    // The end at once: false when the base had already ended.
    bool leave();
    // Ends every object of the base (the teardown).
    void endObjects();
    // Ends and buries the listener.
    void endListener();
    // Every record's handles answer gone, and it lets go of the bus, the server and the queues.
    void leaveRecords();
    // Calls fn for each process present now; one ended meanwhile is skipped, and the walk stops once the base
    // ended.
    template <class Fn>
    void forEachProcess(Fn fn);
    bool isEditor(const char* operation) const;
    bool hasStandingObject(bool isDecoration, int32_t uid) const;
    bool inQueue() const { return _getQueue() >= 0; }

    SimpleString<64> mPlayerId;
    StarBaseMode mMode = modeOwn;
    bool mIsRevenge = false;
    int32_t mMissionsForMultiplayer = 0;
    BuildingList mBuildings[Building::numBuildingTypes];
    SimpleArray<Process*, kMaxProcesses> mProcesses;
    int32_t mResources[resources::numResourceTypes] = {};
    std::unique_ptr<PlayerInfo> mPlayerInfo;
    std::unique_ptr<Shield> mShield;
    std::unique_ptr<AttackInfo> mAttackInfo;
    std::unique_ptr<GuestInfo> mGuestInfo;
    std::unique_ptr<PremiumAdvisor> mPremiumAdvisor;
    std::unique_ptr<CorporationInfo> mCorporationInfo;
    std::unique_ptr<WarGames> mWarGames;
    std::unique_ptr<Tutorial> mTutorial;
    std::unique_ptr<SpecialOffers> mSpecialOffers[kSpecialOfferKinds];
    std::unique_ptr<SinglePlayer> mSinglePlayer;
    std::unique_ptr<Events> mEvents;
    std::unique_ptr<Settings> mSettings;
    GameAPIEventHandler* mListener = nullptr;
    bool mAccessRoles[numAccessRoles] = {};
    uint64_t mLastStepTicks = 0;
    int32_t mLastRatingsUpdateTime = 0;
    bool mStarted = false;
    bool mNeedShowRatePopup = false;
    int32_t mChatBanEndTime = 0;
    SimpleArray<SimpleString<64>, kMaxIgnoredChatPlayers> mIgnoredChatPlayers;
    bool mWarGamesUnlocked = false;
    bool mVideoAdNeedBanner = false;
    bool mShieldResetNeeded = true;
    int32_t mReplayType = 0;
    bool mIsEpicBase = false;
    int32_t mTotalEpicAttacks = 0;
    std::unique_ptr<MiniBoosts> mMiniBoosts;
    std::unique_ptr<Drones> mDrones;
    SimpleArray<Garbage*, kMaxGarbages> mGarbages;
    SimpleArray<Decoration*, kMaxDecorations> mDecorations;
    std::unique_ptr<Surfaces> mSurfaces;
    std::unique_ptr<StarBaseEditor> mEditor;
    std::unique_ptr<DevAttackGroups> mDevAttackGroups;
    int32_t mVideoWatchCount = 0;
    int32_t mVideoFreebieTime = 0;
    std::unique_ptr<heroes::HeroesInventory> mHeroesInventory;
    std::unique_ptr<Inventory> mInventory;
    std::unique_ptr<MatchLogList> mMatchLogList;
    std::unique_ptr<Revenge> mRevenge;
    std::unique_ptr<PlayerRewards> mPlayerRewards;
    std::unique_ptr<Achievements> mAchievements;
    std::unique_ptr<Missions> mMissions;
    std::unique_ptr<DailyRewards> mDailyRewards;
    std::unique_ptr<QuestList> mQuestList;
    std::unique_ptr<CorporateWars> mCorporateWars;
};

// The session's base as the model's star base: the model builds every base the session holds.
namespace profile {

// The current star base; null while none is loaded.
StarBase* getStarBase();
// Releases the current base and builds the answer's base as the current one (the channel starts to collect for its
// mode; the session's answer handling starts it with its URL and timers).
StarBase* createStarBase(game_logic::profile_data::ProfileData& answer);

}  // namespace profile

}  // namespace gameAPI

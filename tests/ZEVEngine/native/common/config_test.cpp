/*
 * Checks the store of configuration documents through its whole life: copies are written to the
 * data folder or the cache, config::init loads them, and updates arrive as property list answers
 * that wait until processDownloaded takes them. The fixture subscribes recordEvent before a test
 * calls init, so the announcements made at start-up are recorded too. Most documents hold a single
 * volume number, which makes it easy to tell which copy won. Tests that look at announcements
 * compare the whole recorded list, so an extra event fails them as well as a missing one.
 */
#include "ZEVEngine/native/common/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "tests/support/engine_rig.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

using support::xmlPlist;

std::vector<int32_t> gChecked;   // event 30 results
std::vector<uint64_t> gUpdated;  // event 31 masks

// The type behind data depends on the event: a signed 32-bit result for a finished check, a 64-bit
// mask for updated documents. The value is copied out during the call, so the pointer is not kept.
void recordEvent(unsigned char event, void* data) {
    if (event == EVENT_CONFIG_UPDATE_CHECKED) gChecked.push_back(*static_cast<int32_t*>(data));
    if (event == EVENT_CONFIGS_UPDATED) gUpdated.push_back(*static_cast<uint64_t*>(data));
}

std::string md5Of(const std::string& bytes) {
    // An MD5 written as text takes 32 hexadecimal digits, plus one byte for the terminator.
    char out[33];
    getMD5String(bytes.data(), static_cast<int32_t>(bytes.size()), out);
    return out;
}

// The shift is made in 64 bits because document indexes go up to 47, beyond the width of an int.
uint64_t bit(ConfigType type) { return uint64_t(1) << type; }

std::string volumeDoc(int volume) {
    return xmlPlist("<dict><key>volume</key><integer>" + std::to_string(volume) + "</integer></dict>");
}

// A null root is accepted by plist::Elem and leads to the default, so -1 stands for a missing
// document as well as for a missing volume.
int volumeOf(ConfigType type) { return plist::Elem(config::get(type)).getElem("volume").getInt(-1); }

class ConfigTest : public support::EngineStorageTest {
protected:
    // Leaves config::init to each test, since the files it should find have to be written first.
    // The two lists are globals and would otherwise keep the events of the test before.
    void SetUp() override {
        EngineStorageTest::SetUp();
        gChecked.clear();
        gUpdated.clear();
        event::subscribeHandler(EVENT_CONFIG_UPDATE_CHECKED, &recordEvent);
        event::subscribeHandler(EVENT_CONFIGS_UPDATED, &recordEvent);
    }
    void TearDown() override {
        // The configurations are shut down while the storage set up by the base class still
        // exists.
        config::shutdown();
        app::testing::setInitialLoadingComplete(false);
        EngineStorageTest::TearDown();
    }
    // Drops the documents held in memory, so what is read afterwards comes from the files. The
    // recorded events are kept.
    void restart() {
        config::shutdown();
        config::init();
    }
};

TEST_F(ConfigTest, LoadsTheDataFolderCopyAndAnnouncesWhatWasLoaded) {
    std::string sounds = volumeDoc(7);
    writeFile(file::stData, "configs/sounds.plist", sounds);
    writeFile(file::stData, "configs/logic/units.plist", volumeDoc(3));
    config::init();

    EXPECT_EQ(volumeOf(ctSounds), 7);
    EXPECT_EQ(volumeOf(ctUnits), 3);
    EXPECT_EQ(config::get(ctConfig), nullptr) << "a missing document stays without a root";
    EXPECT_EQ(plist::Elem(config::get(ctConfig)).getElem("x").getInt(5), 5);
    EXPECT_EQ(config::getMD5(ctSounds), md5Of(sounds));
    // Start-up sends one event for all documents together, with a bit for each one loaded;
    // ctConfig had no file and its bit stays clear.
    EXPECT_EQ(gUpdated, std::vector<uint64_t>{bit(ctSounds) | bit(ctUnits)});
    EXPECT_FALSE(fileExists(file::stCache, "sounds.plist")) << "a copy read at start-up is not cached again";
}

TEST_F(ConfigTest, CachedCopyWinsOverTheDataFolderAndADamagedOneDoesNot) {
    writeFile(file::stData, "configs/sounds.plist", volumeDoc(1));
    // Cached copies are stored under the bare file name, without the folders used in the data
    // folder.
    writeFile(file::stCache, "sounds.plist", volumeDoc(2));
    writeFile(file::stData, "configs/content.plist", volumeDoc(3));
    // The text breaks off inside a tag, so this copy cannot be parsed and the data folder's volume
    // 3 has to be used.
    writeFile(file::stCache, "content.plist", "<?xml version=\"1.0\"?><plist><dict><key>volume</key><integ");
    config::init();
    EXPECT_EQ(volumeOf(ctSounds), 2);
    EXPECT_EQ(volumeOf(ctContent), 3);
    // Empties the list of recorded asserts without checking what the damaged copy caused.
    asserts.take();
}

// A copy whose root is another kind than its document's is damaged: it is reported and not used, as one that does
// not parse. Every document is a dictionary but the corporation bonuses, a list; each gets the other kind.
TEST_F(ConfigTest, ACopyWithTheWrongKindOfRootIsReportedAndNotUsed) {
    struct Document {
        const char* path;
        const char* name;
    };
    // The order has to match ConfigType, because the loop below uses a position in this table both
    // as the document's type and to look up its name. A new document needs its row at the same
    // position as its enum value.
    const Document documents[] = {
        {"configs/config.plist", "config"},
        {"configs/content.plist", "content"},
        {"configs/sounds.plist", "sounds"},
        {"configs/purchases.plist", "purchases"},
        {"configs/logic/buildings.plist", "buildings"},
        {"configs/logic/buildings_limited_time.plist", "buildings_limited_time"},
        {"configs/logic/buildings_mercenary.plist", "buildings_mercenary"},
        {"configs/logic/building_limits.plist", "building_limits"},
        {"configs/logic/mining.plist", "mining"},
        {"configs/logic/star_port.plist", "star_port"},
        {"configs/logic/star_port_ship.plist", "star_port_ship"},
        {"configs/logic/towers.plist", "towers"},
        {"configs/logic/units.plist", "units"},
        {"configs/logic/heroes.plist", "heroes"},
        {"configs/logic/technologies.plist", "technologies"},
        {"configs/logic/garbage.plist", "garbage"},
        {"configs/logic/decorations.plist", "decorations"},
        {"configs/logic/decoration_limit.plist", "decoration_limit"},
        {"configs/logic/resources.plist", "resources"},
        {"configs/logic/corporateHQ.plist", "corporateHQ"},
        {"configs/logic/shield.plist", "shield"},
        {"configs/logic/attack.plist", "attack"},
        {"configs/logic/revenge.plist", "revenge"},
        {"configs/logic/advisor_premium.plist", "advisor_premium"},
        {"configs/logic/resource_pack_shop.plist", "resource_pack_shop"},
        {"configs/logic/corporation_bonuces.plist", "corporation_bonuces"},
        {"configs/logic/production_boosts.plist", "production_boosts"},
        {"configs/logic/buildings_crystals.plist", "buildings_crystals"},
        {"configs/logic/resource_crystals.plist", "resource_crystals"},
        {"configs/logic/command_center.plist", "command_center"},
        {"configs/logic/tech_facility.plist", "tech_facility"},
        {"configs/logic/achievements.plist", "achievements"},
        {"configs/logic/quests.plist", "quests"},
        {"configs/logic/corporations.plist", "corporations"},
        {"configs/logic/modules.plist", "modules"},
        {"configs/logic/swearing.plist", "swearing"},
        {"configs/logic/backgrounds.plist", "backgrounds"},
        {"configs/logic/ad.plist", "ad"},
        {"configs/logic/pvp_duel.plist", "pvp_duel"},
        {"configs/logic/missions.plist", "missions"},
        {"configs/logic/daily_rewards.plist", "daily_rewards"},
        {"configs/logic/mini_boosts.plist", "mini_boosts"},
        {"configs/logic/pvp_duel_tournament.plist", "pvp_duel_tournament"},
        {"configs/logic/offer_for_advisor.plist", "offer_for_advisor"},
        {"configs/logic/player_settings.plist", "player_settings"},
        {"configs/logic/ratings.plist", "ratings"},
        {"configs/logic/corporation_war.plist", "corporation_war"},
        {"configs/logic/supply_packs.plist", "supply_packs"},
    };
    // Stops the test before the loop over gNumConfigs could read past the end of the table, for
    // instance after a document was added to the engine but not here.
    ASSERT_EQ(std::size(documents), config::gNumConfigs);
    const std::string list = xmlPlist("<array><integer>1</integer></array>");
    for (const Document& document : documents)
        writeFile(file::stData, document.path,
                  std::string(document.name) == "corporation_bonuces" ? volumeDoc(1) : list);
    logCapture.start();
    config::init();
    std::string log = logCapture.take();
    for (int32_t index = 0; index < static_cast<int32_t>(config::gNumConfigs); ++index) {
        SCOPED_TRACE(documents[index].name);
        EXPECT_EQ(config::get(static_cast<ConfigType>(index)), nullptr);
        // The quotes around the name matter: without the closing one, the message for
        // 'buildings_limited_time' would also satisfy the search for 'buildings'.
        EXPECT_NE(log.find(std::string("Fail to parse config '") + documents[index].name + "'"), std::string::npos);
    }
    // The event is sent even when no document loaded, with an empty mask.
    EXPECT_EQ(gUpdated, std::vector<uint64_t>{0}) << "nothing was taken";

    // A damaged cached copy gives way to the data folder's.
    writeFile(file::stData, "configs/logic/units.plist", volumeDoc(3));
    // This list is well formed and parses, so it is the kind of its root that makes the cached
    // copy count as damaged.
    writeFile(file::stCache, "units.plist", list);
    logCapture.start();
    restart();
    log = logCapture.take();
    EXPECT_EQ(volumeOf(ctUnits), 3);
    EXPECT_NE(log.find("Cached config 'units' is damaged, the data folder copy is used"), std::string::npos) << log;
    // Wrong roots are reported in the log alone; neither start raised an assert.
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(ConfigTest, TakenUpdateIsCachedAndItsBinaryCopyGivesTheMD5AfterARestart) {
    writeFile(file::stData, "configs/sounds.plist", volumeDoc(1));
    config::init();
    // Forgets the start-up announcement, so that the mask checked below can come only from the
    // update.
    gUpdated.clear();

    std::string sent = volumeDoc(9);
    plist::Element* answer = plist::createElement(plist::tDict, "update_configs", nullptr);
    // An entry that matches no document's name; the update beside it is still applied.
    plist::Elem(answer).addDict("unused");
    plist::Element* data = plist::createElement(plist::tData, "sounds", nullptr);
    static_cast<plist::Data*>(data)->setData(sent.data(), static_cast<uint32_t>(sent.size()));
    static_cast<plist::Dict*>(answer)->add(data);
    config::applyUpdateResponseInfo(answer);
    // Released before the version is taken, so the waiting version must not depend on the answer's
    // memory.
    plist::releaseElement(answer);

    EXPECT_EQ(volumeOf(ctSounds), 1) << "the new version waits until it is taken";
    // From here until processDownloaded, getMD5 already describes the waiting version while get
    // still returns the installed one.
    EXPECT_EQ(config::getMD5(ctSounds), md5Of(sent));
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(volumeOf(ctSounds), 9);
    EXPECT_EQ(gUpdated, std::vector<uint64_t>{bit(ctSounds)});
    ASSERT_TRUE(fileExists(file::stCache, "sounds.plist"));

    restart();
    EXPECT_EQ(volumeOf(ctSounds), 9);
    std::string cached = readFile(file::stCache, "sounds.plist");
    // After a restart the MD5 is computed from the cached file. Its bytes are the binary form, so
    // the value differs from the MD5 of the XML that was sent, though the content is the same.
    EXPECT_EQ(config::getMD5(ctSounds), md5Of(cached));
    EXPECT_NE(cached, sent) << "the cache holds the binary form";
}

TEST_F(ConfigTest, UnparsableUpdateReplacesTheWaitingVersionWithNothing) {
    writeFile(file::stData, "configs/sounds.plist", volumeDoc(1));
    config::init();
    config::loadFromCache(bit(ctSounds));  // a pending copy waits
    plist::Element* answer = plist::createElement(plist::tDict, "update_configs", nullptr);
    // The entry is named after a real document, but its text cannot be parsed, so it leaves
    // nothing to install.
    plist::Elem(answer).addString("sounds", "not a property list");
    config::applyUpdateResponseInfo(answer);
    plist::releaseElement(answer);
    gUpdated.clear();
    config::processDownloaded(config::kAllConfigs);
    // Taking still announces itself when nothing was waiting, with an empty mask, and the
    // installed volume 1 stays in place.
    EXPECT_EQ(gUpdated, std::vector<uint64_t>{0});
    EXPECT_EQ(volumeOf(ctSounds), 1);
}

TEST_F(ConfigTest, ReplaceConfigInstallsCachesAndComputesAnEmptyMD5) {
    config::init();
    plist::Element* root = plist::createElement(plist::tDict, "", nullptr);
    plist::Elem(root).addInt("volume", 4);
    ASSERT_TRUE(config::replaceConfig(ctUnits, root, ""));
    EXPECT_EQ(volumeOf(ctUnits), 4);
    std::string cached = readFile(file::stCache, "units.plist");
    // The MD5 has to match the file in the cache, not the tree passed in, so it stays the same
    // when that file is loaded again.
    EXPECT_EQ(config::getMD5(ctUnits), md5Of(cached));

    plist::Element* other = plist::createElement(plist::tDict, "", nullptr);
    ASSERT_TRUE(config::replaceConfig(ctUnits, other, "0123456789abcdef0123456789abcdef"));
    // An MD5 passed by the caller is kept as it is and not compared with the document's bytes.
    EXPECT_STREQ(config::getMD5(ctUnits), "0123456789abcdef0123456789abcdef");

    // Valid indexes run from 0 to 47, so 48 is the first one refused; the call returns false and
    // raises one assert.
    EXPECT_FALSE(config::replaceConfig(48, nullptr, ""));
    EXPECT_EQ(asserts.take(), Texts{"index < gNumConfigs"});
}

TEST_F(ConfigTest, IndexChecksAndNames) {
    EXPECT_EQ(config::getNumConfigs(), 0u);
    EXPECT_EQ(config::getIndexByName("sounds"), -1) << "before init";
    // Before init even a real type counts as out of range. The single assert taken below comes
    // from this call, as the count and the name lookup raise none.
    EXPECT_EQ(config::get(ctConfig), nullptr);
    EXPECT_EQ(asserts.take(), Texts{"index < gNumConfigs"});

    config::init();
    EXPECT_EQ(config::getNumConfigs(), 48u);
    EXPECT_EQ(config::get(static_cast<ConfigType>(48)), nullptr);
    EXPECT_EQ(config::getName(48), nullptr);
    EXPECT_FALSE(config::isEngineConfig(48));
    // One assert each from get, getName and isEngineConfig, which still return a harmless default
    // after it.
    EXPECT_EQ(asserts.take(), Texts(3, "index < gNumConfigs"));
    EXPECT_EQ(config::getDescriptor(48), nullptr);
    EXPECT_EQ(config::getMD5(48), nullptr);

    // Names are matched by their exact spelling, which is also that of the file, and may differ
    // from the enum's: here "bonuces" belongs to ctCorporationBonuses.
    EXPECT_EQ(config::getIndexByName("corporation_bonuces"), ctCorporationBonuses);
    EXPECT_EQ(config::getIndexByName("supply_packs"), ctSupplyPacks);
    EXPECT_EQ(config::getIndexByName("nothing"), -1);
    EXPECT_EQ(config::getIndexByName(nullptr), -1);
    EXPECT_STREQ(config::getName(ctCorporateWars)->name, "corporation_war");
    EXPECT_STREQ(config::getDescriptor(ctPurchases)->folder, "configs");
    EXPECT_STREQ(config::getDescriptor(ctBuildings)->folder, "configs/logic");
    for (int32_t i = 0; i < 48; ++i) {
        // The engine's own documents are the first four: config, content, sounds and purchases.
        // Code that builds masks relies on this order, as the 0xF in the next test does.
        EXPECT_EQ(config::isEngineConfig(i), i < 4) << i;
        EXPECT_TRUE(config::getDescriptor(i)->isCached) << i;
    }
}

TEST_F(ConfigTest, CheckListCarriesTheEngineConfigurationsOnly) {
    writeFile(file::stData, "configs/config.plist", volumeDoc(1));
    writeFile(file::stData, "configs/purchases.plist", volumeDoc(2));
    config::init();

    gs_protocol::KeyValues list;
    // An entry left from earlier use: the list has to be emptied before it is filled, or it would
    // hold five items instead of four.
    list.add_items()->set_key("stale");
    config::checkForUpdates(config::kAllConfigs, &list);
    ASSERT_EQ(list.items_size(), 4);
    const char* names[] = {"config", "content", "sounds", "purchases"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.items(i).key(), names[i]);
        // getMD5 must return text for all four, including content and sounds, which have no file
        // here; null is kept for an index out of range.
        EXPECT_EQ(list.items(i).value(), config::getMD5(i));
    }
    EXPECT_EQ(list.items(0).value(), md5Of(volumeDoc(1)));
    EXPECT_EQ(list.items(1).value(), "") << "a document never loaded has no MD5";
    EXPECT_TRUE(gChecked.empty()) << "filling a list sends nothing";

    // The mask clears bits 0 to 3, which leaves no engine configuration to check. The result 0 is
    // already recorded when the call returns.
    config::checkForUpdates(~uint64_t(0xF), nullptr);
    EXPECT_EQ(gChecked, std::vector<int32_t>{0}) << "no engine configuration selected";
}

TEST_F(ConfigTest, StartAnswerIsTakenOrItsErrorReported) {
    config::init();
    // The answer carries both an error and a usable sounds document, so the test can tell that the
    // error alone keeps the document from being taken.
    plist::Element* failed = plist::createElement(plist::tDict, "update_configs", nullptr);
    plist::Elem error = plist::Elem(failed).addDict("error");
    error.addInt("code", 17);
    error.addString("message", "busy");
    std::string doc = volumeDoc(5);
    plist::Element* data = plist::createElement(plist::tData, "sounds", nullptr);
    static_cast<plist::Data*>(data)->setData(doc.data(), static_cast<uint32_t>(doc.size()));
    static_cast<plist::Dict*>(failed)->add(data);
    plist::Elem handle(failed);
    // The event's data is a pointer to a plist::Elem, not to the element itself, so handle has to
    // live through each fire.
    event::fire(EVENT_CONFIGS_UPDATE_INFO, &handle);
    EXPECT_EQ(gChecked, std::vector<int32_t>{17});
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(config::get(ctSounds), nullptr) << "an answer with an error takes nothing";

    plist::Elem(failed).removeElem("error");
    event::fire(EVENT_CONFIGS_UPDATE_INFO, &handle);
    event::fire(EVENT_CONFIGS_UPDATE_INFO, nullptr);
    // The second answer, now without its error, adds a result of 0 after the 17. Two events were
    // fired but only one result was added, so an event without data must be tolerated.
    EXPECT_EQ(gChecked, (std::vector<int32_t>{17, 0}));
    config::processDownloaded(config::kAllConfigs);
    EXPECT_EQ(volumeOf(ctSounds), 5);
    plist::releaseElement(failed);
}

}  // namespace

// Heroes and the hero pad: loading from the build records, the load order, enabling for attack and defence
// with their user actions, the defender of a loaded pad and the configured hero parameters.

#include "sources/gameAPI/logic/buildings/military/MilitaryBuildings.h"
#include "sources/gameAPI/logic/heroes/Heroes.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/heroes.pb.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

namespace heroes = gameAPI::heroes;
using gameAPI::HeroPad;

// Appends a hero to a building record. The cooldown of 30 and the damage of 12 are there so that a
// later repair has something to clear.
void addHero(game_logic::builds::Build* build, game_logic::heroes::HeroType type, uint32_t level) {
    auto* hero = build->add_heroes();
    hero->set_hero_type(type);
    hero->set_level(level);
    hero->set_cooldown(30);
    hero->set_receive_damage(12);
}

class HeroesTest : public StarBaseTest {
protected:
    // Killer (twice), then tank on the headquarters' record; pads 70 (defended by the killer) and 71 (by the
    // healer the player does not have).
    StarBase* loadHeroBase() {
        // The heroes are stored in the headquarters' record, while a pad's record merely names the
        // type that defends it. A defender can therefore name a hero that was never loaded, as pad
        // 71 does.
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        auto* hq = answer.mutable_star_base()->mutable_builds(0);
        addHero(hq, game_logic::heroes::KILLER, 3);
        addHero(hq, game_logic::heroes::KILLER, 7);
        addHero(hq, game_logic::heroes::TANK, 2);
        builder::addBuild(answer, Building::btHeroPad, 70, 1, 30, 30)->mutable_hero_defender()->set_hero_type(
            game_logic::heroes::KILLER);
        builder::addBuild(answer, Building::btHeroPad, 71, 1, 40, 30)->mutable_hero_defender()->set_hero_type(
            game_logic::heroes::HEALER);
        // The capture starts before loading because the messages about the second killer and the
        // absent healer are logged during it. A test that wants them has to take the log first.
        logCapture.start();
        StarBase* base = load(answer);
        takeActions();
        return base;
    }
};

// A hero can be reached by its type or by its id, which is its place in the load order. Of two
// records with one type the first wins: the killer keeps level 3, and the record with level 7 is
// only logged.
TEST_F(HeroesTest, EachTypeLoadsOnceInLoadOrder) {
    StarBase* base = loadHeroBase();
    const std::string log = logCapture.take();
    EXPECT_NE(log.find("Hero( type = 1 ) is already loaded!"), std::string::npos);
    EXPECT_NE(log.find("set hero DEFENDER failed, hero isn't valide or not loaded( type = 2)"), std::string::npos);
    heroes::HeroesInventory& inventory = base->getHeroesInventory();
    ASSERT_EQ(inventory.getHeroesCount(), 2);
    // The tank has the lower type number, 0 against the killer's 1, so id 0 being the killer shows
    // that ids do not follow the types.
    EXPECT_EQ(inventory.getHeroByID(0)->getType(), heroes::killer) << "the first loaded, not the tank";
    EXPECT_EQ(inventory.getHeroByID(0)->getLevel(), 3);
    EXPECT_EQ(inventory.getHeroByID(1)->getType(), heroes::tank);
    // A type that was not loaded still gives an object, one whose isValid() is false, so callers
    // test that and not the pointer.
    EXPECT_FALSE(inventory.getHero(heroes::healer)->isValid());

    auto* defended = static_cast<HeroPad*>(base->getBuildingByUID(70));
    auto* undefended = static_cast<HeroPad*>(base->getBuildingByUID(71));
    EXPECT_EQ(defended->getHeroType(), heroes::killer);
    EXPECT_EQ(defended->getHeroLevel(), 3);
    EXPECT_TRUE(inventory.getHero(heroes::killer)->isEnabledForDefence());
    // A pad without a usable defender reports the type NUM and level 0.
    EXPECT_EQ(undefended->getHeroType(), heroes::NUM);
    EXPECT_EQ(undefended->getHeroLevel(), 0);
    EXPECT_TRUE(takeActions().empty()) << "a loaded defender sends nothing";

    // A fresh capture keeps the errors of the two wrong lookups apart from the loading messages.
    logCapture.start();
    // Two heroes are loaded, so id 2 is one past the end. A wrong id or type is logged and
    // answered with an invalid hero; it raises no assert.
    EXPECT_FALSE(inventory.getHeroByID(2)->isValid());
    EXPECT_FALSE(inventory.getHero(3)->isValid());
    const std::string errors = logCapture.take();
    EXPECT_NE(errors.find("Try get hero from HeroesInventory by wrong id(2), heroes_count = 2!"), std::string::npos);
    EXPECT_NE(errors.find("Try get hero from HeroesInventory by wrong HeroType(3)"), std::string::npos);
    EXPECT_TRUE(asserts.take().empty());
}

// Enabling a hero who is already enabled succeeds again but queues nothing. Orders that are
// refused return false and send no action either.
TEST_F(HeroesTest, EnablingQueuesOnceAndRefusesPadZero) {
    StarBase* base = loadHeroBase();
    heroes::Hero* tank = base->getHeroesInventory().getHero(heroes::tank);
    EXPECT_TRUE(tank->setToAttack());
    EXPECT_TRUE(tank->setToAttack());
    std::vector<SentAction> actions = takeActions();
    ASSERT_EQ(actionNames(actions), std::vector<std::string>{"hero_enable_to_attack"});
    EXPECT_EQ(actions[0].args.at(0).name(), "hero_type");
    // The action carries the wire type, which is one above the client's: the tank is sent as 1,
    // while the log line below calls it type 0.
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{1});

    logCapture.start();
    // Uid 0 does not stand for a pad. The order is refused with a log line before the hero's state
    // changes, so he is still not enabled for defence afterwards.
    EXPECT_FALSE(tank->setToDefence(0));
    EXPECT_NE(logCapture.take().find("Fail set Hero(type = 0) to defence, wrong hero_pad UID = 0 !"),
              std::string::npos);
    EXPECT_FALSE(tank->isEnabledForDefence());
    EXPECT_TRUE(tank->setToDefence(70));
    actions = takeActions();
    ASSERT_EQ(actionNames(actions), std::vector<std::string>{"hero_enable_to_defense"});
    // The arguments are the wire type of the hero and then the uid of the pad.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{1, 70}));

    // The repair clears the loaded cooldown of 30 to -1, which stands for none, and the damage of
    // 12 to 0. It queues no action.
    EXPECT_TRUE(tank->setRepaired());
    EXPECT_EQ(tank->getCooldown(), -1);
    EXPECT_EQ(tank->getReceiveDamage(), 0);
    EXPECT_TRUE(takeActions().empty());
    EXPECT_FALSE(base->getHeroesInventory().getHero(heroes::healer)->setToAttack());
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(HeroesTest, ParametersComeFromTheHeroesDocument) {
    // The array under a hero is indexed by level from 0. Level 0 has no priority and level 1 has
    // nothing else, so both the read values and the defaults can be checked. The ability is a
    // single dictionary without levels.
    setDocument(ctHeroes,
                "<key>heroes_params</key><dict><key>killer</key><array><dict><key>hp</key><integer>900</integer>"
                "<key>range</key><real>4.5</real><key>target</key><string>air</string>"
                "<key>favorite_target</key><string>tower</string></dict>"
                "<dict><key>priority</key><string>closest</string></dict></array></dict>"
                "<key>abilities</key><dict><key>healing</key><dict><key>power</key><integer>25</integer>"
                "<key>radius</key><real>2.5</real></dict></dict>");
    EXPECT_EQ(heroes::getHeroHealth(heroes::killer, 0), 900);
    EXPECT_FLOAT_EQ(heroes::getHeroRange(heroes::killer, 0), 4.5f);
    EXPECT_EQ(heroes::getHeroTargetType(heroes::killer, 0), heroes::ttAir);
    EXPECT_EQ(heroes::getHeroFavoriteTarget(heroes::killer, 0), Building::bgTower);
    // Without a favorite target the lookup gives numBuildingGroups, and without a priority it
    // falls back to pttFavorite. Neither raises an assert.
    EXPECT_EQ(heroes::getHeroFavoriteTarget(heroes::killer, 1), Building::numBuildingGroups);
    EXPECT_EQ(heroes::getHeroPriorityTargetType(heroes::killer, 0), heroes::pttFavorite) << "no priority";
    EXPECT_EQ(heroes::getHeroPriorityTargetType(heroes::killer, 1), heroes::pttClosest);
    // The ability has one set of values, so the level makes no difference: 0, 5 and 20 all give
    // 25.
    for (int32_t level : {0, 5, 20})
        EXPECT_EQ(heroes::getHeroAbilityParameterInt(heroes::Ability::healing, level, "power"), 25);
    EXPECT_FLOAT_EQ(heroes::getHeroAbilityParameterFloat(heroes::Ability::healing, 0, "radius"), 2.5f);
    EXPECT_EQ(heroes::heroFromProto(3), heroes::healer);
    EXPECT_STREQ(heroes::getHeroName(heroes::tank), "tank");
    EXPECT_EQ(heroes::getHeroType("healer"), heroes::healer);
    EXPECT_TRUE(asserts.take().empty());

    setLevelValue(ctBuildings, "hero_pad", 1, "detection_radius", 60);
    EXPECT_FLOAT_EQ(HeroPad::getInfo_detectionRadius(1), 60.0f);
    EXPECT_TRUE(asserts.take().empty());

    // From here on the lookups fail on purpose. A pad of level 0 has no entry and gets the default
    // radius of 50; level 2 of the killer lies past the two entries and gives 0.
    EXPECT_FLOAT_EQ(HeroPad::getInfo_detectionRadius(0), 50.0f);
    EXPECT_EQ(heroes::getHeroHealth(heroes::killer, 2), 0);
    EXPECT_EQ(heroes::getHeroAbilityParameterInt(heroes::Ability::NUM, 0, "power"), 0);
    EXPECT_EQ(heroes::getHeroType("titan"), heroes::NUM);
    // The four failing lookups above raise one assert apiece, listed in the order of the calls.
    EXPECT_EQ(asserts.take(), (Texts{"speedAttr.isValid()", "attr.isValid()", "type >= heroes::Ability::fullShield && type < heroes::Ability::NUM",
                                     "!\"Unknown heroes type name!\""}));
}

}  // namespace
}  // namespace star_base_test

// Technologies that act on the attackers around them: kinetic armour, fury, nano heal and energy shield, and the
// mask of affected units they share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/gameAPI/logic/units/units.h"
#include "tests/sources/gameplay/techs_logic/tech_rig.h"

namespace {

using battle_test::TechRig;
using Lines = std::vector<std::string>;
using namespace techs_logic;

// Places attackers, heroes and a defender at chosen distances from a technology, steps or starts
// it, and reads the result from the units' buffs or from the heal lines their script objects
// recorded. A buff counts its holders in refs, which is how overlapping technologies are told
// apart from a single one. Every attacker gets an explicit uid, because the technologies mark
// affected units by uid and the last test pins down which uids fit that mask. Level values are
// changed before the technology that should use them is made.
constexpr int32_t kArmor = static_cast<int32_t>(BuffType::kineticArmor);

class AurasTest : public TechRig {
protected:
    void SetUp() override {
        TechRig::SetUp();
        techBase({});
    }
    // An attacker with the uid standing on the cell.
    UnitUpdateLogic* attacker(const std::string& name, const Vec2& cell, int32_t uid, int32_t unitType = 0) {
        // The true puts the unit on the attackers' side; a defender is made with false.
        UnitUpdateLogic* made = unit(name, cell, true, unitType);
        made->setUID(uid);
        return made;
    }
    static void moveTo(UnitUpdateLogic* unit, const Vec2& cell) { unit->getPosition()->setPosFromCenter(cell); }
    // How many heal lines each named object heard, in the order of the names.
    std::vector<int32_t> heals(const std::vector<std::string>& names) {
        // Reading the lines also empties the record, so each call counts just the heals since the
        // previous one.
        const Lines lines = heard();
        std::vector<int32_t> counts;
        for (const std::string& name : names) {
            int32_t n = 0;
            // Matches at the start of the line, and the comparison adds 0 or 1. The space after
            // the name keeps "u1" from matching a longer name such as "u10".
            for (const std::string& line : lines) n += line.rfind(name + " heal ", 0) == 0;
            counts.push_back(n);
        }
        return counts;
    }
};

TEST_F(AurasTest, KineticArmorArmsTheAttackersInsideByTheirRates) {
    UnitUpdateLogic* marine = attacker("marine", {21, 20}, 1, units::utMarine);
    UnitUpdateLogic* heli = attacker("heli", {20, 22}, 2, units::utHelicopter);
    UnitUpdateLogic* far = attacker("far", {26, 20}, 3);
    UnitUpdateLogic* defender = unit("defender", {20, 21}, false);
    HeroUpdateLogic* hero = this->hero("hero", {19, 20}, true, -1001);
    // An armour buff already in place: refs of 1 afterwards show that the technology replaced it
    // and did not add a second holder.
    marine->addBuff(kArmor, 5.0f, 1.0f);
    auto* armor = tech<KineticArmorUpdateLogic>("KineticArmor", "armor", {20, 20});
    run("armor:start()");
    struct Case {
        const char* name;
        UnitUpdateLogic* unit;
        int32_t refs;
        float value;
    };
    // Shield 30: ground units at the rate 1.5, flying units at 1; the old buff is replaced.
    const Case cases[] = {
        {"marine", marine, 1, 45.0f}, {"heli", heli, 1, 30.0f}, {"far", far, 0, 0.0f},
        {"defender", defender, 0, 0.0f}, {"hero", hero, 1, 45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.unit->getBuff(BuffType::kineticArmor).getRefs(), c.refs);
        EXPECT_FLOAT_EQ(c.unit->getBuff(BuffType::kineticArmor).getValue(), c.value);
        // The buff is given the armour's whole live time; units that got none have no time to
        // compare.
        if (c.refs) EXPECT_FLOAT_EQ(c.unit->getBuff(BuffType::kineticArmor).getTimeLeft(), armor->getLiveTime());
    }
}

TEST_F(AurasTest, FuryDoesNotStackAndLeavesWithItsUnits) {
    UnitUpdateLogic* marine = attacker("marine", {21, 20}, 1);
    HeroUpdateLogic* hero = this->hero("hero", {19, 20}, true, -1001);
    auto* first = tech<FuryUpdateLogic>("Fury", "first", {20, 20});
    first->update(0.1f);
    EXPECT_FLOAT_EQ(marine->getBuff(BuffType::attackDPS).getValue(), 7.0f * 1.5f);
    // Set between the two furies, so the first keeps 7 x 1.5 = 10.5 and the second works with 10 x
    // 1.5 = 15.
    star_base_test::setLevelValue(ctTechnologies, "fury", 0, "dps", 10);
    auto* second = tech<FuryUpdateLogic>("Fury", "second", {24, 20});
    second->update(0.1f);
    for (UnitUpdateLogic* u : {marine, static_cast<UnitUpdateLogic*>(hero)}) {
        EXPECT_EQ(u->getBuff(BuffType::attackDPS).getRefs(), u == marine ? 2 : 1);
        // The marine is within reach of both and holds 15, not the sum 25.5. The hero stands 5
        // cells from the second fury, out of its reach, and keeps 10.5.
        EXPECT_FLOAT_EQ(u->getBuff(BuffType::attackDPS).getValue(), u == marine ? 15.0f : 10.5f);
    }
    // The marine walks out of the first fury's range; the hero stays until the first fury ends.
    moveTo(marine, {25.5f, 20});
    first->update(0.1f);
    second->update(0.1f);
    EXPECT_EQ(marine->getBuff(BuffType::attackDPS).getRefs(), 1);
    // The method is called by its string key because end is a reserved word in Lua, and
    // first:end() would not parse.
    run("first['end'](first)");
    EXPECT_EQ(hero->getBuff(BuffType::attackDPS).getRefs(), 0);
    objectOf(second)->removeSelf();
    EXPECT_EQ(marine->getBuff(BuffType::attackDPS).getRefs(), 0) << "a removed fury takes its buffs back";
}

TEST_F(AurasTest, NanoHealsHealEveryHolderOnceASecondOnOneTimer) {
    attacker("marine", {21, 20}, 1);
    hero("hero", {19, 20}, true, -1001);
    attacker("outside", {30, 20}, 2);
    auto* first = tech<NanoHealUpdateLogic>("NanoHeal", "first", {20, 20});
    auto* second = tech<NanoHealUpdateLogic>("NanoHeal", "second", {20, 20});
    // Throws away lines recorded during set-up, so that the counts start from zero.
    heard();
    const std::vector<std::string> names = {"marine", "hero", "outside"};
    // Each round steps both technologies by the same 0.25 s, so it stands for a quarter of a
    // second of game time, not half.
    auto both = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            first->update(0.25f);
            second->update(0.25f);
        }
    };
    both(1);
    EXPECT_EQ(heals(names), (std::vector<int32_t>{1, 1, 0})) << "the first step heals, once per unit";
    // Eight rounds are 2 s and give two heals; if each nano heal drove the timer on its own, 4 s
    // would be counted.
    both(8);
    EXPECT_EQ(heals(names), (std::vector<int32_t>{2, 2, 0})) << "then once a second for both nano heals";
    // With the newer one ended, the older one keeps the timer going.
    run("second['end'](second)");
    // Four steps of the older one alone make 1 s, hence one more heal.
    for (int32_t i = 0; i < 4; ++i) first->update(0.25f);
    EXPECT_EQ(heals(names), (std::vector<int32_t>{1, 1, 0}));
}

TEST_F(AurasTest, AnEnergyShieldProtectsUpToItsCapacityInListOrder) {
    star_base_test::setLevelValue(ctTechnologies, "energy_shield", 0, "capacity", 3);
    // A braced list is evaluated from left to right, so the units are created in the order in
    // which the shield is expected to serve them. The hero uses up a place like any unit, which
    // leaves u4 and u5 out at capacity 3.
    std::vector<UnitUpdateLogic*> units = {attacker("u1", {21, 20}, 1), hero("hero", {20, 21}, true, -1001),
                                           attacker("u3", {19, 20}, 3), attacker("u4", {20, 19}, 4),
                                           attacker("u5", {21, 21}, 5)};
    auto* shield = tech<EnergyShieldUpdateLogic>("EnergyShield", "shield", {20, 20});
    shield->update(0.1f);
    std::vector<int32_t> refs;
    for (UnitUpdateLogic* u : units) refs.push_back(u->getBuff(BuffType::invulnerability).getRefs());
    EXPECT_EQ(refs, (std::vector<int32_t>{1, 1, 1, 0, 0}));
    // One long step takes the shield past its live time, and the same update must also take back
    // the buffs it gave.
    shield->update(20.0f);
    EXPECT_TRUE(shield->hasExpired());
    for (UnitUpdateLogic* u : units) EXPECT_FALSE(u->hasBuff(static_cast<int32_t>(BuffType::invulnerability)));
}

TEST_F(AurasTest, OnlyUnitAndHeroUidsCanBeMarked) {
    auto* fury = tech<FuryUpdateLogic>("Fury", "fury", {20, 20});
    // The exact text of the assert's condition, so it has to change whenever that condition is
    // reworded.
    const std::string refused =
        "(uid >= 0 && uid < (sizeof(mUnits)/sizeof(mUnits[0]))) || (uid < HeroUpdateLogic::heroUID_Offset && "
        "(HeroUpdateLogic::heroUID_Offset - uid - 1) < (sizeof(mHeroes)/sizeof(mHeroes[0])))";
    struct Case {
        int32_t uid;
        bool markable;
    };
    // Pairs on both sides of each limit. Units take 0 to 1023. Heroes start below the offset of
    // -1000: -1001 gives index 0, -1008 gives index 7, and -1009 would give 8, past the end.
    for (const Case& c : {Case{0, true}, Case{1023, true}, Case{1024, false}, Case{-1, false}, Case{-1000, false},
                          Case{-1001, true}, Case{-1008, true}, Case{-1009, false}}) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(TechUpdateLogicWTF::isMarkableUID(c.uid), c.markable);
        fury->mark(c.uid, true);
        EXPECT_EQ(fury->isMarked(c.uid), c.markable);
        // A refused uid is reported twice, once by mark and once by isMarked; isMarkableUID
        // answers without an assert.
        EXPECT_EQ(asserts.take(), c.markable ? Lines{} : (Lines{refused, refused}));
    }
    // A unit without a markable uid is left alone by the aura.
    UnitUpdateLogic* stray = attacker("stray", {21, 20}, -1);
    // The stray stands one cell away, well inside the range, so its uid alone keeps the buff off.
    // No assert may follow: the aura has to test the uid before it touches the mask.
    fury->update(0.1f);
    EXPECT_FALSE(stray->hasBuff(static_cast<int32_t>(BuffType::attackDPS)));
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace

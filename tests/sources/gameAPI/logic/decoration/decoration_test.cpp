// Decorations: the limit by headquarters level, buying, the tutorial's placing and removing, moving in each mode
// and selling.

#include "sources/gameAPI/logic/decoration/Decoration.h"

#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

using gameAPI::Decoration;
using Strings = std::vector<std::string>;

// Appends one decoration to the answer's star base. The position is stored as given and differs
// from the one the model reports: 10, 10 here loads as 12, 12.
void addDecoration(ProfileData& answer, uint32_t id, int32_t kind, int32_t x, int32_t y) {
    auto* decoration = answer.mutable_star_base()->add_decorations();
    decoration->set_id(id);
    decoration->mutable_position()->set_x(x);
    decoration->mutable_position()->set_y(y);
    // The protocol's type is one above the game's kind, so kind 0 is stored as 1.
    decoration->set_type(static_cast<game_logic::decorations::DecorationType>(kind + 1));
}

// Fixture with fixed prices and limits, so that the tests can count crystals exactly. The
// configuration is changed in SetUp before a base is loaded, and ownBase hands over a base whose
// loading has left nothing in the recorders.
class DecorationTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        // The limits form an array read by headquarters level: level 1 allows one flag, level 2
        // allows two, and level 3 lies beyond the end. The old entry is removed first so that the
        // key holds only this array.
        plist::Elem limits(config::get(ctDecorationLimit));
        limits.removeElem("flag_usa");
        plist::Elem usa = limits.addArray("flag_usa");
        for (const int32_t limit : {0, 1, 2}) usa.addInt(nullptr, limit);
        plist::Elem kind = plist::Elem(config::get(ctDecorations)).getElem("flag_usa");
        kind.removeElem("cost_crystals");
        // The crystal sums below rest on this price: one flag takes 1000 to 975.
        kind.addInt("cost_crystals", 25);
    }

    // Loads an own base with the given headquarters level and crystals. The listener is attached
    // only after loading, then scripts and actions are emptied, so a test sees just what its own
    // calls cause. The recorded asserts are not emptied here.
    StarBase* ownBase(uint32_t hqLevel, uint32_t crystals = 1000) {
        ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        answer.mutable_star_base()->mutable_builds(0)->set_level(hqLevel);
        answer.mutable_player_info()->set_crystals(crystals);
        StarBase* base = load(answer);
        base->setListener(scripts.makeListener());
        scripts.take();
        takeActions();
        return base;
    }

    ScriptHandler scripts;
};

TEST_F(DecorationTest, TheHeadquartersLevelLimitsEachKind) {
    struct Case {
        uint32_t hqLevel;
        int32_t bought;
        int32_t limitAsserts;  // "Can't buy ... Limit reached!" and, beyond the array, the limit lookup's own
    };
    // Level 1 buys one flag and the second try is refused with one assert. Level 3 has no array
    // entry, so its limit is 0 and the first try already fails, with the lookup's assert added to
    // the refusal.
    const Case cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 0, 2}};
    for (const Case& c : cases) {
        StarBase* base = ownBase(c.hqLevel);
        EXPECT_EQ(Decoration::getInfo_maxCount(Decoration::dtFlagUSA, static_cast<int32_t>(c.hqLevel)),
                  c.hqLevel < 3 ? static_cast<int32_t>(c.hqLevel) : 0);
        // At level 3 the direct limit lookup above asserts too. Dropping that here leaves only the
        // asserts of the buying loop to be counted.
        asserts.take();
        // The loop stops at the first refusal or after three purchases, one more than the highest
        // limit. Each try moves x by 2, giving 10, 12 and 14, so the flags do not share a
        // position.
        int32_t bought = 0;
        while (bought < 3 && base->createDecoration(Decoration::dtFlagUSA, Vec2(10.0f + 2 * bought, 10))) ++bought;
        EXPECT_EQ(bought, c.bought) << c.hqLevel;
        EXPECT_EQ(base->getDecorationsCountOfType(Decoration::dtFlagUSA), c.bought);
        EXPECT_EQ(base->getCrystals(), 1000 - 25 * c.bought);
        const Strings failed = asserts.take();
        EXPECT_EQ(static_cast<int32_t>(failed.size()), c.limitAsserts) << c.hqLevel;
        // The refusal must be the last message, after the lookup's own assert at level 3.
        EXPECT_EQ(failed.back(), "Can't buy decoration! Limit reached!");
        EXPECT_EQ(static_cast<int32_t>(takeActions().size()), c.bought);
        // Each case needs a base with its own headquarters level, so the current one is released
        // before the next load.
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(DecorationTest, BuyingPaysQueuesAndBuildsTheSceneObject) {
    StarBase* base = ownBase(2);
    Decoration* flag = base->createDecoration(Decoration::dtFlagUSA, Vec2(14.0f, 16.0f));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(base->getCrystals(), 975);
    const auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), Strings{"decoration_buy"});
    // The action carries the id, the protocol type and the position less 2 on each axis: 14, 16 is
    // sent as 12, 14.
    EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{flag->getUID(), 19, 12, 14}));
    Strings heard = scripts.take();
    EXPECT_EQ(heard, Strings{"onCrystalsChange -25 Decor buy"}) << "a decoration is announced to no script";
    EXPECT_TRUE(asserts.take().empty());
}

// Buying and tutorial placing both return null for a position where the decoration cannot stand.
// The refusal is silent: no assert, no payment, no action and no script call.
TEST_F(DecorationTest, ADecorationThatCannotStandCostsAndSendsNothing) {
    StarBase* base = ownBase(2);
    EXPECT_EQ(base->createDecoration(Decoration::dtFlagUSA, Vec2(83.0f, 83.0f)), nullptr);
    EXPECT_EQ(base->tutor_createDecoration(Decoration::dtOldSpaceship, Vec2(80.0f, 2.0f)), nullptr);
    EXPECT_EQ(base->getCrystals(), 1000);
    EXPECT_EQ(base->getDecorationsCount(), 0);
    EXPECT_TRUE(takeActions().empty());
    EXPECT_TRUE(scripts.take().empty());
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(DecorationTest, TooFewCrystalsRefuseBeforeAnythingChanges) {
    // 24 crystals are one short of the price of 25.
    StarBase* base = ownBase(2, 24);
    EXPECT_EQ(base->createDecoration(Decoration::dtFlagUSA, Vec2(10.0f, 10.0f)), nullptr);
    EXPECT_EQ(asserts.take(), Strings{"Can't buy decoration! Not enough crystals!"});
    EXPECT_EQ(base->getCrystals(), 24);
    EXPECT_TRUE(takeActions().empty());
}

TEST_F(DecorationTest, SellingRefundsTheRestorePercentAndTheTutorialGivesNothingBack) {
    StarBase* base = ownBase(2);
    Decoration* flag = base->createDecoration(Decoration::dtFlagUSA, Vec2(10.0f, 10.0f));
    Decoration* idol = base->tutor_createDecoration(Decoration::dtAncientIdol_1, Vec2(20.0f, 10.0f));
    ASSERT_TRUE(flag && idol);
    // The ids are read while the objects exist, because after selling and removing only the
    // numbers may still be used.
    const int32_t flagUid = flag->getUID();
    const int32_t idolUid = idol->getUID();
    scripts.take();
    auto actions = takeActions();
    ASSERT_EQ(actionNames(actions), (Strings{"decoration_buy", "decoration_set"}));
    // Tutorial placing sends decoration_set instead of decoration_buy, with the same argument
    // layout: 20, 10 becomes 18, 8.
    EXPECT_EQ(intArgs(actions[1]), (std::vector<int32_t>{idolUid, 21, 18, 8}));

    EXPECT_TRUE(flag->sell());
    EXPECT_TRUE(idol->remove());
    // Selling the flag pays back 12 of its 25 crystals, and removing the idol adds nothing, so 975
    // becomes 987.
    EXPECT_EQ(base->getCrystals(), 975 + 12);
    EXPECT_EQ(base->getDecorationsCount(), 0);
    actions = takeActions();
    ASSERT_EQ(actionNames(actions), (Strings{"decoration_sell", "decoration_remove"}));
    EXPECT_EQ(intArgs(actions[0]), std::vector<int32_t>{flagUid});
    // Scripts hear onDecorationSold for the removed idol as well; only the crystal change tells a
    // sale from a removal.
    EXPECT_EQ(scripts.take(), (Strings{"onCrystalsChange 12 Decor sell", "onDecorationSold " + std::to_string(flagUid),
                                       "onDecorationSold " + std::to_string(idolUid)}));
}

TEST_F(DecorationTest, MovingChangesTheModelAndEachModeSendsItsOwnAction) {
    struct Case {
        int32_t mode;
        Strings sent;
    };
    // A guest may move the decoration in the model, but nothing is sent for it.
    const Case cases[] = {
        {gameAPI::modeOwn, {"decoration_set_position"}},
        {gameAPI::modeGuest, {}},
        {gameAPI::modeEditor, {"decoration_set_position"}},
    };
    for (const Case& c : cases) {
        ProfileData answer = builder::answerForMode(c.mode);
        addDecoration(answer, 500, Decoration::dtBones, 10, 10);
        // The editor stands what its layout placed: the bones where they lie.
        if (c.mode == gameAPI::modeEditor)
            *answer.mutable_star_base_presets(0)->add_decorations() = answer.star_base().decorations(
                answer.star_base().decorations_size() - 1);
        StarBase* base = load(answer);
        Decoration* bones = base->getDecorationByUID(500);
        ASSERT_NE(bones, nullptr);
        EXPECT_EQ(bones->getPosition(), Vec2(12.0f, 12.0f));
        // A move within the same whole cell is refused: 12.7 and 12.0 both lie in cell 12. The
        // position is left alone and no action is sent.
        EXPECT_FALSE(bones->setPosition(Vec2(12.7f, 12.0f))) << "the same whole cell";
        EXPECT_TRUE(bones->setPosition(Vec2(30.5f, 22.0f)));
        EXPECT_EQ(bones->getPosition(), Vec2(30.5f, 22.0f));
        const auto actions = takeActions();
        EXPECT_EQ(actionNames(actions), c.sent) << StarBase::getModeName(c.mode);
        // The sent position is whole: 30.5 less 2 is 28.5, which goes out as 28. The guest case
        // has no action to look into.
        if (!actions.empty()) EXPECT_EQ(intArgs(actions[0]), (std::vector<int32_t>{500, 28, 20}));
        // The developer's way of moving is refused in all three modes with an assert, even in the
        // editor.
        EXPECT_FALSE(bones->setPositionDeveloper(Vec2(40.0f, 40.0f)));
        EXPECT_EQ(asserts.take(), Strings{"getStarBase() && getStarBase()->isDeveloper()"});
        gameAPI::profile::releaseStarBase();
    }
}

TEST_F(DecorationTest, KindsNamesAndFootprints) {
    struct Case {
        int32_t kind;
        const char* name;
        int32_t size;
    };
    const Case cases[] = {{Decoration::dtFlagRus, "flag_rus", 2},
                          {Decoration::dtAncientIdol_5, "dec_ancient_idol_5", 2},
                          {Decoration::dtAtomium, "dec_atomium", 6},
                          {Decoration::dtOldSpaceship, "dec_old_spaceship", 8}};
    for (const Case& c : cases) {
        EXPECT_STREQ(Decoration::getTypeName(c.kind), c.name);
        EXPECT_EQ(Decoration::getTypeByName(c.name), c.kind);
        EXPECT_EQ(Decoration::getSize(c.kind), c.size);
        EXPECT_EQ(Decoration::typeFromProto(Decoration::typeToProto(c.kind)), c.kind);
    }
    // The valid lookups must be silent, and taking the asserts here leaves exactly one for each of
    // the two invalid lookups that follow. An invalid kind has size 0, and an unknown name gives
    // numDecorationTypes.
    EXPECT_TRUE(asserts.take().empty());
    EXPECT_EQ(Decoration::getSize(Decoration::numDecorationTypes), 0);
    EXPECT_EQ(Decoration::getTypeByName("dec_Bones"), Decoration::numDecorationTypes);
    EXPECT_EQ(asserts.take().size(), 2u);
}

TEST_F(DecorationTest, TheSixtyFifthIsRefusedEvenInTheTutorial) {
    StarBase* base = ownBase(2);
    // All 64 flags stand on one spot, so tutorial placing does not refuse an overlap and only the
    // total count can stop it.
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_NE(base->tutor_createDecoration(Decoration::dtFlagRus, Vec2(2.0f, 2.0f)), nullptr) << i;
    EXPECT_EQ(base->tutor_createDecoration(Decoration::dtFlagRus, Vec2(2.0f, 2.0f)), nullptr);
    // No USA flag has been bought yet and level 2 allows two, so this refusal comes from the total
    // of 64. It is decided before payment, which leaves the crystals at 1000.
    EXPECT_EQ(base->createDecoration(Decoration::dtFlagUSA, Vec2(2.0f, 2.0f)), nullptr);
    EXPECT_EQ(asserts.take(), (Strings{"mDecorations.canAdd()", "mDecorations.canAdd()"}));
    EXPECT_EQ(base->getCrystals(), 1000);
}

}  // namespace
}  // namespace star_base_test

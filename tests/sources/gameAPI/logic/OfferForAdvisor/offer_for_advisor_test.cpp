// The pacing of the advisor prompts: delays across saved runs, clearing, the switch and the script class.

#include <gmock/gmock.h>
#include <lua.hpp>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/OfferForAdvisor/OfferForAdvisorScriptExport.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/support/export_reference.h"
#include "tests/support/model_scripts/model_interface.h"

namespace star_base_test {
namespace {

using gameAPI::OfferForAdvisor;
// Delays in the advisor document count days, while countdowns are server times in seconds, so a
// delay of 3 becomes 3 * 86400 = 259200.
constexpr int64_t kDay = 86400;

// Feeds small advisor documents to OfferForAdvisor and checks the countdowns it derives from the
// server clock. A test calls configure() first and then loadConfig(), because the object takes its
// delays and switch from the document at that point. A run of the program is imitated by a new
// object that loads what the former one saved.
class OfferForAdvisorTest : public StarBaseTest {
protected:
    void SetUp() override {
        StarBaseTest::SetUp();
        support::registerModelInterface();
    }

    static void configure(const std::string& body) {
        setDocument(ctOfferForAdvisor, body);
    }
    static void setServerTime(int64_t seconds) { GSProtocol::_updateServerClock(static_cast<int32_t>(seconds), 0); }

    // The stored form of one run.
    plist::Elem saved(const OfferForAdvisor& offer) {
        // The reset releases the element of the preceding call, so a returned Elem is usable until
        // the next saved(), unless the test moves mStore out first.
        mStore.reset(plist::createElement(plist::tDict, "offer_for_advisor", nullptr));
        EXPECT_TRUE(offer.save(plist::Elem(mStore.get())));
        return plist::Elem(mStore.get());
    }

    // Elements come from plist::createElement and go back through plist::releaseElement, not
    // through delete.
    struct ElementDeleter {
        void operator()(plist::Element* e) const { plist::releaseElement(e); }
    };
    std::unique_ptr<plist::Element, ElementDeleter> mStore;
};

TEST_F(OfferForAdvisorTest, TheClassAndConstantsRegisterTheReferenceNames) {
    EXPECT_EQ(support::registeredMethods<OfferForAdvisor>(), support::referenceNames("OfferForAdvisor"));
    EXPECT_EQ(support::registeredConstants("OfferForAdvisor"), support::referenceNames("OfferForAdvisor.constants"));
}

TEST_F(OfferForAdvisorTest, DelaysGrowAcrossSavedRunsAndTheLastRepeats) {
    configure("<key>is_enabled</key><integer>1</integer><key>delay</key>"
              "<array><integer>1</integer><integer>3</integer><integer>7</integer></array>");
    // The third wait moves no further in the list: the fourth run stays at index 2 and waits 7
    // days again.
    const int64_t expected[] = {1, 3, 7, 7};
    int64_t now = kServerStart;
    // Owns the store of the former run while the next one loads it; moving mStore here leaves it
    // empty, so saved() cannot release this element.
    std::unique_ptr<plist::Element, ElementDeleter> previous;
    for (const int64_t days : expected) {
        OfferForAdvisor run;  // one run of the program
        run.loadConfig();
        if (previous) run.load(plist::Elem(previous.get()));
        setServerTime(now);
        // Must be asked before setCountdown(), which ends the prompts for this object, including
        // kinds whose own countdown was not set.
        EXPECT_TRUE(run.isActive(OfferForAdvisor::oatMine)) << "due again after the wait";
        run.setCountdown(OfferForAdvisor::oatMine);
        EXPECT_EQ(run.getCountdown(OfferForAdvisor::oatMine).countdown, now + days * kDay);
        EXPECT_FALSE(run.isActive(OfferForAdvisor::oatUnits)) << "nothing more is due in this run";
        saved(run);
        previous = std::move(mStore);
        // One second past the countdown, so the runs start at 0, 1 day + 1 s, 4 days + 2 s and 11
        // days + 3 s after kServerStart.
        now += days * kDay + 1;
    }
    EXPECT_EQ(plist::Elem(previous.get()).getElemByPath("oatMine.delayIndex").getInt(-1), 2)
        << "the position stops at the list's end";
}

TEST_F(OfferForAdvisorTest, ClearingShortensLongWaitsOnly) {
    configure("<key>delay</key><array><integer>2</integer><integer>9</integer></array>");
    OfferForAdvisor offer;
    offer.loadConfig();
    // Nine days exceeds the first delay of 2 days, so clearing cuts this wait to now + 2 days; the
    // 60 seconds of the other kind are already shorter and stay.
    offer.setCountdownValue(OfferForAdvisor::oatUnits, {static_cast<int32_t>(kServerStart + 9 * kDay), 1});
    offer.setCountdownValue(OfferForAdvisor::oatDron, {static_cast<int32_t>(kServerStart + 60), 1});
    offer.clearCountdowns();
    EXPECT_EQ(offer.getCountdown(OfferForAdvisor::oatUnits).countdown, kServerStart + 2 * kDay);
    EXPECT_EQ(offer.getCountdown(OfferForAdvisor::oatDron).countdown, kServerStart + 60);
    // The position returns to the first delay for every kind, also for the one whose countdown was
    // kept.
    for (int32_t type = 0; type < OfferForAdvisor::numOfferForAdvisorTypes; ++type)
        EXPECT_EQ(offer.getCountdown(type).delayIndex, 0);
    EXPECT_FALSE(offer.isEnabled()) << "no switch";
}

TEST_F(OfferForAdvisorTest, AnEmptyDelayListKeepsThePositionAndAbsentStoresKeepValues) {
    configure("<key>is_enabled</key><integer>2</integer>");
    OfferForAdvisor offer;
    offer.loadConfig();
    EXPECT_FALSE(offer.isEnabled()) << "only 1 switches the prompts on";
    // Without a delay list the wait is zero: the countdown becomes the current server time, and
    // three calls leave the index at 0.
    for (int i = 0; i < 3; ++i) offer.setCountdown(OfferForAdvisor::oatDron);
    EXPECT_EQ(offer.getCountdown(OfferForAdvisor::oatDron).delayIndex, 0);
    EXPECT_EQ(offer.getCountdown(OfferForAdvisor::oatDron).countdown, kServerStart);
    offer.load(plist::Elem());
    EXPECT_EQ(offer.getCountdown(OfferForAdvisor::oatDron).countdown, kServerStart);
    // A kind out of range answers false and records one assert, which the test has to take.
    EXPECT_FALSE(offer.isActive(7));
    EXPECT_EQ(asserts.take(), std::vector<std::string>{"!\"index < mNumElems\""});
}

TEST_F(OfferForAdvisorTest, ScriptsReadTheNumbersAndSetTheShownKind) {
    configure("<key>offer_mine_percent</key><integer>30</integer><key>offer_resources_percent</key>"
              "<integer>40</integer><key>onscreen_time</key><integer>12</integer>");
    luaZev::create(nullptr);
    OfferForAdvisor offer;
    offer.loadConfig();
    lua_State* L = luaZev::getLuaState();
    luaPushObject(L, &offer, "luaL_OfferForAdvisor");
    lua_setglobal(L, "offer");
    // The result joins 3 (the kind just set), 30, 40, 12 and true into "3304012true"; tostring is
    // needed because Lua cannot concatenate a boolean.
    ASSERT_EQ(luaL_dostring(L, "offer:setNeedShow(OfferForAdvisor.oatMine) "
                               "return offer:getNeedShow() .. offer:getMinePercent() .. offer:getResoucesPercent() .. "
                               "offer:getOnScreenTime() .. tostring(offer:isActive(OfferForAdvisor.oatDron))"),
              0)
        << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), "3304012true");
    luaZev::destroy();
}

}  // namespace
}  // namespace star_base_test

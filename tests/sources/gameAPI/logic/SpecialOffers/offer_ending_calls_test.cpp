// Special offers whose calls into the scripts end what the offer works on: a purchase is applied and paid once
// whatever a script cancels at its calls, a base that ends at a call is granted, told and sent nothing more, and
// a building a script ends at its calls is no reward the scripts hear of.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffersScriptExport.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "tests/sources/gameAPI/logic/SpecialOffers/offer_answers.h"
#include "tests/support/pump.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"
#include "tests/support/content_server/content_server.h"

namespace {

namespace proto = game_logic::special_offers;
using gameAPI::SpecialOffers;
using record_calls_test::builder::ProfileData;
using record_calls_test::kSiblingUID;
using record_calls_test::kTowerUID;
using Strings = std::vector<std::string>;
using Shape = std::function<void(ProfileData&)>;

constexpr uint32_t kNewUID = 70;
constexpr uint32_t kDiscount = 40;

template <class Message>
Shape offering(Message message) {
    return [message](ProfileData& answer) { offer_answers::place(answer, message); };
}

// The sibling's upgrade is under way; the offer finishes it at the discount.
void finishingSibling(ProfileData& answer) {
    record_calls_test::builder::addUpgrade(record_calls_test::builder::findBuild(answer, kSiblingUID), 0, 3600, 0);
    offer_answers::place(answer, offer_answers::finishing("B1", kSiblingUID, 1, kDiscount));
}

class OfferEndingCallsTest : public record_calls_test::RecordCallsTest {
protected:
    // The own base with the answer's changes, settled; with `keepFirst` a kept one stands behind it.
    gameAPI::StarBase* enterWith(const Shape& shape, bool keepFirst = false) {
        gameAPI::StarBase* base = enter(record_calls_test::RecordRow{"", "", nullptr, shape}, keepFirst);
        settle();
        ending_script::heard();
        heardLines.clear();
        server.clearRequests();
        asserts.take();
        return base;
    }
    void leave() {
        gameAPI::profile::releaseStarBase();
        gameAPI::profile::dropKeptBase();
        graveyard::sweep();
    }
    // Frames without the sweep until the scripts heard the call: a base ended at it can still be looked at.
    bool untilHeard(const std::string& call) {
        return support::pumpUntil([&] {
            hear();
            return ending_script::count(heardLines, call) > 0;
        });
    }
    Strings heardOf(const std::vector<std::string>& prefixes) const {
        Strings lines;
        for (const std::string& line : heardLines)
            for (const std::string& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }
    // Frames until no request waits in a queue or is in flight.
    void drain() {
        pumpUntil([] {
            return zev_curl::getNumActiveHandles() == 0 && GSProtocol::getDefaultQueue()->count == 0 &&
                   gameAPI::profile::getGameAPIQueue()->count == 0;
        });
    }
    size_t moduleRequests() const {
        size_t n = 0;
        for (const support::RecordedRequest& request : server.requests())
            n += request.path.ends_with("/player_modules");
        return n;
    }
};

// The scripts' handler cancels the offer at the call, after hearing it.
void cancelOfferAt(SpecialOffers& offers, const std::string& call) {
    lua_State* L = luaZev::getLuaState();
    toLua(L, &offers);
    lua_setglobal(L, "offers");
    const std::string chunk =
        "handler." + call + " = function(self, ...) hear('" + call + "', ...) offers:cancelOffer() end";
    ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
}

void forgetHandlerMethod(const std::string& call) {
    ASSERT_EQ(luaL_dostring(luaZev::getLuaState(), ("handler." + call + " = nil; offers = nil").c_str()), 0);
}

TEST_F(OfferEndingCallsTest, APurchaseIsAppliedAndPaidOnceWhateverAScriptCancelsAtItsCalls) {
    const struct {
        const char* what;
        int32_t kind;
        Shape shape;
        const char* key;
        const char* call;
    } cases[] = {
        {"on crystals", SpecialOffers::SOT_CONSTRUCTOR, offering(offer_answers::constructor("C1", proto::ON_CRYSTALS, 5)),
         "C1", "onChangeResourcesCount"},
        {"on crystals", SpecialOffers::SOT_CONSTRUCTOR, offering(offer_answers::constructor("C1", proto::ON_CRYSTALS, 5)),
         "C1", "onSpecialOfferStartApply"},
        {"the wheel", SpecialOffers::SOT_WHELL_OF_FORTUNE, offering(offer_answers::fortune("F1")), "F1",
         "onSpecialOfferStartApply"},
        {"a finish", SpecialOffers::SOT_BUILDINGS, finishingSibling, "B1", "onChangeResourcesCount"},
        {"a finish", SpecialOffers::SOT_BUILDINGS, finishingSibling, "B1", "onUpgradeComplete"},
        {"a finish", SpecialOffers::SOT_BUILDINGS, finishingSibling, "B1", "onSpecialOfferStartApply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", cancelled at " + c.call);
        gameAPI::StarBase* base = enterWith(c.shape);
        ASSERT_NE(base, nullptr);
        SpecialOffers& offers = *base->getSpecialOffers(c.kind);
        offer_answers::answer(server, c.kind, "apply_offer", "");
        cancelOfferAt(offers, c.call);
        gameAPI::Building* sibling = base->getBuildingByUID(kSiblingUID);
        int32_t price = c.kind == SpecialOffers::SOT_CONSTRUCTOR ? 5 : 0;
        if (c.kind == SpecialOffers::SOT_BUILDINGS)
            price = static_cast<int32_t>(static_cast<float>(sibling->getNumCrystalsForFinishUpgrade()) *
                                             (static_cast<float>(100 - kDiscount) / 100.0f) + 0.5f);
        const int32_t crystals = base->getCrystals();

        offers.startPurchase(nullptr, false);
        drain();
        hear();
        EXPECT_EQ(ending_script::count(heardLines, c.call), 1);
        const auto applies = requestsTo(offer_answers::path(c.kind, "apply_offer"));
        ASSERT_EQ(applies.size(), 1u);
        EXPECT_EQ(applies[0].arg("offer_key"), c.key);
        EXPECT_EQ(base->getCrystals(), crystals - price) << "paid once";
        EXPECT_EQ(offers.getOffer(), nullptr) << "the script's cancel holds";
        EXPECT_FALSE(sibling->isUpgrading());
        forgetHandlerMethod(c.call);
        leave();
    }
}

// Apply requests waiting in the default queue: the test's scripts hear "apply_offer" where one was made.
int appliesQueued(lua_State* L) {
    const GSQueue* queue = GSProtocol::getDefaultQueue();
    lua_Integer n = 0;
    for (uint32_t i = 0; i < queue->count; ++i)
        n += std::string(queue->requests[i]->url.c_str()).find("apply_offer") != std::string::npos;
    lua_pushinteger(L, n);
    return 1;
}

// A purchase in its steps, as the scripts hear them and with its apply request where it is made: on crystals
// the payment, the resources and the start of the apply, then the request; the wheel's start, then its request;
// the building's finish paid, the resources, the finish, the start of the apply, then the request.
TEST_F(OfferEndingCallsTest, APurchaseRunsItsStepsInOrder) {
    const struct {
        const char* what;
        int32_t kind;
        Shape shape;
        Strings steps;  // with the price as "P"
    } cases[] = {
        {"on crystals", SpecialOffers::SOT_CONSTRUCTOR,
         offering(offer_answers::constructor("C1", proto::ON_CRYSTALS, 5)),
         {"onCrystalsChange -P special offer", "onChangeResourcesCount", "onSpecialOfferStartApply", "apply_offer"}},
        {"the wheel", SpecialOffers::SOT_WHELL_OF_FORTUNE, offering(offer_answers::fortune("F1")),
         {"onSpecialOfferStartApply", "apply_offer"}},
        {"a finish", SpecialOffers::SOT_BUILDINGS, finishingSibling,
         {"onCrystalsChange -P special offer", "onChangeResourcesCount",
          "onUpgradeComplete " + std::to_string(kSiblingUID), "onSpecialOfferStartApply", "apply_offer"}},
    };
    lua_State* L = luaZev::getLuaState();
    lua_register(L, "appliesQueued", appliesQueued);
    ASSERT_EQ(luaL_dostring(L, "local plainHear = hear\n"
                               "appliesHeard = 0\n"
                               "function noteApplies()\n"
                               "  while appliesQueued() > appliesHeard do\n"
                               "    appliesHeard = appliesHeard + 1\n"
                               "    plainHear('apply_offer')\n"
                               "  end\n"
                               "end\n"
                               "function hear(name, ...) noteApplies() plainHear(name, ...) end"),
              0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameAPI::StarBase* base = enterWith(c.shape);
        ASSERT_NE(base, nullptr);
        SpecialOffers& offers = *base->getSpecialOffers(c.kind);
        const int32_t crystals = base->getCrystals();
        ASSERT_EQ(luaL_dostring(L, "appliesHeard = appliesQueued()"), 0);
        offers.startPurchase(nullptr, false);
        ASSERT_EQ(luaL_dostring(L, "noteApplies()"), 0);
        hear();
        Strings steps = c.steps;
        for (std::string& step : steps)
            if (const size_t at = step.find('P'); at != std::string::npos && step.rfind("onCrystalsChange", 0) == 0)
                step.replace(at, 1, std::to_string(crystals - base->getCrystals()));
        EXPECT_EQ(heardOf({"onCrystalsChange", "onChangeResourcesCount", "onSpecialOfferStartApply",
                           "onUpgradeComplete", "apply_offer"}),
                  steps);
        drain();
        leave();
    }
}

// An offer the server has in place of the held one arrives while a script ends the base at the closing call:
// the ended base sets it up no further and fetches no picture; a standing base does.
TEST_F(OfferEndingCallsTest, ANewOfferOfABaseEndedAtTheClosingCallFetchesNothing) {
    support::ContentServer content;
    ASSERT_TRUE(content.start());
    content.setFile("pics/icon.png", "not decodable");
    image_loader::init();
    const struct {
        const char* target;
        bool keepFirst;
        const char* keyAfter;
        size_t fetched;
    } cases[] = {{"61", false, "F2", 1}, {"release", false, "F1", 0}, {"replace", true, "F1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        gameAPI::StarBase* base = enterWith(offering(offer_answers::fortune("F1")), c.keepFirst);
        ASSERT_NE(base, nullptr);
        const size_t fetchedBefore = content.requests().size();
        proto::SpectiaOfferFortune next = offer_answers::fortune("F2");
        proto::ResourceUrlWithFormat* icon = next.mutable_icon()->add_sd();
        icon->set_format("png");
        icon->set_url(content.url(false) + "pics/icon.png");
        offer_answers::answer(server, SpecialOffers::SOT_WHELL_OF_FORTUNE, "get_current", next.SerializeAsString());
        ending_script::plan("onCloseOfferPopup", c.target);
        SpecialOffers& offers = *base->getSpecialOffers(SpecialOffers::SOT_WHELL_OF_FORTUNE);
        offers.onNewSpecialOffer(nullptr);
        ASSERT_TRUE(untilHeard("onCloseOfferPopup"));
        EXPECT_STREQ(offers.getOfferKey(), c.keyAfter);
        drain();
        EXPECT_EQ(content.requests().size() - fetchedBefore, c.fetched);
        leave();
        image_loader::removeImage("OffersButtonF22");
    }
    image_loader::shutdown();
    content.stop();
    asserts.take();
}

// The apply answer grants 25 crystals, a building and a fresh module list; a base that a script ends at one of
// the answer's calls is granted nothing after it.
TEST_F(OfferEndingCallsTest, AnApplyAnswerGrantsABaseEndedAtItsCallsNothingMore) {
    const struct {
        const char* call;
        const char* target;
        int32_t crystals;
        bool granted;  // the building and the module request
    } cases[] = {
        {"onSpecialOfferUpdate", "61", 25, true},     {"onSpecialOfferUpdate", "release", 0, false},
        {"onCloseOfferPopup", "replace", 0, false},   {"onChangeResourcesCount", "release", 25, false},
        {"onOfferRewardAction", "replace", 25, false},
    };
    const std::string answer = offer_answers::actions({offer_answers::action(proto::CRYSTALS_ADD, 25),
                                                       offer_answers::building(proto::BUILD_ADD, kNewUID, 1),
                                                       offer_answers::action(proto::MODULE_UPDATE, 0)});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " at " + c.call);
        gameAPI::StarBase* base = enterWith(offering(offer_answers::fortune("F1")), std::string(c.target) == "replace");
        ASSERT_NE(base, nullptr);
        const int32_t crystals = base->getCrystals();
        offer_answers::answer(server, SpecialOffers::SOT_WHELL_OF_FORTUNE, "apply_offer", answer);
        ending_script::plan(c.call, c.target);
        base->getSpecialOffers(SpecialOffers::SOT_WHELL_OF_FORTUNE)->startPurchase(nullptr, false);
        ASSERT_TRUE(untilHeard(c.call));
        EXPECT_EQ(base->getCrystals(), crystals + c.crystals);
        EXPECT_EQ(base->getBuildingByUID(kNewUID) != nullptr, c.granted);
        drain();
        EXPECT_EQ(moduleRequests(), c.granted ? 1u : 0u);
        leave();
    }
    asserts.take();
}

// An apply answer adds or upgrades a building, then grants 5 crystals. The added building is listed once; a
// building a script ends at the art check or at its own call is not reported as a reward.
TEST_F(OfferEndingCallsTest, ABuildingAScriptEndsAtItsCallsIsNoRewardTheScriptsHearOf) {
    const auto add = offer_answers::building(proto::BUILD_ADD, kNewUID, 1);
    const struct {
        proto::SyncAction first;
        const char* call;  // where the script ends the building; none for ""
        std::string target;
        Strings heard;
    } cases[] = {
        {add, "", "", {"onBuildingCreated 70", "onOfferRewardAction 0 70 -1 -1", "onOfferRewardAction 6 5 -1 -1"}},
        {add, "onBuildingCreated", "own", {"onBuildingCreated 70", "onOfferRewardAction 6 5 -1 -1"}},
        {offer_answers::building(proto::BUILD_UPGRADE, kSiblingUID, 2), "hasResourcesForBuilding",
         std::to_string(kSiblingUID), {"onOfferRewardAction 6 5 -1 -1"}},
        {offer_answers::building(proto::BUILD_UPGRADE, kTowerUID, 2), "onBuildingApiUpdatedFromOffer", "own",
         {"onBuildingApiUpdatedFromOffer 60", "onOfferRewardAction 6 5 -1 -1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.target);
        gameAPI::StarBase* base = enterWith(offering(offer_answers::fortune("F1")));
        ASSERT_NE(base, nullptr);
        offer_answers::answer(server, SpecialOffers::SOT_WHELL_OF_FORTUNE, "apply_offer",
                              offer_answers::actions({c.first, offer_answers::action(proto::CRYSTALS_ADD, 5)}));
        if (*c.call) ending_script::plan(c.call, c.target);
        base->getSpecialOffers(SpecialOffers::SOT_WHELL_OF_FORTUNE)->startPurchase(nullptr, false);
        ASSERT_TRUE(untilHeard("onOfferRewardAction"));
        EXPECT_EQ(heardOf({"onBuildingCreated", "onBuildingApiUpdatedFromOffer", "onOfferRewardAction"}), c.heard);
        if (!*c.call) EXPECT_EQ(base->getBuildingsOfType(gameAPI::Building::btGattlingTower)->size(), 3u);
        EXPECT_EQ(asserts.take(), Texts{});
        leave();
    }
}

}  // namespace

// Special offers of the own base against the test game server and the content server on 127.0.0.1, with a real
// script handler and platform doubles: paths per kind, set-up and countdown, the purchase roads, the rewards of an
// apply answer, the answer of an apply that a new offer overtook, and the script class without an offer.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include <lua.hpp>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevConvert.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffersScriptExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/advisors/PremiumAdvisor.h"
#include "sources/gameAPI/logic/buildings/military/BaseUnitResearch.h"
#include "sources/gameAPI/logic/buildings/military/StarPort.h"
#include "sources/gameAPI/logic/session/session.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"
#include "sources/gameAPI/protocol/proto/units.pb.h"
#include "tests/sources/gameAPI/logic/SpecialOffers/offer_answers.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/driven_clock.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/sprite_scene.h"
#include "tests/support/model_scripts/model_interface.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

namespace proto = game_logic::special_offers;
using gameAPI::SpecialOffers;
using Strings = std::vector<std::string>;

// Addresses that the code under test asked the platform to open. It is global because the callback
// captures nothing, so SetUp empties it to keep one test's addresses out of the next.
std::vector<std::string> gOpened;
// The outcome that the Facebook share callback reports; it is read at the moment of the share, not
// when the callback is registered.
bool gShareSucceeds = true;

// Builds the path through the production function, so stubbed answers and recorded requests both
// use the kind's own path. With action "apply_offer", kind 2 gives
// "proto_gs_api/special_offer_fortune/apply_offer".
std::string path(int32_t kind, const char* action) {
    return SpecialOffers::makeRequestPath((std::string("proto_gs_api/special_offer/") + action).c_str(), kind);
}

// Fixture for an entered own base whose offers talk to the stub game server. A test puts an offer
// in place with fetch(), acts on it, then reads the result from three sides: requests through
// sent(), script callbacks through heard(), and the base itself.
class SpecialOffersTest : public session_test::SessionRig {
protected:
    // The order matters: the content server must run before its URLs are used, the session must be
    // started before the base is entered, and the listener needs a base to attach to.
    void SetUp() override {
        SessionRig::SetUp();
        ASSERT_TRUE(content.start());
        // The default picture cannot be decoded on purpose: most tests need only a URL that
        // answers. The picture tests put their own files in its place.
        content.setFile("pics/icon.png", "not decodable");
        gOpened.clear();
        platform::setOpenURLCallback([](const char* url) { gOpened.push_back(url); });
        // Stands in for the share dialog and answers at once, inside the call. The property list
        // carries the post id P-7, which the sharing purchase must later send as shared_post_id.
        platform::setFacebookShareCallback([](const char*, const char*, platform::SocialResultCallback done) {
            const std::string result =
                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>post_id</key><string>P-7</string>"
                "</dict></plist>";
            done(gShareSucceeds, result.data(), static_cast<uint32_t>(result.size()));
            return true;
        });
        image_loader::init();
        support::registerModelInterface();
        gameAPI::session::start();
        // Listening begins before the base is entered, so an event fired during the entry is not
        // missed.
        events.listen({EVENT_STAR_BASE_READY});
        base = enterOwnBase(sampleBase());
        ASSERT_NE(base, nullptr);
        // The handler is created only now, when the session and the base exist, and is destroyed
        // by hand in TearDown; hence the optional.
        handler.emplace();
        base->setListener(handler->makeListener());
        // Gives the scripts a minimal lua_resource_loader that reports the resources for any
        // building as present.
        ASSERT_EQ(luaL_dostring(luaZev::getLuaState(),
                                "lua_resource_loader = {hasResourcesForBuilding = function() return true end}"),
                  0);
        // Each kind gets an empty successful apply answer, so a purchase can finish without
        // rewards. Tests about rewards replace it for their kind.
        for (int32_t kind = 0; kind < SpecialOffers::SOT_END; ++kind)
            server.setAnswer(path(kind, "apply_offer"), support::GameServer::success(""));
        // Drops the requests made while entering the base; the tests compare exact request counts
        // and start from zero here.
        server.clearRequests();
    }
    // Transfers are drained first, so that none completes into a half-dismantled fixture. The
    // session stops while the script handler still exists, and the rig goes last.
    void TearDown() override {
        pumpUntil([] { return zev_curl::getNumActiveHandles() == 0; });
        gameAPI::session::stop();
        handler.reset();
        image_loader::shutdown();
        content.stop();
        SessionRig::TearDown();
    }

    // The sample base with an upgrade running on building kUpgradingUID, which gives a buildings
    // offer something to finish.
    static session_test::builder::ProfileData sampleBase() {
        session_test::builder::ProfileData answer = session_test::builder::sampleOwnBase();
        session_test::builder::addUpgrade(session_test::builder::findBuild(answer, kUpgradingUID), 0, 3600, 0);
        return answer;
    }
    // Fills only the standard-resolution list, with a single PNG entry that points at the content
    // server.
    void picture(proto::ResourceUrl* resource) {
        proto::ResourceUrlWithFormat* entry = resource->add_sd();
        entry->set_format("png");
        entry->set_url(content.url(false) + "pics/icon.png");
    }
    // The offers of offer_answers.h with their pictures on the content server.
    proto::SpecialOffer constructor(const std::string& key, proto::PurchaseType purchase) {
        // The 5 is the crystal price: buying such an offer with ON_CRYSTALS must lower the balance
        // by exactly 5.
        proto::SpecialOffer m = offer_answers::constructor(key, purchase, 5);
        m.set_sharing_url("https://share.example/post");
        picture(m.mutable_icon());
        proto::LocalisedBackground* background = m.add_backgrounds();
        background->set_localisation(static_cast<localisations::Localisation>(1));
        picture(background->mutable_resource_url());
        return m;
    }
    // The name is a parameter so that two messages with the same key can be told apart, which
    // shows whether a held offer was replaced.
    static proto::SpecialOfferMonetizer monetizer(const std::string& key, const std::string& name) {
        proto::SpecialOfferMonetizer m = offer_answers::monetizer(key);
        m.set_name(name);
        return m;
    }
    proto::SpectiaOfferFortune fortune(const std::string& key) {
        proto::SpectiaOfferFortune m = offer_answers::fortune(key);
        picture(m.mutable_icon());
        return m;
    }
    // Aims the offer at the building that sampleBase() has upgrading; percent is the reduction, so
    // 40 leaves 60 percent of the finishing price to pay.
    static proto::SpecialOfferBuildings buildings(const std::string& key, uint32_t level, uint32_t percent) {
        return offer_answers::finishing(key, kUpgradingUID, level, percent);
    }
    // This kind names the store products it covers instead of a price of its own; here that is the
    // single pack crys500.
    static proto::SpecialOfferDiscount discount(const std::string& key) {
        proto::SpecialOfferDiscount m;
        offer_answers::common(m, key, SpecialOffers::SOT_CRYSTALS_DISCOUNT);
        m.add_purchase_product_keys("crys500");
        return m;
    }

    // The kind's object takes the message as the server's current offer.
    SpecialOffers& fetch(int32_t kind, const google::protobuf::MessageLite& message) {
        // Partial serialization lets a test send a message that lacks required fields, as the M3
        // case does. The answer stays set for later get_current requests of this kind until it is
        // replaced.
        server.setAnswer(path(kind, "get_current"), support::GameServer::success(message.SerializePartialAsString()));
        SpecialOffers& offers = *base->getSpecialOffers(kind);
        // Requests pile up over a test, so the count before the call is what tells this fetch's
        // request from earlier ones of the same kind.
        const size_t before = requestsTo(path(kind, "get_current")).size();
        offers.onNewSpecialOffer(nullptr);
        // Both conditions are needed: idle alone could hold before the request went out, and a
        // recorded request alone does not mean that its answer was handled.
        EXPECT_TRUE(pumpUntil([&] { return requestsTo(path(kind, "get_current")).size() > before && !busy(); }));
        // The returned object belongs to the kind, not to the message, so a reference from an
        // earlier fetch of the same kind shows the later state too.
        return offers;
    }
    // Covers requests still waiting in the default queue as well as transfers already running in
    // curl.
    bool busy() const {
        return GSProtocol::getDefaultQueue()->count != 0 || zev_curl::getNumActiveHandles() != 0;
    }
    // Waits for the game API queue as well, which busy() leaves out, so that actions of the base
    // have also gone out.
    void settle() { pumpUntil([this] { return !busy() && gameAPI::profile::getGameAPIQueue()->count == 0; }); }
    // Settles first and then returns every matching request since SetUp, not just the new ones.
    // This is why later purchases in one test look at index 1, index 2 or the back of the list.
    std::vector<support::RecordedRequest> sent(int32_t kind, const char* action) {
        settle();
        return requestsTo(path(kind, action));
    }
    // What the store stand-in reports for a finished purchase.
    static void storeReports(int32_t result, const char* item) {
        // The record lives on the stack and is passed by pointer, so it is valid only while the
        // event is being fired.
        purchase::PurchaseFinished finished{result, item, "T-1"};
        event::fire(EVENT_PURCHASE_FINISHED, &finished);
    }
    // A boolean argument travels as one raw byte. The count constructor is needed because a zero
    // byte in a plain C string would give an empty string.
    static std::string flag(bool on) { return std::string(1, on ? '\1' : '\0'); }
    // take() empties the handler, so lines that do not start with the prefix are lost too. A call
    // whose result is ignored serves to clear the record before the step under test.
    Strings heard(const std::string& prefix) {
        Strings lines;
        for (const std::string& line : handler->take())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    static constexpr uint32_t kUpgradingUID = 1;
    // Moves time only as the test says, so countdowns can be checked to the second without
    // waiting.
    support::DrivenClock clock;
    support::ContentServer content;
    gameAPI::StarBase* base = nullptr;
    std::optional<star_base_test::ScriptHandler> handler;
};

// The same generic path goes in each time, and the kind decides the suffix after special_offer.
// Kinds 1 and 7 leave the path as it was.
TEST(SpecialOffersPathTest, EachKindHasItsPathsAndThePriceRequestIsShared) {
    const struct {
        int32_t kind;
        const char* expected;
    } cases[] = {
        {0, "proto_gs_api/special_offer_discount/apply_offer"}, {1, "proto_gs_api/special_offer/apply_offer"},
        {2, "proto_gs_api/special_offer_fortune/apply_offer"},  {3, "proto_gs_api/special_offer_monetizer/apply_offer"},
        {4, "proto_gs_api/special_offer_buildings/apply_offer"}, {7, "proto_gs_api/special_offer/apply_offer"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SpecialOffers::makeRequestPath("proto_gs_api/special_offer/apply_offer", c.kind), c.expected);
}

TEST_F(SpecialOffersTest, TimeLeftIsTheDurationUntilSeenAndTheSameKeyKeepsTheOffer) {
    SpecialOffers& offers = fetch(SpecialOffers::SOT_MONETIZER, monetizer("M1", "First"));
    ASSERT_STREQ(offers.getOfferKey(), "M1");
    // The offer lasts 600 seconds. These 100 seconds pass before the player has seen it, so they
    // do not count.
    clock.advanceMs(100'000);
    EXPECT_EQ(offers.getOfferTimeLeft(), 600);
    EXPECT_TRUE(offers.isOfferActive());
    // Starts the countdown and tells the server once. The next 100 seconds do count: 600 - 100 =
    // 500.
    offers.setPlayerSee();
    clock.advanceMs(100'000);
    EXPECT_EQ(offers.getOfferTimeLeft(), 500);
    EXPECT_EQ(sent(SpecialOffers::SOT_MONETIZER, "set_current_player_see").size(), 1u);

    // Same key, different name: the held offer keeps both its name and its running countdown, so
    // 500 is still expected rather than a fresh 600.
    fetch(SpecialOffers::SOT_MONETIZER, monetizer("M1", "Second"));
    EXPECT_STREQ(offers.getMonetizerName(), "First") << "the held active offer stays";
    EXPECT_EQ(offers.getOfferTimeLeft(), 500);
    // Clears the callbacks so far, so that the list checked below comes only from the change from
    // M1 to M2.
    handler->take();

    // A new key replaces the held offer, and its full 600 seconds are back because this one has
    // not been seen yet.
    fetch(SpecialOffers::SOT_MONETIZER, monetizer("M2", "Third"));
    EXPECT_STREQ(offers.getMonetizerName(), "Third");
    EXPECT_EQ(offers.getOfferTimeLeft(), 600);
    // The order is part of the check: scripts are told to close the old popup before they hear of
    // the new offer, whose kind is the number 3.
    EXPECT_EQ(heard("on"), (Strings{"onCloseOfferPopup", "onChangeOffer 3"}));

    // Only the key is set, so M3 would be noticed as a new offer if the incomplete message were
    // accepted.
    proto::SpecialOfferMonetizer missing;
    missing.set_offer_key("M3");
    fetch(SpecialOffers::SOT_MONETIZER, missing);
    EXPECT_STREQ(offers.getOfferKey(), "M2") << "a message without its required fields is ignored";
}

TEST_F(SpecialOffersTest, AbsentPurchaseAndApplyTypesTakeTheFirstKind) {
    proto::SpecialOffer offer = constructor("C0", proto::FOR_SHARING);
    // The field is set to another value first and then cleared, so the message goes out without
    // it. Reading an absent enum field yields its default, here the first kind.
    offer.clear_purchase_type();
    EXPECT_EQ(fetch(SpecialOffers::SOT_CONSTRUCTOR, offer).getPurchaseType(), SpecialOffers::PT_ON_CRYSTALS);
    proto::SpectiaOfferFortune wheel = fortune("F0");
    wheel.clear_apply_type();
    EXPECT_EQ(fetch(SpecialOffers::SOT_WHELL_OF_FORTUNE, wheel).getFortuneApplyType(), SpecialOffers::fatWithVideo);
}

// The offers with a renderer on a GL context, for the pictures' materials.
class SpecialOfferPicturesTest : public SpecialOffersTest {
protected:
    // The base fixture comes first because the shaders are written to its storage, and they must
    // be there before the renderer starts.
    void SetUp() override {
        SpecialOffersTest::SetUp();
        support::writeSpriteShaders(*storage);
        ASSERT_TRUE(gl.startRenderer());
    }
    void TearDown() override {
        // The renderer is stopped while the session and storage of the base fixture still exist.
        gl.stopRenderer();
        SpecialOffersTest::TearDown();
    }
    support::GlRig gl{16, 16, false};
};

// A downloaded picture that makes no material says which step failed: no decoder for its kind, a file the decoder
// refuses, a texture in error (wider than a texture may be), or no texture at all (the renderer stopped).
TEST_F(SpecialOfferPicturesTest, APictureThatMakesNoMaterialSaysWhy) {
    const auto png = [](uint32_t width) {
        return texture_files::png(width, 1, PNG_COLOR_TYPE_RGB, texture_files::solid(width, 1, {9, 9, 9}));
    };
    // Each row fails one step later than the row before. The first holds valid PNG bytes and keeps
    // the format "png" in the message, so only the .gif ending of its URL leaves it without a
    // decoder.
    const struct {
        const char* file;
        std::string bytes;
        bool renderer;
        const char* logged;
    } cases[] = {
        {"pics/kind.gif", png(2), true, "createMaterial(): texLdr is NULL.\n"},
        {"pics/broken.png", "not decodable", true, "createMaterial(): error in texLdr - "},
        {"pics/wide.png", png(4096), true, "createMaterial(): error in tex - Invalid param.\n"},
        {"pics/fine.png", png(2), false, "createMaterial(): tex is NULL.\n"},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The renderer is not started again, so the row without one has to stay last.
        if (!c.renderer) gl.stopRenderer();
        content.setFile(c.file, c.bytes);
        // Each row needs its own key: with the same key the held offer would stay and the new
        // pictures would not be used.
        proto::SpecialOffer offer = constructor("P" + std::to_string(n++), proto::ON_CRYSTALS);
        // Icon and background both point at the row's file, so no other picture can add a
        // different message to the log.
        offer.mutable_icon()->mutable_sd(0)->set_url(content.url(false) + c.file);
        offer.mutable_backgrounds(0)->mutable_resource_url()->mutable_sd(0)->set_url(content.url(false) + c.file);
        // Capture starts before the fetch, since the picture may already be handled while fetch()
        // is pumping.
        logCapture.start();
        const SpecialOffers& offers = fetch(SpecialOffers::SOT_CONSTRUCTOR, offer);
        std::string log;
        EXPECT_TRUE(pumpUntil([&] {
            // take() hands over what was captured so far, so the pieces are joined and capture is
            // restarted on every pass; the message may arrive in any of them.
            log += logCapture.take();
            logCapture.start();
            return log.find(c.logged) != std::string::npos;
        })) << log;
        logCapture.take();
        ASSERT_NE(offers.getOffer(), nullptr);
        EXPECT_EQ(offers.getOffer()->buttonMaterial, nullptr);
    }
    // Takes out the asserts gathered during the failing rows; the test judges by the log and the
    // missing material instead.
    asserts.take();
}

TEST_F(SpecialOffersTest, TheVideoFollowsTheLanguageInHighResolution) {
    // Language 1 is declared supported before the loop selects it.
    localization::setLanguageSupported(1, true);
    const struct {
        int language;
        const char* video;
    } cases[] = {{0, "en_hd.mp4"}, {1, "ru_hd.mp4"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(localization::setLanguage(c.language, false));
        proto::SpecialOffer offer = constructor(std::string("V") + std::to_string(c.language), proto::ON_CRYSTALS);
        offer.set_need_show_video(true);
        for (const char* language : {"en", "ru"}) {
            proto::LocalisedVideo* video = offer.add_videos();
            // The message counts localisations from 1 while the engine counts languages from 0:
            // English is 1 here and 0 in the table above, Russian is 2 and 1.
            video->set_localisation(static_cast<localisations::Localisation>(language[0] == 'e' ? 1 : 2));
            for (const char* size : {"sd", "hd"}) {
                // Each language offers both resolutions, so a wrong choice of language or of size
                // gives a different URL.
                proto::ResourceUrlWithFormat* entry =
                    size[0] == 's' ? video->mutable_resource_url()->add_sd() : video->mutable_resource_url()->add_hd();
                entry->set_format("mp4");
                entry->set_url(content.url(false) + language + "_" + size + ".mp4");
            }
        }
        const SpecialOffers::Offer* held = fetch(SpecialOffers::SOT_CONSTRUCTOR, offer).getOffer();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->mVideoUrl, content.url(false) + c.video) << c.language;
    }
    // The language is global state, so it goes back to 0 for the tests that follow.
    localization::setLanguage(0, false);
}

// The blocks share one base and one request record. The constructor offers therefore see their
// apply requests add up, 1, 2 and 3, and each block uses a new key.
TEST_F(SpecialOffersTest, EveryPurchaseRoadEndsInApplyWithItsArguments) {
    const int32_t crystals = base->getCrystals();
    {
        SpecialOffers& offers = fetch(SpecialOffers::SOT_CONSTRUCTOR, constructor("C1", proto::ON_CRYSTALS));
        // The second argument says that the offer popped up by itself; for a crystal purchase it
        // is sent along as the byte 1.
        offers.startPurchase(nullptr, true);
        const auto applies = sent(SpecialOffers::SOT_CONSTRUCTOR, "apply_offer");
        ASSERT_EQ(applies.size(), 1u);
        EXPECT_EQ(applies[0].arg("offer_key"), "C1");
        EXPECT_EQ(applies[0].arg("start_by_offer_with_auto_popup"), flag(true));
        EXPECT_EQ(base->getCrystals(), crystals - 5);
        EXPECT_FALSE(offers.isOfferActive()) << "not repeatable";
    }
    {
        SpecialOffers& offers = fetch(SpecialOffers::SOT_CONSTRUCTOR, constructor("C2", proto::FREE_GIFT));
        offers.startPurchase(nullptr, true);
        const auto applies = sent(SpecialOffers::SOT_CONSTRUCTOR, "apply_offer");
        ASSERT_EQ(applies.size(), 2u);
        EXPECT_EQ(applies[1].arg("offer_key"), "C2");
        // The free gift was started with the same true flag, yet its apply request leaves the
        // argument out.
        EXPECT_FALSE(applies[1].arg("start_by_offer_with_auto_popup").has_value());
    }
    {
        SpecialOffers& offers = fetch(SpecialOffers::SOT_CONSTRUCTOR, constructor("C3", proto::FOR_SHARING));
        // Sharing announces the purchase with start_buy_offer before it applies, so that request
        // needs an answer too.
        server.setAnswer(path(SpecialOffers::SOT_CONSTRUCTOR, "start_buy_offer"), support::GameServer::success(""));
        offers.startPurchase("Look at this", false);
        // The share and its follow-up requests take several steps, so the test waits for the third
        // apply instead of settling once.
        ASSERT_TRUE(pumpUntil([this] { return sent(SpecialOffers::SOT_CONSTRUCTOR, "apply_offer").size() == 3; }));
        const auto applies = sent(SpecialOffers::SOT_CONSTRUCTOR, "apply_offer");
        EXPECT_EQ(applies[2].arg("shared_post_id"), "P-7");
        EXPECT_EQ(applies[2].arg("offer_key"), "C3");
    }
    {
        SpecialOffers& offers = fetch(SpecialOffers::SOT_CONSTRUCTOR, constructor("C4", proto::INN_APP_PURCHASE));
        EXPECT_TRUE(offers.isValidPurchase("special_offer_1"));
        offers.startPurchase(nullptr, true);
        const auto starts = sent(SpecialOffers::SOT_CONSTRUCTOR, "start_buy_offer");
        // The sharing block may have left start_buy_offer requests of its own, so the last one is
        // examined rather than the count.
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.back().arg("purchase_product_key"), "special_offer_1");
        heard("onPurchase");
        // A store failure takes two ways: the scripts are told, and the offer sends
        // cancel_buy_offer with the reason and the product.
        storeReports(purchase::prFailed, "special_offer_1");
        EXPECT_EQ(heard("onPurchase"), Strings{"onPurchaseFailed special_offer_1"}) << "the scripts hear it too";
        const auto cancels = sent(SpecialOffers::SOT_CONSTRUCTOR, "cancel_buy_offer");
        ASSERT_EQ(cancels.size(), 1u);
        EXPECT_EQ(cancels[0].arg("reason"), "common reason");
        EXPECT_EQ(cancels[0].arg("purchase_product_key"), "special_offer_1");
        // A fresh reading that hides the outer variable, since crystals were already spent above.
        const int32_t crystals = base->getCrystals();
        // The offer still accepts a successful purchase of its product after the earlier failure,
        // and answers it with an apply request.
        storeReports(purchase::prPurchased, "special_offer_1");
        EXPECT_EQ(heard("onPurchase"), Strings{"onPurchaseSuccess special_offer_1"});
        EXPECT_EQ(asserts.take(), Texts{"!\"!defPriceStr.empty() && defPriceStr[0] == '$'\""})
            << "the sample catalogue has no price for the offer's product";
        EXPECT_EQ(sent(SpecialOffers::SOT_CONSTRUCTOR, "apply_offer").back().arg("offer_key"), "C4");
        EXPECT_EQ(base->getCrystals(), crystals) << "granted only by the apply answer";
    }
    {
        SpecialOffers& offers = fetch(SpecialOffers::SOT_CRYSTALS_DISCOUNT, discount("D1"));
        // For a discount offer the first argument is the store product to buy, whereas the sharing
        // road uses it for the message text.
        offers.startPurchase("crys500", true);
        EXPECT_EQ(sent(SpecialOffers::SOT_CRYSTALS_DISCOUNT, "start_buy_offer").at(0).arg("purchase_product_key"),
                  "crys500");
        // Called directly instead of through a store report, so no product is named and the cancel
        // request carries only the reason.
        offers.onSpecialOfferPurchaseFailed();
        const auto cancels = sent(SpecialOffers::SOT_CRYSTALS_DISCOUNT, "cancel_buy_offer");
        ASSERT_EQ(cancels.size(), 1u);
        EXPECT_FALSE(cancels[0].arg("purchase_product_key").has_value()) << "the reason only";
    }
    {
        SpecialOffers& offers = fetch(SpecialOffers::SOT_WHELL_OF_FORTUNE, fortune("F1"));
        offers.startPurchase(nullptr, false);
        // at() throws when no request was made, which fails the test cleanly instead of reading
        // past the end.
        EXPECT_EQ(sent(SpecialOffers::SOT_WHELL_OF_FORTUNE, "apply_offer").at(0).arg("offer_key"), "F1");
    }
    {
        SpecialOffers& offers = fetch(SpecialOffers::SOT_MONETIZER, monetizer("M1", "Partner"));
        offers.startPurchase(nullptr, false);
        EXPECT_EQ(sent(SpecialOffers::SOT_MONETIZER, "apply_offer").at(0).arg("offer_key"), "M1");
        // This road has two effects: the apply request, and the partner's page opened through the
        // platform callback.
        EXPECT_EQ(gOpened, Strings{"https://monetizer.example/offer"});
    }
    {
        gameAPI::Building* building = base->getBuildingByUID(kUpgradingUID);
        ASSERT_TRUE(building && building->isUpgrading());
        SpecialOffers& offers = fetch(SpecialOffers::SOT_BUILDINGS,
                                      buildings("B1", static_cast<uint32_t>(building->getLevel()), 40));
        // 40 percent off leaves the factor 0.6, and adding 0.5 before the cut to an integer rounds
        // to the nearest crystal. A full price of 8 gives 4.8 + 0.5 = 5.3, so 5. It is worked out
        // before the purchase, while the upgrade still has a finishing price.
        const int32_t price =
            static_cast<int32_t>(static_cast<float>(building->getNumCrystalsForFinishUpgrade()) * 0.6f + 0.5f);
        const int32_t before = base->getCrystals();
        offers.startPurchase(nullptr, false);
        EXPECT_EQ(base->getCrystals(), before - price);
        // Here the base changes at once, before the apply request has been answered.
        EXPECT_FALSE(building->isUpgrading());
        EXPECT_EQ(sent(SpecialOffers::SOT_BUILDINGS, "apply_offer").at(0).arg("offer_key"), "B1");
    }
}

// A crystal pack is granted as itself even while a discount offer sells it; only a failure is the offer's to hear.
TEST_F(SpecialOffersTest, ACrystalPackADiscountOfferSellsIsBoughtAsCrystals) {
    SpecialOffers& offers = fetch(SpecialOffers::SOT_CRYSTALS_DISCOUNT, discount("D1"));
    ASSERT_TRUE(offers.isValidPurchase("crys500"));
    const int32_t before = base->getCrystals();
    // The pack gives its ordinary 500 crystals, and no apply request follows although the offer
    // lists the product.
    storeReports(purchase::prPurchased, "crys500");
    EXPECT_EQ(base->getCrystals(), before + 500);
    EXPECT_EQ(heard("onPurchase"), Strings{"onPurchaseSuccess crys500"});
    EXPECT_TRUE(sent(SpecialOffers::SOT_CRYSTALS_DISCOUNT, "apply_offer").empty());
    // Gathers the action names from all owner requests, so a second grant or an unexpected extra
    // action would show in the comparison.
    std::vector<std::string> actions;
    for (const auto& request : requestsTo(session_test::kOwnerActions))
        for (const auto& action : actionsOf(request)) actions.push_back(action.name());
    EXPECT_EQ(actions, Strings{"buy_crystals"});

    storeReports(purchase::prFailed, "crys500");
    EXPECT_EQ(heard("onPurchase"), Strings{"onPurchaseFailed crys500"});
    EXPECT_EQ(sent(SpecialOffers::SOT_CRYSTALS_DISCOUNT, "cancel_buy_offer").size(), 1u) << "the offer hears it";
}

TEST_F(SpecialOffersTest, AnApplyAnswerGrantsItsActionsEvenAfterANewOfferTookThePlace) {
    // The script callback gets the reward number followed by three values, with -1 where a value
    // is unused. Unusable entries next to a real reward are dropped, as with antimatter; if
    // nothing usable is left, including an empty list, a single 17 is reported.
    const struct {
        std::vector<proto::SyncActionType> types;
        uint32_t count;
        Strings expected;
    } cases[] = {
        {{proto::CRYSTALS_ADD}, 25, {"onOfferRewardAction 6 25 -1 -1"}},
        {{proto::ANTIMATTER_ADD, proto::SYNC_ERROR}, 3, {"onOfferRewardAction 5 3 -1 -1"}},
        {{}, 0, {"onOfferRewardAction 17 -1 -1 -1"}},
        {{proto::SYNC_ERROR, proto::ACTION_16}, 0, {"onOfferRewardAction 17 -1 -1 -1"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string key = "F" + std::to_string(++n);
        // The old offer is put in place first. Only afterwards is get_current switched to the next
        // key, so the purchase below is made for the old one.
        SpecialOffers& offers = fetch(SpecialOffers::SOT_WHELL_OF_FORTUNE, fortune(key));
        proto::SyncActions actions;
        for (proto::SyncActionType type : c.types) {
            proto::SyncAction* action = actions.add_actions();
            action->set_action_type(type);
            action->set_count(c.count);
        }
        server.setAnswer(path(SpecialOffers::SOT_WHELL_OF_FORTUNE, "apply_offer"),
                         support::GameServer::success(actions.SerializeAsString()));
        server.setAnswer(path(SpecialOffers::SOT_WHELL_OF_FORTUNE, "get_current"),
                         support::GameServer::success(fortune(key + "-next").SerializeAsString()));
        const int32_t crystals = base->getCrystals();
        // The new offer's answer comes first; the apply answer of the old one follows.
        offers.onNewSpecialOffer(nullptr);
        offers.startPurchase(nullptr, false);
        // Clears the callbacks heard up to here; the answers are handled later, in settle().
        handler->take();
        settle();
        EXPECT_EQ(heard("onOfferRewardAction"), c.expected) << key;
        EXPECT_EQ(offers.getOfferKey(), key + "-next") << "the new offer is left alone";
        // The balance is compared only in the crystal row, where exactly the granted 25 must be
        // added.
        if (c.types.size() == 1 && c.types[0] == proto::CRYSTALS_ADD) EXPECT_EQ(base->getCrystals(), crystals + 25);
    }
}

TEST_F(SpecialOffersTest, GrantedAdvisorTimeShipsAndUnitLevelsChangeTheBaseWithoutPayment) {
    using Action = proto::SyncAction;
    using gameAPI::Building;
    auto* port = static_cast<gameAPI::StarPort*>(base->getBuildingByUID(40));
    auto* academy = static_cast<gameAPI::BaseUnitResearch*>(base->getBuildingByUID(42));
    // The casts above are unchecked, so the building types are confirmed before either pointer is
    // used.
    ASSERT_TRUE(port && port->getBuildingType() == Building::btStarPort);
    ASSERT_TRUE(academy && academy->getBuildingType() == Building::btAcademy);
    const int64_t now = game_tools::getServerTime();
    // The count before any grant. It doubles as the zero-based index of the ship that the
    // STAR_SHIP_ADD row creates.
    const int32_t ships = port->getNumShips();
    // A whole building record of the sample base, as the server names its target.
    const auto buildOf = [](uint32_t uid) {
        session_test::builder::ProfileData answer = sampleBase();
        // Returns a copy, because findBuild() points into the local answer.
        return *session_test::builder::findBuild(answer, uid);
    };
    // The rows build on each other and must keep their order: a refused action is checked by the
    // state that the accepted row before it left behind.
    const struct {
        std::function<void(Action&)> fill;
        Strings expected;
        const char* log;  // a warning the action ends in; empty when applied
        std::function<bool()> holds;
    } cases[] = {
        {[&](Action& a) {
             a.set_action_type(proto::ENABLED_OR_EXTEND_PREMIUM_ADVISOR);
             a.set_advisor_end_timestamp(static_cast<uint32_t>(now + 3600));
         },
         {"onOfferRewardAction 9 3600 -1 -1"}, "",
         [&] { return base->getPremiumAdvisor().getTimeLeft() > 3500; }},
        {[&](Action& a) {
             a.set_action_type(proto::ENABLED_OR_EXTEND_PREMIUM_ADVISOR);
             // This end lies before the one already granted, so the advisor keeps its hour: more
             // than 3500 seconds must remain, and the scripts hear 17.
             a.set_advisor_end_timestamp(static_cast<uint32_t>(now + 100));
         },
         {"onOfferRewardAction 17 -1 -1 -1"}, "",
         [&] { return base->getPremiumAdvisor().getTimeLeft() > 3500; }},
        {[&](Action& a) {
             a.set_action_type(proto::STAR_SHIP_ADD);
             *a.mutable_build() = buildOf(40);
         },
         {"onOfferRewardAction 10 40 -1 -1"}, "", [&] { return port->getNumShips() == ships + 1; }},
        {[&](Action& a) {
             // Building 1 is not a star port, so the grant is refused and the port keeps just the
             // one ship added before.
             a.set_action_type(proto::STAR_SHIP_ADD);
             *a.mutable_build() = buildOf(1);
         },
         {"onOfferRewardAction 17 -1 -1 -1"}, "applyActions(): Bad building.",
         [&] { return port->getNumShips() == ships + 1; }},
        {[&](Action& a) {
             a.set_action_type(proto::STAR_SHIP_UPGRADE);
             *a.mutable_build() = buildOf(40);
             // The message counts ships from 1, the port from 0: ships + 1 names the ship just
             // added, which is read back at index ships.
             a.set_ship_index(static_cast<uint32_t>(ships + 1));
             a.set_ship_level(3);
         },
         {"onOfferRewardAction 11 40 -1 -1"}, "", [&] { return port->getShipLevel(ships) == 3; }},
        {[&](Action& a) {
             a.set_action_type(proto::STAR_SHIP_UPGRADE);
             *a.mutable_build() = buildOf(40);
             // Ship 9 becomes index 8, as the expected warning shows; the port has no such ship.
             a.set_ship_index(9);
             a.set_ship_level(2);
         },
         {"onOfferRewardAction 17 -1 -1 -1"}, "applyActions(): Error in set ship level: index = 8, level = 2.",
         [&] { return port->getShipLevel(ships) == 3; }},
        {[&](Action& a) {
             a.set_action_type(proto::UNIT_UPGRADE);
             // GRENADIER corresponds to unit type 1 of the base, the number seen both in the
             // callback and in getUnitLevel(1).
             a.set_unit_type(game_logic::units::GRENADIER);
             a.set_unit_level(2);
         },
         {"onOfferRewardAction 12 1 2 -1"}, "", [&] { return academy->getUnitLevel(1) == 2; }},
        {[&](Action& a) {
             a.set_action_type(proto::UNIT_UPGRADE);
             a.set_unit_type(game_logic::units::GRENADIER);
             // A level out of range is refused as a whole, so the level 2 from the row before
             // stays.
             a.set_unit_level(99);
         },
         {"onOfferRewardAction 17 -1 -1 -1"}, "applyActions(): Error in upgrade unit: type =  1, level = 99.",
         [&] { return academy->getUnitLevel(1) == 2; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new key per row makes fetch() replace the previous offer instead of keeping it.
        const std::string key = "G" + std::to_string(++n);
        SCOPED_TRACE(key);
        SpecialOffers& offers = fetch(SpecialOffers::SOT_WHELL_OF_FORTUNE, fortune(key));
        proto::SyncActions actions;
        c.fill(*actions.add_actions());
        server.setAnswer(path(SpecialOffers::SOT_WHELL_OF_FORTUNE, "apply_offer"),
                         support::GameServer::success(actions.SerializePartialAsString()));
        const int32_t crystals = base->getCrystals();
        handler->take();
        logCapture.start();
        offers.startPurchase(nullptr, false);
        settle();
        const Strings rewards = heard("onOfferRewardAction");
        // Advisor time is counted from the server clock at the apply, which may have passed a second since `now`.
        int32_t left = 0;
        // Only the granted advisor row matches this pattern with the number 9. It may be up to two
        // seconds short, so 3598 to 3600 pass; all other rows must match exactly.
        if (rewards.size() == 1 && std::sscanf(rewards[0].c_str(), "onOfferRewardAction 9 %d", &left) == 1)
            EXPECT_TRUE(left >= 3598 && left <= 3600 && c.expected == Strings{"onOfferRewardAction 9 3600 -1 -1"})
                << rewards[0];
        else
            EXPECT_EQ(rewards, c.expected);
        const std::string log = logCapture.take();
        // An empty text starts with the terminator, so rows that apply cleanly skip the log check.
        if (*c.log) EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_TRUE(c.holds());
        EXPECT_EQ(base->getCrystals(), crystals) << "a granted reward costs nothing";
    }
}

TEST_F(SpecialOffersTest, TheScriptClassMatchesItsListAndAnswersNeutrallyWithoutAnOffer) {
    std::vector<std::string> methods;
    const LuaRegList& classes = luaZev::getClassesList();
    for (int i = 0; i < classes.size(); ++i) {
        if (std::string(classes[i].name) != "SpecialOffers") continue;
        // The payload is untyped; the class name matched just above is what makes this cast valid.
        const auto* exported = static_cast<const LuaClassExport*>(classes[i].payload);
        for (const luaL_Reg* reg = exported->methods.getRegs(); reg->name; ++reg) methods.push_back(reg->name);
    }
    const auto readList = [](const char* file) {
        // One method name per line, in export order. A file that cannot be opened yields an empty
        // list, so the comparison with the exported methods fails.
        std::ifstream in(std::string(ZEV_TEST_SOURCE_DIR) + "/tests/data/lua/game_exports/" + file);
        Strings names;
        for (std::string line; std::getline(in, line);) names.push_back(line);
        return names;
    };
    EXPECT_EQ(methods, readList("SpecialOffers.txt"));


    lua_State* L = luaZev::getLuaState();
    for (int32_t kind = 0; kind < SpecialOffers::SOT_END; ++kind) {
        // No test step has fetched an offer, so each kind's object is handed to Lua as it is after
        // SetUp.
        toLua(L, base->getSpecialOffers(kind));
        lua_setglobal(L, "offers");
        logCapture.start();
        // One expression covers all getters, and each must return its neutral value: -1, false,
        // nil, 17, 0 or an empty string. If the chunk fails, the error text is on top of the stack
        // and is printed.
        ASSERT_EQ(luaL_dostring(L,
                                "return offers:getOfferTimeLeft() == -1 and offers:isOfferActive() == false"
                                " and offers:getPurchaseType() == 4 and offers:getButtonMaterial() == nil"
                                " and offers:getPurchase(0) == nil and offers:getFortuneItemType(0) == 17"
                                " and offers:getJackpotWinnerName(3) == '' and offers:getOfferName() == ''"
                                " and offers:getMonetizerName() == '' and offers:getBuildingsBuildingUID() == 0"),
                  0)
            << lua_tostring(L, -1);
        EXPECT_TRUE(lua_toboolean(L, -1));
        // Removes the result so that the Lua stack does not grow from kind to kind.
        lua_pop(L, 1);
        // Actions on an object without an offer must return to the script without raising an
        // error; what they log or assert is discarded below.
        ASSERT_EQ(luaL_dostring(L, "offers:startPurchase('x', true); offers:setPlayerSee(); offers:cancelOffer()"), 0);
        logCapture.take();
        asserts.take();
    }
}

}  // namespace

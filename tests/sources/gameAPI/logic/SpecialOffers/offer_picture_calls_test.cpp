// The offers' calls that wait for a picture, with a renderer for the pictures' materials: a downloaded icon, and
// a background already on the device when the offer arrives. Whatever a script ends at such a call is gone, an
// ended base tells the scripts nothing more, and the frames go on; the sanitizers watch the memory.

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>

#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "tests/sources/gameAPI/logic/SpecialOffers/offer_answers.h"
#include "tests/support/pump.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/gl/gl_rig.h"
#include "tests/support/gl/sprite_scene.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

namespace proto = game_logic::special_offers;
using gameAPI::SpecialOffers;
using Strings = std::vector<std::string>;

// Drives an offer's picture along three routes to the onSpecialOfferUpdate call, at which a script
// ends a building or the whole base. The fixture adds a renderer, a content server and the image
// loader to the record-calls rig. A run enters a base, empties the records, plans the ending,
// drives the route and pumps frames until the call is heard; only then does it look at what is
// left. The runs share the loader and the server, so each one ends by leaving its base and
// removing its picture.
constexpr const char* kPicture = "pics/picture.png";

class OfferPictureCallsTest : public record_calls_test::RecordCallsTest {
protected:
    void SetUp() override {
        RecordCallsTest::SetUp();
        support::writeSpriteShaders(*storage);
        ASSERT_TRUE(gl.startRenderer());
        ASSERT_TRUE(content.start());
        // A real 2x2 picture in one colour: what it shows is irrelevant, but it has to load for
        // the offers' calls to come.
        content.setFile(kPicture, texture_files::png(2, 2, PNG_COLOR_TYPE_RGB, texture_files::solid(2, 2, {9, 9, 9})));
        image_loader::init();
    }
    void TearDown() override {
        // The pictures' materials go with the bases, before the renderer.
        leave();
        // The loader stops before the content server it downloads from and the renderer.
        image_loader::shutdown();
        content.stop();
        gl.stopRenderer();
        RecordCallsTest::TearDown();
    }
    // The sweep comes last, since it clears away what the two calls before it ended. TearDown
    // calls this again after the last run, so it must also work with no base left; that second
    // call cleans up when an ASSERT cuts a run short.
    void leave() {
        gameAPI::profile::releaseStarBase();
        gameAPI::profile::dropKeptBase();
        graveyard::sweep();
    }

    void picture(proto::ResourceUrl* resource) const {
        proto::ResourceUrlWithFormat* entry = resource->add_sd();
        entry->set_format("png");
        entry->set_url(content.url(false) + kPicture);
    }
    // Takes any message with a backgrounds list, here the discount and the building offer.
    template <class Message>
    void background(Message& m) const {
        proto::LocalisedBackground* entry = m.add_backgrounds();
        entry->set_localisation(static_cast<localisations::Localisation>(1));
        picture(entry->mutable_resource_url());
    }
    // The picture is on the device under the offer's name for it before the offer arrives.
    void downloaded(int32_t kind, const std::string& name) {
        // Folder and name have to match what the offer itself uses, or its set-up would not find
        // the picture on the device. The name contains the offer key, D1 in OffersBackgroundD10,
        // so the two change together.
        const std::string folder = "specialofferimage" + std::to_string(kind);
        ASSERT_TRUE(image_loader::requestImage(folder.c_str(), name.c_str(), (content.url(false) + kPicture).c_str()));
        ASSERT_TRUE(pumpUntil([&] { return image_loader::isImageLoaded(name.c_str()); }));
    }
    // The kind's object asks for the current offer; the server answers the message.
    void fetch(gameAPI::StarBase* base, int32_t kind, const google::protobuf::MessageLite& message) {
        // The partial form serialises a message even if required fields are unset. The answer is
        // in place before the request that fetches it.
        offer_answers::answer(server, kind, "get_current", message.SerializePartialAsString());
        base->getSpecialOffers(kind)->onNewSpecialOffer(nullptr);
    }

    support::GlRig gl{16, 16, false};
    support::ContentServer content;
};

TEST_F(OfferPictureCallsTest, WhatAScriptEndsAtAPicturesCallIsGoneAndTheGameGoesOn) {
    const struct {
        const char* site;
        const char* picture;  // the offer's name for it, removed after each run
        std::function<void(gameAPI::StarBase*)> drive;
    } sites[] = {
        {"SpecialOffers.cpp onImageLoaded, the icon downloaded", "OffersButtonF12",
         [this](gameAPI::StarBase* base) {
             // Nothing is downloaded beforehand here, so the call has to wait for the icon to
             // arrive.
             proto::SpectiaOfferFortune m = offer_answers::fortune("F1");
             picture(m.mutable_icon());
             fetch(base, SpecialOffers::SOT_WHELL_OF_FORTUNE, m);
         }},
        {"SpecialOffersSetup.cpp setupOfferDiscount, the background on the device", "OffersBackgroundD10",
         [this](gameAPI::StarBase* base) {
             // With the picture loaded first, the offer's set-up finds it there and has no
             // download to wait for.
             downloaded(SpecialOffers::SOT_CRYSTALS_DISCOUNT, "OffersBackgroundD10");
             proto::SpecialOfferDiscount m;
             offer_answers::common(m, "D1", SpecialOffers::SOT_CRYSTALS_DISCOUNT);
             m.add_purchase_product_keys("crys500");
             background(m);
             fetch(base, SpecialOffers::SOT_CRYSTALS_DISCOUNT, m);
         }},
        {"SpecialOffersSetup.cpp setupOfferBuildingFinishNow, the background on the device", "OffersBackgroundB14",
         [this](gameAPI::StarBase* base) {
             downloaded(SpecialOffers::SOT_BUILDINGS, "OffersBackgroundB14");
             // The offer is about the sibling, the very building that the first target ends during
             // the call.
             proto::SpecialOfferBuildings m = offer_answers::finishing("B1", record_calls_test::kSiblingUID, 1, 40);
             background(m);
             fetch(base, SpecialOffers::SOT_BUILDINGS, m);
         }},
    };
    const std::string sibling = std::to_string(record_calls_test::kSiblingUID);
    for (const auto& site : sites) {
        // Three endings for each of three sites make nine runs: the sibling building alone, the
        // base released, and the base replaced.
        for (const std::string& target : Strings{sibling, "release", "replace"}) {
            SCOPED_TRACE(std::string(site.site) + ", ending " + target);
            // Only "replace" needs a kept base standing behind the current one.
            gameAPI::StarBase* base = enter(record_calls_test::RecordRow{"", "", nullptr}, target == "replace");
            ASSERT_NE(base, nullptr);
            settle();
            // Entering the base already produces calls and perhaps failed checks; they are dropped
            // so that the counts below cover the driven offer alone.
            ending_script::heard();
            heardLines.clear();
            asserts.take();
            ending_script::plan("onSpecialOfferUpdate", target);
            site.drive(base);
            // These frames run without the graveyard's sweep, so a base ended at the call can
            // still be read through the pointer below.
            EXPECT_TRUE(support::pumpUntil([&] {
                hear();
                return ending_script::count(heardLines, "onSpecialOfferUpdate") > 0;
            }));
            EXPECT_TRUE(ending_script::planDone());
            // Checked for "release" only: after the other two endings a base still stands and may
            // go on calling the scripts.
            if (target == "release") EXPECT_EQ(ending_script::after(heardLines, "onSpecialOfferUpdate"), Strings{});
            if (target != sibling)
                EXPECT_TRUE(base->hasEnded());
            else
                EXPECT_EQ(base->getBuildingByUID(record_calls_test::kSiblingUID), nullptr);
            // From here base is no longer used, because settling lets the sweep free an ended one;
            // buried() at 0 confirms that nothing is left waiting.
            heardLines.clear();
            settle();
            hear();
            if (target == "release") EXPECT_EQ(heardLines, Strings{}) << "heard after the base ended";
            EXPECT_EQ(graveyard::buried(), 0u);
            EXPECT_EQ(asserts.take(), Texts{});
            leave();
            // The loader keeps pictures by name across bases. Left in place, the icon would
            // already be loaded in the next run and its download route would go untested.
            image_loader::removeImage(site.picture);
        }
    }
}

}  // namespace

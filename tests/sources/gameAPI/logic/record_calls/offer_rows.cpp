// The offer and purchase records' calls: the special offers' set-up, purchase roads and answers, the rewards of an
// apply answer, and the store's purchase results.

#include <string>

#include "ZEVEngine/native/common/purchase.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "sources/gameAPI/logic/purchases/item_purchases.h"
#include "sources/gameAPI/purchases/purchase_items.h"
#include "tests/sources/gameAPI/logic/SpecialOffers/offer_answers.h"
#include "tests/sources/gameAPI/logic/record_calls/record_calls_rig.h"

namespace record_calls_test {

namespace {

namespace proto = game_logic::special_offers;
using gameAPI::SpecialOffers;
using Drive = std::function<void(RecordCallsTest& rig, StarBase* base)>;
using Shape = std::function<void(builder::ProfileData& answer)>;

// Differs from the towers' UIDs 60 and 61, so a BUILD_ADD action brings a building the entered
// base does not hold yet.
constexpr uint32_t kNewUID = 70;

// Dereferences the record without a check, so the base must hold an offers object of that kind.
SpecialOffers& offersOf(StarBase* base, int32_t kind) { return *base->getSpecialOffers(kind); }

// A template because each kind of offer has its own message type. The message is copied into the
// closure: the table calls a shape once for each target, long after offerRows() has returned.
template <class Message>
Shape offering(Message message) {
    return [message](builder::ProfileData& answer) { offer_answers::place(answer, message); };
}

// The store stand-in reports a finished purchase.
void storeReports(int32_t result, const char* item) {
    // The event carries a pointer to this local, so a listener may read it only until storeReports
    // returns and must copy what it wants to keep.
    purchase::PurchaseFinished finished{result, item, "T-1"};
    event::fire(EVENT_PURCHASE_FINISHED, &finished);
}

// The held wheel of fortune is bought; the apply answer holds the actions.
Drive buyFortune(const std::string& actions) {
    // The serialized actions are captured by value because the same drive runs again for every
    // target the table tries.
    return [actions](RecordCallsTest& rig, StarBase* base) {
        // The answer is in place before the purchase starts, so the apply_offer request finds it
        // whenever the request goes out.
        offer_answers::answer(rig.server, SpecialOffers::SOT_WHELL_OF_FORTUNE, "apply_offer", actions);
        offersOf(base, SpecialOffers::SOT_WHELL_OF_FORTUNE).startPurchase(nullptr, false);
    };
}

// The kind's object asks for the current offer; the server has a new one.
template <class Message>
Drive fetchNew(int32_t kind, Message message) {
    // The base enters with the offer of the row's shape and the server answers with this other
    // one. In the monetizer rows M1 is held when M2 arrives, which is what takes set-up down its
    // path for an offer already in place.
    return [kind, message](RecordCallsTest& rig, StarBase* base) {
        offer_answers::answer(rig.server, kind, "get_current", message.SerializeAsString());
        offersOf(base, kind).onNewSpecialOffer(nullptr);
    };
}

// A row whose drive starts the record, then runs frames until the call is heard. The frames leave out the sweep:
// the table looks at the base ended at the call after the drive.
RecordRow row(const char* site, const char* call, Drive start, Shape shape, bool aboutObject = false) {
    // The closure owns its copy of the call's name, since it runs after this function has
    // returned.
    const std::string name = call;
    Drive drive = [start, name](RecordCallsTest& rig, StarBase* base) {
        start(rig, base);
        // The result is dropped on purpose of the table's own check: if the wait ends without the
        // call, the count of heard lines stays 0 and the test's expectation that the call was made
        // fails.
        support::pumpUntil([&] {
            // Lines are moved into the rig's heardLines and pile up there, so a call made at once
            // inside the start counts as well, and the table can still look at what followed it.
            rig.hear();
            return ending_script::count(rig.heardLines, name) > 0;
        });
    };
    // toldAfterEnd keeps its empty default, so in the release run the scripts must hear nothing at
    // all after the row's call.
    return {site, call, drive, shape, aboutObject};
}

}  // namespace

// The table runs each row for three targets, the sibling, release and replace, and first for "own"
// when aboutObject is set. It plans the ending by the call's name alone, so a row's shape and
// drive must lead to the site it names.
std::vector<RecordRow> offerRows() {
    using offer_answers::action;
    using offer_answers::actions;
    using offer_answers::building;
    // Being constexpr, it can be passed by value inside the captureless lambdas below.
    constexpr int32_t kFortune = SpecialOffers::SOT_WHELL_OF_FORTUNE;
    const Shape fortune = offering(offer_answers::fortune("F1"));
    const Shape monetizer = offering(offer_answers::monetizer("M1"));
    const Shape onCrystals = offering(offer_answers::constructor("C1", proto::ON_CRYSTALS, 5));
    // The sibling's upgrade is under way; the offer finishes it at a discount.
    const Shape finishingSibling = [](builder::ProfileData& answer) {
        // The sibling can be found here because enter() builds the own answer, with both towers,
        // before it applies the shape. In the run that ends UID 61, the script ends the very
        // building the offer is finishing.
        builder::addUpgrade(builder::findBuild(answer, kSiblingUID), 0, 3600, 0);
        offer_answers::place(answer, offer_answers::finishing("B1", kSiblingUID, 1, 40));
    };
    // The apply answer is empty and so holds no reward actions. The resource call these rows wait
    // for therefore comes from paying for the offer, not from a reward.
    const Drive buyOnCrystals = [](RecordCallsTest& rig, StarBase* base) {
        offer_answers::answer(rig.server, SpecialOffers::SOT_CONSTRUCTOR, "apply_offer", "");
        offersOf(base, SpecialOffers::SOT_CONSTRUCTOR).startPurchase(nullptr, true);
    };
    // One drive serves three rows, which end the target at the payment, at the finished upgrade
    // and at the start of the apply. Each row enters a fresh base, so the upgrade is under way
    // again every time.
    const Drive finishNow = [](RecordCallsTest& rig, StarBase* base) {
        offer_answers::answer(rig.server, SpecialOffers::SOT_BUILDINGS, "apply_offer", "");
        offersOf(base, SpecialOffers::SOT_BUILDINGS).startPurchase(nullptr, false);
    };
    // A reward the scripts hear of, then a building: what follows a call at which the base ended reaches nobody.
    const std::string crystalsThenBuilding =
        actions({action(proto::CRYSTALS_ADD, 25), building(proto::BUILD_ADD, kNewUID, 1)});
    // The reverse order of the actions above: the building comes first, and crystals follow. If a
    // base ended at the building's call went on applying, the crystals would be heard and the
    // release run would fail.
    const std::string added = actions({building(proto::BUILD_ADD, kNewUID, 1), action(proto::CRYSTALS_ADD, 5)});
    return {
        row("SpecialOffersSetup.cpp setupCommon, an offer in place", "onCloseOfferPopup",
            fetchNew(SpecialOffers::SOT_MONETIZER, offer_answers::monetizer("M2")), monetizer),
        row("SpecialOffersSetup.cpp setupCommon, an offer in place", "onChangeOffer",
            fetchNew(SpecialOffers::SOT_MONETIZER, offer_answers::monetizer("M2")), monetizer),
        row("SpecialOffers.cpp payThenApply, from startPurchase on crystals", "onChangeResourcesCount", buyOnCrystals,
            onCrystals),
        row("SpecialOffers.cpp applyPurchase, from startPurchase on crystals", "onSpecialOfferStartApply",
            buyOnCrystals, onCrystals),
        row("SpecialOffers.cpp payThenApply, from finishNow", "onChangeResourcesCount", finishNow, finishingSibling),
        row("SpecialOffers.cpp finishNow, the finish", "onUpgradeComplete", finishNow, finishingSibling),
        row("SpecialOffers.cpp applyPurchase, from finishNow", "onSpecialOfferStartApply", finishNow, finishingSibling),
        row("SpecialOffers.cpp applyPurchase", "onSpecialOfferStartApply", buyFortune(""), fortune),
        row("SpecialOffers.cpp cancelOffer", "onSpecialOfferUpdate",
            [](RecordCallsTest& rig, StarBase* base) {
                // Both answers are set before cancelOffer, the cancel's own and a current offer F2
                // that differs from the held F1, so no request of this drive depends on a later
                // step.
                offer_answers::answer(rig.server, kFortune, "cancel_offer", "");
                offer_answers::answer(rig.server, kFortune, "get_current",
                                      offer_answers::fortune("F2").SerializeAsString());
                offersOf(base, kFortune).cancelOffer();
            },
            fortune),
        row("SpecialOffers.cpp onEvent, video pack dropped", "onSpecialOfferUpdate",
            [](RecordCallsTest&, StarBase*) { event::fire(EVENT_VIDEO_PACK_DROPPED, nullptr); }, monetizer),
        row("SpecialOffers.cpp onRequestFinished, apply answer", "onSpecialOfferUpdate",
            buyFortune(crystalsThenBuilding), fortune),
        row("SpecialOffers.cpp onRequestFinished, apply answer", "onCloseOfferPopup",
            buyFortune(crystalsThenBuilding), fortune),
        row("SpecialOffers.cpp onRequestFinished, cancel-buy answer", "onSpecialOfferPurchaseFailed",
            [](RecordCallsTest& rig, StarBase* base) {
                // The record's method and the script call share a name, but the row is about the
                // call made when this answer arrives, so the drive needs the frames that row()
                // runs after it.
                offer_answers::answer(rig.server, SpecialOffers::SOT_CONSTRUCTOR, "cancel_buy_offer", "");
                offersOf(base, SpecialOffers::SOT_CONSTRUCTOR).onSpecialOfferPurchaseFailed();
            },
            onCrystals),
        row("SpecialOffers.cpp onRequestFinished, crystals-price answer", "onOffersCrystalPriceLoaded",
            [](RecordCallsTest& rig, StarBase* base) {
                // The table checks only that the call is made and what follows it; the price 7
                // itself is not compared.
                offer_answers::answerPrice(rig.server, 7);
                offersOf(base, kFortune).requestCrystalsPrice();
            },
            fortune),
        row("SpecialOffersRewards.cpp hasResourcesForBuilding, a building added", "hasResourcesForBuilding",
            buyFortune(added), fortune),
        row("SpecialOffersRewards.cpp applyActions, a building added", "onBuildingCreated", buyFortune(added),
            fortune, true),
        // The sibling is the upgraded building, ended at the check when the sibling is the target.
        row("SpecialOffersRewards.cpp hasResourcesForBuilding, a building upgraded", "hasResourcesForBuilding",
            buyFortune(actions({building(proto::BUILD_UPGRADE, kSiblingUID, 2), action(proto::CRYSTALS_ADD, 5)})),
            fortune),
        row("SpecialOffersRewards.cpp applyActions, a building upgraded", "onBuildingApiUpdatedFromOffer",
            buyFortune(actions({building(proto::BUILD_UPGRADE, kTowerUID, 2), action(proto::CRYSTALS_ADD, 5)})),
            fortune, true),
        row("SpecialOffersRewards.cpp applyActions, crystals added", "onChangeResourcesCount",
            buyFortune(crystalsThenBuilding), fortune),
        row("SpecialOffersRewards.cpp applyActions, resources set", "onChangeResourcesCount",
            buyFortune(actions({offer_answers::titan(500), building(proto::BUILD_ADD, kNewUID, 1)})), fortune),
        row("SpecialOffersRewards.cpp applyActions, an action applied", "onOfferRewardAction",
            buyFortune(crystalsThenBuilding), fortune),
        row("SpecialOffersRewards.cpp applyActions, none applied", "onOfferRewardAction",
            buyFortune(actions({action(proto::SYNC_ERROR, 0)})), fortune),
        row("item_purchases.cpp startPurchase", "onPurchaseStart",
            [](RecordCallsTest&, StarBase*) { gameAPI::purchases::startPurchase(gameAPI::profile::piCrystal500); },
            nullptr),
        row("item_purchases.cpp onItemPurchased, failed", "onPurchaseFailed",
            [](RecordCallsTest&, StarBase*) { storeReports(purchase::prFailed, "crys500"); }, nullptr),
        row("item_purchases.cpp reportNotGranted", "onPurchaseFailed",
            [](RecordCallsTest&, StarBase*) { storeReports(purchase::prPurchased, "no_such_product"); }, nullptr),
        row("item_purchases.cpp onItemPurchased, granted", "onPurchaseSuccess",
            [](RecordCallsTest&, StarBase*) { storeReports(purchase::prPurchased, "crys500"); }, nullptr),
    };
}

}  // namespace record_calls_test

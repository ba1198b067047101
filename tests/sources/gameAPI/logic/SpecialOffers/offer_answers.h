#pragma once

// The game server's special offers and apply answers as tests build them: the offer of each kind (with its
// required fields, no pictures), placed in the own base's answer or answered to the kind's requests, and the
// reward actions of an apply answer.

#include <initializer_list>
#include <string>

#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace offer_answers {

namespace proto = game_logic::special_offers;
using gameAPI::SpecialOffers;

// The kind's request path for the action ("apply_offer", "get_current", ...).
inline std::string path(int32_t kind, const char* action) {
    return SpecialOffers::makeRequestPath((std::string("proto_gs_api/special_offer/") + action).c_str(), kind);
}
inline constexpr const char* kPricePath = "proto_gs_api/special_offer/get_crystals_price";

template <class M>
void common(M& m, const std::string& key, int32_t kind) {
    m.set_offer_key(key);
    m.set_offer_type(static_cast<proto::Type>(kind + 1));
    m.set_expire_timestamp(0);
    m.set_player_see(false);
    m.set_duration(600);
}

inline proto::SpecialOfferMonetizer monetizer(const std::string& key) {
    proto::SpecialOfferMonetizer m;
    common(m, key, SpecialOffers::SOT_MONETIZER);
    m.set_name(key);
    m.set_url("https://monetizer.example/offer");
    return m;
}
inline proto::SpectiaOfferFortune fortune(const std::string& key) {
    proto::SpectiaOfferFortune m;
    common(m, key, SpecialOffers::SOT_WHELL_OF_FORTUNE);
    m.set_apply_type(proto::WITH_FORCE_VIDEO);
    return m;
}
inline proto::SpecialOffer constructor(const std::string& key, proto::PurchaseType purchase, uint32_t crystals) {
    proto::SpecialOffer m;
    common(m, key, SpecialOffers::SOT_CONSTRUCTOR);
    m.set_purchase_type(purchase);
    m.set_crystals_count_for_buy(crystals);
    m.set_purchase_product_key("special_offer_1");
    return m;
}
// The finish of the building's upgrade at its level, at the discount.
inline proto::SpecialOfferBuildings finishing(const std::string& key, uint32_t uid, uint32_t level, uint32_t percent) {
    proto::SpecialOfferBuildings m;
    common(m, key, SpecialOffers::SOT_BUILDINGS);
    m.set_building_uid(uid);
    m.set_building_level(level);
    m.set_discount_percent(percent);
    return m;
}

// The own base's answer holds the offer as its kind's current one.
inline void place(support::profile_builder::ProfileData& answer, const proto::SpecialOfferMonetizer& m) {
    *answer.mutable_special_offer_monetizer() = m;
}
inline void place(support::profile_builder::ProfileData& answer, const proto::SpectiaOfferFortune& m) {
    *answer.mutable_special_offer_fortune() = m;
}
inline void place(support::profile_builder::ProfileData& answer, const proto::SpecialOffer& m) {
    *answer.mutable_special_offer() = m;
}
inline void place(support::profile_builder::ProfileData& answer, const proto::SpecialOfferBuildings& m) {
    *answer.mutable_special_offer_buildings() = m;
}

// The server answers the kind's action with the bytes.
inline void answer(support::GameServer& server, int32_t kind, const char* action, const std::string& bytes) {
    server.setAnswer(path(kind, action), support::GameServer::success(bytes));
}
// The server answers the price request with the crystals.
inline void answerPrice(support::GameServer& server, int32_t crystals) {
    const std::string plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>crystals_price</key><integer>" +
                              std::to_string(crystals) + "</integer></dict></plist>";
    server.setAnswer(kPricePath, support::GameServer::success(plist));
}

inline proto::SyncAction action(proto::SyncActionType type, uint32_t count) {
    proto::SyncAction a;
    a.set_action_type(type);
    a.set_count(count);
    return a;
}
// A gattling tower of the UID at the level, added or upgraded; an added one stands on free ground.
inline proto::SyncAction building(proto::SyncActionType type, uint32_t uid, uint32_t level) {
    support::profile_builder::ProfileData holder;
    proto::SyncAction a;
    a.set_action_type(type);
    *a.mutable_build() = *support::profile_builder::addBuild(holder, gameAPI::Building::btGattlingTower, uid, level, 68, 30);
    return a;
}
// The titan count set to the amount.
inline proto::SyncAction titan(uint32_t amount) {
    proto::SyncAction a;
    a.set_action_type(proto::SET_RESOURCES_COUNT);
    a.mutable_resource()->set_type(game_logic::resources::TITAN);
    a.mutable_resource()->set_count(amount);
    return a;
}
inline std::string actions(std::initializer_list<proto::SyncAction> list) {
    proto::SyncActions all;
    for (const proto::SyncAction& a : list) *all.add_actions() = a;
    return all.SerializeAsString();
}

}  // namespace offer_answers

// Random bytes as the game server's answer to one of the game's requests: the first byte picks the request, the
// second whether the bytes are the whole HTTP body (the envelope) or the data of a successful envelope. The answer
// goes through the request layer to the request's own handler: star-base answers through the answer's check and
// the building of the base, the online features' answers through their records of the own base, and the answers
// of the ratings, recruiting, news, module inventory, coupons, configurations and account migration, the content
// update check's answer through the content module's reader of the archives and patches it names, and the answers
// of the missions and daily-rewards updates, the corporation war, the duel search, the tournament's countdown skip
// and the special offers (a request that needs an offer, or a countdown, gets it from a made answer first), the
// chat's credentials (over a transport that opens no connection) and the check of a store purchase's receipt.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "fuzz/support/offline_chat.h"
#include "fuzz/support/played_answers.h"
#include "fuzz/support/store_purchase.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/logic/CorporateWars/CorporateWars.h"
#include "sources/gameAPI/logic/DailyRewards/DailyRewards.h"
#include "sources/gameAPI/logic/Duel/DuelInfo.h"
#include "sources/gameAPI/logic/MatchLogs/MatchLogList.h"
#include "sources/gameAPI/logic/Missions/Missions.h"
#include "sources/gameAPI/logic/PlayerRewards/PlayerRewards.h"
#include "sources/gameAPI/logic/Ratings/Ratings.h"
#include "sources/gameAPI/logic/Recruiting/Recruiting.h"
#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/WarGames/WarGames.h"
#include "sources/gameAPI/logic/module_inventory/Inventory.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/news/news.h"
#include "sources/gameAPI/protocol/proto/daily_rewards.pb.h"
#include "sources/gameAPI/protocol/proto/missions.pb.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/proto/pvp_duel_tournament.pb.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"
#include "sources/gameAPI/services/account_migration.h"
#include "sources/gameAPI/services/coupons.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

using gameAPI::StarBase;
namespace profile = gameAPI::profile;

using gameAPI::SpecialOffers;
namespace offers_proto = game_logic::special_offers;

// Plays the answer to the one request the send makes: the state a row's own request needs.
void answerFirst(const google::protobuf::MessageLite& answer, const std::function<void()>& send) {
    const std::vector<GSRequest*> before = fuzz_support::pendingRequests();
    send();
    for (GSRequest* request : fuzz_support::pendingRequests()) {
        if (std::find(before.begin(), before.end(), request) != before.end()) continue;
        const std::string data = answer.SerializeAsString();
        const std::string body = fuzz_support::successEnvelope(data.data(), data.size());
        fuzz_support::playAnswer(request, body.data(), body.size());
        return;
    }
}

// The kind's offer as the server's current offer; the offer's requests need one.
SpecialOffers* withOffer(StarBase* base, SpecialOffers::OfferType kind) {
    SpecialOffers* offers = base->getSpecialOffers(kind);
    if (!offers) return nullptr;
    const auto type = static_cast<offers_proto::Type>(kind + 1);
    if (kind == SpecialOffers::SOT_WHELL_OF_FORTUNE) {
        offers_proto::SpectiaOfferFortune offer;
        offer.set_offer_type(type);
        offer.set_offer_key("fuzz_fortune");
        offer.set_expire_timestamp(0);
        offer.set_player_see(false);
        answerFirst(offer, [offers] { offers->onNewSpecialOffer("fuzz_fortune"); });
    } else {
        offers_proto::SpecialOffer offer;
        offer.set_offer_key("fuzz_offer");
        offer.set_expire_timestamp(0);
        offer.set_player_see(false);
        offer.set_offer_type(type);
        offer.set_purchase_type(offers_proto::ON_CRYSTALS);
        answerFirst(offer, [offers] { offers->onNewSpecialOffer("fuzz_offer"); });
    }
    return offers;
}

template <SpecialOffers::OfferType kind>
void askCurrentOffer(StarBase* base) {
    if (SpecialOffers* offers = base->getSpecialOffers(kind)) offers->onNewSpecialOffer(nullptr);
}

// A tournament counting down to its start, whose skip costs one crystal.
void skipCountdown(StarBase* base) {
    game_logic::pvp_duel_tournament::TournamentPlayerStateInfo state;
    state.set_status(game_logic::pvp_duel_tournament::TOURNAMENT_COUNTDOWN);
    state.set_is_event(true);
    state.set_crystals_reward(1);
    state.set_event_skip_price(1);
    answerFirst(state, [base] { base->getWarGames().requestCurrentState(); });
    if (base->getCrystals() < 1) base->addCrystals(1, "fuzz");
    base->getWarGames().requestSkipCountdown();
}

// A mission slot whose wait is over: the next step of the base asks for new missions.
void askMissions(StarBase* base) {
    game_logic::profile_data::ProfileData profile;
    auto* entry = profile.add_missions();
    entry->set_level(game_logic::missions::mlSimple);
    entry->set_next_mission_time(1);
    if (base->getMissions().loadFromProfile(profile)) base->getMissions().update(1.0f);
}

// The cycle's last day taken, one second before the cycle ends: the next step asks for a new cycle.
void askDailyRewards(StarBase* base) {
    game_logic::daily_rewards::DailyRewards cycle;
    cycle.set_reset_rewards_time(static_cast<uint32_t>(game_tools::getServerTime() + 1));
    cycle.set_current_day(0);
    cycle.add_days()->set_taken(true);
    if (base->getDailyRewards().loadFromAnswer(cycle)) base->getDailyRewards().update(1.0f);
}

// The start request from no account id. The account module starts once, on the game's queue (the session ends
// it); its start-up sends the first request itself.
void askStart(StarBase*) {
    static const bool started = [] {
        account_new::setRequestQueue(profile::getGameAPIQueue());
        account_new::init();
        return true;
    }();
    if (!started) return;
    account_new::testing::clearId();
    account_new::authenticate();
}

struct Row {
    const char* name;
    bool needsOwnBase;
    void (*send)(StarBase* base);
    // Stops what the send started beyond the session; may be null.
    void (*end)() = nullptr;
};

const Row kRows[] = {
    {"star_base/owner/enter", false, [](StarBase*) { profile::requestOwnStarBase(false); }},
    {"star_base/guest/enter", false, [](StarBase*) { profile::requestGuestStarBase("guest"); }},
    {"star_base/attack/search", false, [](StarBase*) { profile::requestStarBaseForAttack("", false, false); }},
    {"star_base/attack/replay", false, [](StarBase*) { profile::requestStarBaseForReplay("match"); }},
    {"player_rewards/list", true, [](StarBase* base) { base->getPlayerRewards().loadEventsRewardsList(1); }},
    {"match_logs", true, [](StarBase* base) { base->getMatchLogList().makeMatchLogsRequest("defence", "", ""); }},
    {"pvp_duel/state", true, [](StarBase* base) { base->getCurrentDuelInfo().requestCurrentDuelState(); }},
    {"pvp_duel/history", true, [](StarBase* base) { base->getCurrentDuelInfo().requestDuelHistory(); }},
    {"pvp_duel_tournament/state", true, [](StarBase* base) { base->getWarGames().requestCurrentState(); }},
    {"corporation_war_v2/war_state", true, [](StarBase* base) { base->getCorporateWars().requestWarStatus(); }},
    {"ratings_v2/player_profile", true, [](StarBase*) { ratings::getPlayerProfile(""); }},
    {"ratings_v2/global_ratings", true,
     [](StarBase*) {
         ratings::clear();
         ratings::getGlobalRating();
     }},
    {"ratings_v2/corporation_ratings", true,
     [](StarBase*) {
         ratings::clear();
         ratings::getCorporationsRating();
     }},
    {"ratings_v2/country_ratings", true,
     [](StarBase*) {
         ratings::clear();
         ratings::getCountryRating("player");
     }},
    {"recruiting/player_request", true, [](StarBase*) { recruiting::getPlayerRecruitingRequest(); }},
    {"recruiting/board_state", true,
     [](StarBase*) { recruiting::getRecruitingBoardState("", 20, 0, 0, "en", 100); }},
    {"recruiting/buy_request", true, [](StarBase*) { recruiting::buyRequest("player"); }},
    {"news/state", false,
     [](StarBase*) {
         news::init();
         news::requestState(true);
     },
     news::shutdown},
    {"module_inventory/player_modules", true, [](StarBase* base) { base->getInventory().requestCurrentModules(); }},
    {"star_base/owner/apply_coupon", true, [](StarBase*) { coupons::useKey("COUPON-1"); }},
    {"configs/check_updates", false, [](StarBase*) { config::checkForUpdates(config::kAllConfigs, nullptr); }},
    {"credentials/init/generate_account_token", true, [](StarBase*) { gameAPI::accMigration::obtainKey(); }},
    {"credentials/init/find_account_by_token", true,
     [](StarBase*) { gameAPI::accMigration::checkKeyOnServer("123456"); }},
    // The content module runs for the one answer, from an empty registry. The downloads the answer queues are
    // never started, and the session runs no stream transfers, so none leaves the process.
    {"static_content/check_updates", false,
     [](StarBase*) {
         content::init();
         content::requestContentInfo("fuzz_pack");
     },
     [] {
         content::cancelDownloads();
         content::shutdown();
     }},
    {"star_base/owner/update_missions", true, askMissions},
    {"star_base/owner/update_daily_rewards", true, askDailyRewards},
    {"corporation_war_v2/war_rating", true,
     [](StarBase* base) { base->getCorporateWars().requestWarRating("corporation"); }},
    {"corporation_war_v2/start_war", true, [](StarBase* base) { base->getCorporateWars().requestStartWar(); }},
    {"pvp_duel/search", true, [](StarBase* base) { base->getCurrentDuelInfo().requestSearch(); }},
    {"pvp_duel_tournament/skip_countdown", true, skipCountdown},
    {"special_offer_discount/get_current", true, askCurrentOffer<SpecialOffers::SOT_CRYSTALS_DISCOUNT>},
    {"special_offer/get_current", true, askCurrentOffer<SpecialOffers::SOT_CONSTRUCTOR>},
    {"special_offer_fortune/get_current", true, askCurrentOffer<SpecialOffers::SOT_WHELL_OF_FORTUNE>},
    {"special_offer_monetizer/get_current", true, askCurrentOffer<SpecialOffers::SOT_MONETIZER>},
    {"special_offer_buildings/get_current", true, askCurrentOffer<SpecialOffers::SOT_BUILDINGS>},
    {"special_offer/get_crystals_price", true,
     [](StarBase* base) { base->getSpecialOffers(SpecialOffers::SOT_CONSTRUCTOR)->requestCrystalsPrice(); }},
    {"special_offer/set_current_player_see", true,
     [](StarBase* base) {
         if (SpecialOffers* offers = withOffer(base, SpecialOffers::SOT_CONSTRUCTOR)) offers->setPlayerSee();
     }},
    {"special_offer/apply_offer", true,
     [](StarBase* base) {
         if (SpecialOffers* offers = withOffer(base, SpecialOffers::SOT_CONSTRUCTOR)) offers->onSpecialOfferPurchased();
     }},
    {"special_offer/cancel_buy_offer", true,
     [](StarBase* base) {
         if (SpecialOffers* offers = withOffer(base, SpecialOffers::SOT_CONSTRUCTOR))
             offers->onSpecialOfferPurchaseFailed();
     }},
    {"special_offer_fortune/cancel_offer", true,
     [](StarBase* base) {
         if (SpecialOffers* offers = withOffer(base, SpecialOffers::SOT_WHELL_OF_FORTUNE)) offers->cancelOffer();
     }},
    {"application/start", false, askStart, [] { account_new::_setAuthenticatedID("fuzz-account"); }},
    {"chat/get_credentials", true, [](StarBase* base) { fuzz_support::startOfflineChat(*base); },
     fuzz_support::stopOfflineChat},
    {"inapppurchases/check_receipt_apple", true, [](StarBase*) { fuzz_support::startStorePurchase("crys500"); },
     fuzz_support::stopStorePurchase},
};

// Sends and answers one request; the answer's handler runs within.
void answer(const Row& row, StarBase* base, const std::string& body) {
    fuzz_support::cancelPendingRequests();
    const std::vector<GSRequest*> before = fuzz_support::pendingRequests();
    row.send(base);
    if (GSRequest* request = fuzz_support::newRequest(before)) fuzz_support::playAnswer(request, body.data(), body.size());
    fuzz_support::cancelPendingRequests();
    if (row.end) row.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz_support::startGameSession() || size < 2 || size > (1u << 20)) return 0;
    const Row& row = kRows[data[0] % (sizeof(kRows) / sizeof(kRows[0]))];
    StarBase* base = nullptr;
    if (row.needsOwnBase && !(base = fuzz_support::ownBase())) return 0;
    const bool wholeBody = data[1] & 1;
    const std::string body = wholeBody ? std::string(reinterpret_cast<const char*>(data + 2), size - 2)
                                       : fuzz_support::successEnvelope(data + 2, size - 2);
    answer(row, base, body);
    // Between inputs no frame holds what the answer ended, as after a frame's update.
    graveyard::sweep();
    return 0;
}

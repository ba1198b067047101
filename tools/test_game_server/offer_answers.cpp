/*
 * Answers the news and special offer requests. Answers that depend on the clock are built per
 * request through setAnswerer; the rest are fixed at registration through setAnswer. No handler
 * records what the player did, so the same request gets the same content again, apart from its
 * times.
 */
#include "tools/test_game_server/offer_answers.h"

#include <ctime>
#include <string>

#include "sources/gameAPI/logic/SpecialOffers/SpecialOffers.h"
#include "sources/gameAPI/protocol/proto/news.pb.h"
#include "sources/gameAPI/protocol/proto/special_offers.pb.h"

namespace test_game_server {

namespace {

namespace news = game_logic::news;
namespace offers = game_logic::special_offers;
using gameAPI::SpecialOffers;

// Serves as the offer's duration, as the distance to its expiry and as the interval of the message
// of the day.
constexpr uint32_t kOfferSeconds = 3600;

std::string newsState() {
    news::NewsServiceResponse answer;
    news::PrivateMessage* message = answer.add_private_messages();
    message->set_message_id("welcome");
    message->set_number(1);
    message->mutable_title()->set_text("Welcome, commander");
    // The placeholder is sent as written; nothing here fills in the name.
    message->mutable_description()->set_text("Your base awaits, %player_name%.");
    news::MessageOfTheDay* mod = answer.mutable_message_of_the_day();
    mod->set_interval(kOfferSeconds);
    mod->mutable_text()->set_text("The local server is running.");
    return answer.SerializeAsString();
}

offers::SpecialOfferMonetizer monetizerOffer(bool seen) {
    offers::SpecialOfferMonetizer offer;
    offer.set_offer_key("local_monetizer");
    offer.set_offer_type(offers::MONETIZER);
    offer.set_player_see(seen);
    // The expiry starts to run once the offer has been seen: an unseen one carries 0, a seen one
    // the current time plus 3600 seconds. Seen at 1000000, it expires at 1003600.
    offer.set_expire_timestamp(seen ? static_cast<uint32_t>(std::time(nullptr)) + kOfferSeconds : 0);
    offer.set_duration(kOfferSeconds);
    offer.set_provider(offers::REWARDED);
    offer.set_url("https://monetizer.example/local");
    offer.set_name("Partner offer");
    offer.set_description("Complete a partner task for crystals.");
    offer.set_crystals_reward(50);
    return offer;
}

// The offer kind is part of how the path is made, so an action has to be registered for each kind
// in turn.
const char* path(int32_t kind, const char* action) {
    return SpecialOffers::makeRequestPath((std::string("proto_gs_api/special_offer/") + action).c_str(), kind);
}

}  // namespace

void addOfferAnswers(support::GameServer& server) {
    using support::GameServer;
    server.setAnswerer("proto_gs_api/news/state", [](const support::RecordedRequest&) {
        // The server's current time goes along with the news, taken anew for each request.
        return GameServer::success(newsState(), static_cast<int32_t>(std::time(nullptr)));
    });
    for (const char* action : {"news_view", "news_click_forum_thread", "news_vote", "private_message_view",
                               "private_message_click_forum_thread", "private_message_click_support"})
        server.setAnswer(std::string("proto_gs_api/news/") + action, GameServer::success(""));
    for (int32_t kind = 0; kind < SpecialOffers::SOT_END; ++kind) {
        // These four actions are accepted for every kind with an empty success.
        for (const char* action : {"apply_offer", "start_buy_offer", "cancel_buy_offer", "cancel_offer"})
            server.setAnswer(path(kind, action), GameServer::success(""));
        // The other kinds stop here, so this loop gives a current offer to the monetizer alone.
        if (kind != SpecialOffers::SOT_MONETIZER) continue;
        // Can be fixed at registration because the unseen offer holds no clock time. It stays
        // unseen even after set_current_player_see, whose answer alone carries the seen form.
        server.setAnswer(path(kind, "get_current"), GameServer::success(monetizerOffer(false).SerializeAsString()));
        server.setAnswerer(path(kind, "set_current_player_see"), [](const support::RecordedRequest&) {
            return GameServer::success(monetizerOffer(true).SerializeAsString());
        });
    }
    // This answer is a property list, unlike the serialised messages used for the offers and the
    // news.
    server.setAnswer("proto_gs_api/special_offer/get_crystals_price",
                     GameServer::success("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>crystals_price"
                                         "</key><integer>50</integer></dict></plist>"));
    server.setAnswer("proto_gs_api/special_offer_fortune/set_ad_see", GameServer::success(""));
}

}  // namespace test_game_server

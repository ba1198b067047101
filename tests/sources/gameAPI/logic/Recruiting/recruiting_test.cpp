// Recruiting from the scripts: the argument encoding of the four requests, one pending request of each kind,
// the answers loaded into the player's request and the board, and the corporation-screen flags of the own base.

#include <gmock/gmock.h>

#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/Unlocks/Unlocks.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "tests/sources/gameAPI/logic/competition_rig.h"

namespace competition_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// recruiting_addRequestToBoard goes to the accept path, recruiting_getPlayerRecruitingRequest to
// request/state, recruiting_getRecruitingBoardState to board/state and recruiting_buyRequest to
// purchase.
constexpr const char* kAccept = "proto_gs_api/recruiting/request/accept";
constexpr const char* kState = "proto_gs_api/recruiting/request/state";
constexpr const char* kBoard = "proto_gs_api/recruiting/board/state";
constexpr const char* kPurchase = "proto_gs_api/recruiting/board/purchase";

// Number arguments travel as four raw bytes, lowest first: 500 is 0x1f4 and becomes f4 01 00 00,
// and 70000 is 0x11170 and becomes 70 11 01 00. The braces build the string from four single
// characters, so zero bytes are kept; a C string would end at the first one.
std::string bytes(uint32_t value) {
    return std::string{static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff),
                       static_cast<char>((value >> 16) & 0xff), static_cast<char>(value >> 24)};
}

class RecruitingTest : public CompetitionRig {
protected:
    // Discards the script calls made during loading, so the callback lists checked later hold just
    // the answers to the test's own requests.
    StarBase* enterSample() {
        StarBase* base = enter(session_test::builder::sampleOwnBase());
        EXPECT_NE(base, nullptr);
        scripts->take();
        return base;
    }
};

TEST_F(RecruitingTest, LanguagesSplitAtCommas) {
    enterSample();
    // Empty pieces at the start and in the middle are sent as empty languages, but one after a
    // trailing comma is dropped, and an empty text sends no language. In the last case the first
    // two pieces and their commas use 22 of the 31 characters, which leaves 9 for the third.
    const struct {
        const char* text;
        Texts sent;
    } cases[] = {
        {",a,b", {"", "a", "b"}},
        {"a,", {"a"}},
        {"en,de", {"en", "de"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        // Cut to 31 characters: the last piece ends inside "ccccc".
        {"aaaaaaaaaa,bbbbbbbbbb,cccccccccccccccc", {"aaaaaaaaaa", "bbbbbbbbbb", "ccccccccc"}},
    };
    size_t answers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is pasted between single quotes into the script, so a case must not contain one
        // itself.
        EXPECT_EQ(run(std::string("return recruiting_addRequestToBoard('") + c.text + "')"), "true");
        // The wait counts all answers on this path since the test began, so the counter rises by
        // one for each case. The requests are taken each time and therefore number 1.
        ASSERT_TRUE(pumpUntilAnswered(kAccept, ++answers));
        const auto sent = takeRequests(kAccept);
        ASSERT_EQ(sent.size(), 1u);
        // Each language is an argument of its own under the same key "languages", in the order of
        // the text.
        EXPECT_EQ(argsOf(sent[0], "languages"), c.sent);
    }
}

TEST_F(RecruitingTest, BoardStateSendsOnlyTheGivenArgumentsInOrder) {
    enterSample();
    // The script passes cursor, limit, sort, grade, languages and maximum price, but they are sent
    // as sort, languages, max_price, limit, grade, cursor. Empty texts and zero numbers are left
    // out. The grade is sent in each case, even as 0, and -1 goes out as four ff bytes. Sort 0 is
    // average_damage, 1 player_grade and 2 crystals_price; 3 and 4 send no sort.
    const struct {
        const char* call;
        Texts keys;
        Texts values;
    } cases[] = {
        {"'', 0, 4, 7, '', 0", {"grade"}, {bytes(7)}},
        {"'', 0, 3, -1, '', 0", {"grade"}, {bytes(0xffffffffu)}},
        {"'next', 25, 1, 3, 'en,de', 500",
         {"sort", "languages", "max_price", "limit", "grade", "cursor"},
         {"player_grade", "en,de", bytes(500), bytes(25), bytes(3), "next"}},
        {"'', 0, 0, 0, '', 70000", {"sort", "max_price", "grade"}, {"average_damage", bytes(70000), bytes(0)}},
        {"'', 1, 2, 0, '', 0", {"sort", "limit", "grade"}, {"crystals_price", bytes(1), bytes(0)}},
    };
    size_t answers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(run(std::string("return recruiting_getRecruitingBoardState(") + c.call + ")"), "true");
        ASSERT_TRUE(pumpUntilAnswered(kBoard, ++answers));
        const auto sent = takeRequests(kBoard);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(keysOf(sent[0]), c.keys);
        // The values are read raw from the envelope in sending order. The languages stay one text
        // here, "en,de", unlike in the request to the board, where they are split.
        Texts values;
        for (const gs_protocol::KeyValue& item : sent[0].envelope.args()) values.push_back(item.value());
        EXPECT_EQ(values, c.values);
    }
}

TEST_F(RecruitingTest, OneRequestOfEachKindAtATime) {
    enterSample();
    // Both calls run in one script, so no answer can arrive between them and the second is
    // refused.
    EXPECT_EQ(run("return tostring(recruiting_buyRequest('P-9')) .. ' ' .. tostring(recruiting_buyRequest('P-8'))"),
              "true false");
    // The pending purchase doesn't hold up this first call: the limit applies to each kind of
    // request separately.
    EXPECT_EQ(run("return tostring(recruiting_getPlayerRecruitingRequest()) .. ' ' .. "
                  "tostring(recruiting_getPlayerRecruitingRequest())"),
              "true false");
    ASSERT_TRUE(pumpUntilAnswered(kPurchase));
    ASSERT_TRUE(pumpUntilAnswered(kState));
    const auto bought = requestsTo(kPurchase);
    ASSERT_EQ(bought.size(), 1u);
    // P-9 is the id of the accepted call. The refused call for P-8 neither replaced it nor was
    // queued for later, since just one request arrived.
    EXPECT_EQ(bought[0].arg("player_id"), "P-9");
    EXPECT_EQ(requestsTo(kState).size(), 1u);
    // A purchase and a request for the player's own state end in the same script function, so
    // scripts can't tell from its name which of the two was answered.
    EXPECT_THAT(scripts->take(), ElementsAre("onPlayerRequestResponse", "onPlayerRequestResponse"));
    // Answered: the next one goes.
    EXPECT_EQ(run("return recruiting_buyRequest('P-8')"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kPurchase, 2));
}

TEST_F(RecruitingTest, AnswersFillThePlayersRequestAndTheBoard) {
    enterSample();
    // The country list mixes a plain code, an empty one, a short one and one that is too long, to
    // show in the dictionary below what is kept of each.
    auto board = answers::recruitingBoard(250, {"DEU", "", "FR", "USAX"});
    board.mutable_requests(3)->set_player_name(std::string(70, 'n'));
    server.setAnswer(kBoard, GameServer::success(board.SerializeAsString()));
    EXPECT_EQ(run("return recruiting_getRecruitingBoardState('', 0, 4, 0, '', 0)"), "true");
    EXPECT_EQ(run("return recruiting_getPlayerRecruitingRequest()"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kBoard));
    ASSERT_TRUE(pumpUntilAnswered(kState));
    // Two different requests are pending at once and their answers may come in either order, so
    // the order of the callbacks isn't checked.
    EXPECT_THAT(scripts->take(), ::testing::UnorderedElementsAre("onRecruitingBoardStateResponse",
                                                                 "onPlayerRequestResponse"));
    EXPECT_EQ(recruiting::getBoardRequests().size(), 250u);
    // The name of 70 characters is cut to 63, and the row still loads.
    EXPECT_EQ(recruiting::getBoardRequests()[3].playerName.length(), 63u);
    // Of four countries three remain: the empty one is skipped, and "USAX" is cut to "USA" and
    // moves up to index 2. Index 249 is the last of the 250 rows, so the board isn't shortened on
    // its way into the dictionary.
    EXPECT_EQ(run("local b = recruiting_getReqruitingBoardState() "
                  "local c = b:getElem('countries') local r = b:getElem('requests') "
                  "local p = plist_getElemByIndex(r, 249) "
                  "return r:getNumElems() .. ' ' .. c:getNumElems() .. ' ' .. "
                  "plist_getElemByIndex(c, 0):getString('') .. ' ' .. plist_getElemByIndex(c, 2):getString('') .. ' ' .. "
                  "p:getName() .. ' ' .. p:getElem('playerID'):getString('') .. ' ' .. "
                  "p:getElem('rank'):getInt(0) .. ' ' .. p:getElem('warDestr'):getInt(0)"),
              "250 3 DEU USA player P-249 10 1234");
    EXPECT_EQ(run("local r = recruiting_playerRecruitingRequest() "
                  "return r:getElem('status'):getInt(0) .. ' ' .. r:getElem('playerID'):getString('') .. ' ' .. "
                  "r:getElem('playerName'):getString('') .. ' ' .. r:getElem('price'):getInt(0) .. ' ' .. "
                  "r:getElem('assaults'):getInt(0) .. ' ' .. r:getElem('country'):getString('')"),
              "2 P-LOCAL Vega 300 56 DE");
    // A handle kept from before a rebuild answers as invalid.
    EXPECT_EQ(run("local old = recruiting_playerRecruitingRequest() recruiting_playerRecruitingRequest() "
                  "return old:isValid()"),
              "false");
}

TEST_F(RecruitingTest, FailedAndBrokenAnswersKeepTheRecords) {
    enterSample();
    // Loads a good record first; the checks for P-LOCAL and the price 300 rely on it.
    EXPECT_EQ(run("return recruiting_getPlayerRecruitingRequest()"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kState));
    scripts->take();
    logCapture.start();
    server.setAnswer(kState, GameServer::failure(500, "internal", "broken"));
    EXPECT_EQ(run("return recruiting_getPlayerRecruitingRequest()"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kState, 2));
    // The script is called even though the request failed, unlike with the global rating. The
    // record still holds the earlier values then, so the callback doesn't promise new data.
    EXPECT_THAT(scripts->take(), ElementsAre("onPlayerRequestResponse"));
    EXPECT_THAT(logCapture.take(),
                HasSubstr("isn't completed, response is gRecruitingRequestHandle."));
    EXPECT_STREQ(recruiting::getPlayerRequest().playerId.c_str(), "P-LOCAL");

    logCapture.start();
    // A successful response whose payload can't be parsed. It must be given up before anything is
    // written: both the id and the price of the earlier record are checked afterwards.
    server.setAnswer(kState, GameServer::success("\xff\xff\xff"));
    EXPECT_EQ(run("return recruiting_getPlayerRecruitingRequest()"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kState, 3));
    EXPECT_THAT(scripts->take(), ElementsAre("onPlayerRequestResponse"));
    EXPECT_THAT(logCapture.take(), HasSubstr("doesn't parse"));
    EXPECT_STREQ(recruiting::getPlayerRequest().playerId.c_str(), "P-LOCAL");
    EXPECT_EQ(recruiting::getPlayerRequest().price, 300u);

    // A later answer without the optional fields leaves nothing of the earlier one.
    game_logic::recruiting::RecruitingRequest bare;
    bare.set_player_id("P-2");
    server.setAnswer(kState, GameServer::success(bare.SerializeAsString()));
    EXPECT_EQ(run("return recruiting_getPlayerRecruitingRequest()"), "true");
    ASSERT_TRUE(pumpUntilAnswered(kState, 4));
    // The name and price of the earlier answer are gone, so a parsed answer replaces the whole
    // record instead of being merged into it.
    EXPECT_STREQ(recruiting::getPlayerRequest().playerName.c_str(), "");
    EXPECT_EQ(recruiting::getPlayerRequest().price, 0u);
}

TEST_F(RecruitingTest, ARequestThatCannotBeMadeAnswersFalse) {
    enterSample();
    // Takes away the queue that requests are created in, so the purchase gets no handle and must
    // answer false.
    GSProtocol::removeQueue(gameAPI::profile::getGameAPIQueue());
    frame();
    logCapture.start();
    EXPECT_EQ(run("return recruiting_buyRequest('P-1')"), "false");
    // Contains lets other assertions pass as well; it asks just that the one about the handle is
    // among them.
    EXPECT_THAT(asserts.take(), ::testing::Contains("handle != 0"));
    EXPECT_THAT(logCapture.take(), HasSubstr("buy request error"));
}

TEST_F(RecruitingTest, CorporateScreensFollowTheUnlocksAndTheHeadquarters) {
    // CORPORATION (10) and CORPORATION_PART2 (11) states, a corporate headquarters built, and the flags.
    const struct {
        int32_t first;
        int32_t second;
        bool headquarters;
        bool expired;
        bool show;
    } cases[] = {
        {Unlocks::OPENED, Unlocks::LOCKED, false, true, true},
        {Unlocks::TUTORIAL, Unlocks::LOCKED, true, false, true},
        {Unlocks::TUTORIAL, Unlocks::LOCKED, false, false, false},
        {Unlocks::TUTORIAL, Unlocks::TUTORIAL, false, false, true},
        {Unlocks::LOCKED, Unlocks::TUTORIAL, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + " " + std::to_string(c.headquarters));
        // The flags would otherwise carry over from the row before, and a value left by it could
        // pass for the result of this load.
        recruiting::testing::reset();
        auto answer = session_test::builder::sampleOwnBase();
        auto* unlocks = answer.mutable_player_info()->mutable_unlocks();
        // Changes the states of unlocks that the sample answer already contains; it doesn't add
        // any.
        for (auto& unlock : *unlocks) {
            if (unlock.type() == game_logic::unlocks::CORPORATION)
                unlock.set_state(static_cast<game_logic::unlocks::UnlockState>(c.first));
            if (unlock.type() == game_logic::unlocks::CORPORATION_PART2)
                unlock.set_state(static_cast<game_logic::unlocks::UnlockState>(c.second));
        }
        if (c.headquarters)
            session_test::builder::addBuild(answer, gameAPI::Building::btCorporateHQ, 900, 1, 70, 70);
        answer.set_player_request_expired(c.expired);
        // Must start before the base is entered, because the line about the headquarters is logged
        // while the base loads.
        logCapture.start();
        enter(answer);
        const std::string log = logCapture.take();
        EXPECT_EQ(run("return recruiting_isShowCorporateUI()"), c.show ? "true" : "false");
        // While CORPORATION is locked the recruiting data isn't loaded. In the last row the answer
        // says expired, yet the script gets false.
        const bool loaded = c.first != Unlocks::LOCKED;
        EXPECT_EQ(run("return recruiting_isPlayerRequestExpired()"), c.expired && loaded ? "true" : "false");
        // The message must appear exactly when the data is loaded and no headquarters stands: in
        // rows 1, 3 and 4, but not in rows 2 and 5.
        EXPECT_EQ(log.find("'corporate_hq' isn't exist") != std::string::npos, loaded && !c.headquarters);
    }
}

TEST_F(RecruitingTest, TutorialCompletionsOpenTheUnlocks) {
    auto answer = session_test::builder::sampleOwnBase();
    // Only the first unlock is changed; the second keeps the state it has in the sample.
    for (auto& unlock : *answer.mutable_player_info()->mutable_unlocks())
        if (unlock.type() == game_logic::unlocks::CORPORATION) unlock.set_state(game_logic::unlocks::TUTORIAL);
    StarBase* base = enter(answer);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(run("return recruiting_isShowCorporateUI()"), "true");  // the second tutorial is due
    run("recruiting_tutorial1stComplete() recruiting_tutorial2ndComplete()");
    // Both states are read without pumping a frame, so completing a tutorial opens its unlock at
    // once and doesn't wait for the server.
    EXPECT_EQ(base->getPlayerInfo().getUnlocks().getState(Unlocks::CORPORATION), Unlocks::OPENED);
    EXPECT_EQ(base->getPlayerInfo().getUnlocks().getState(Unlocks::CORPORATION_PART2), Unlocks::OPENED);
    EXPECT_EQ(run("return recruiting_isShowCorporateUI()"), "true");
}

TEST_F(RecruitingTest, WithoutAStarBaseEverythingAnswersNeutral) {
    // Completing the tutorial with no base loaded must do nothing and let the script run on to its
    // return.
    EXPECT_EQ(run("recruiting_tutorial1stComplete() return recruiting_isShowCorporateUI()"), "false");
    EXPECT_EQ(run("return recruiting_isPlayerRequestExpired()"), "false");
    // The empty result instead of 'x' shows that the dictionary is built with its entries even
    // when there is no record, so scripts can read it without checking first.
    EXPECT_EQ(run("local r = recruiting_playerRecruitingRequest() return r:getElem('playerID'):getString('x')"), "");
    EXPECT_EQ(run("return recruiting_getReqruitingBoardState():getElem('requests'):getNumElems()"), "0");
}

}  // namespace
}  // namespace competition_test

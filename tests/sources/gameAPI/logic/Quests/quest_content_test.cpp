// A quest's content archive fetched for real: the update check on the test game server, the archive from the
// content server, and the quest opening it when the download completes, unless the download's call ended its base.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/Quests/QuestList.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/session/session.h"
#include "tests/ZEVEngine/native/core/file_fixture.h"
#include "tests/sources/gameAPI/logic/Quests/quest_archive.h"
#include "tests/sources/gameAPI/logic/claim_ending_rig.h"
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"

namespace {

namespace builder = support::profile_builder;
using gameAPI::Quest;
using Strings = std::vector<std::string>;

using quest_archive::kCheckPath;

// One downloadable quest, "film".
constexpr const char* kFilmRules =
    "<key>side</key><array><dict><key>name</key><string>film</string>"
    "<key>action</key><string>client_manual</string><key>amount</key><integer>3</integer>"
    "<key>downloadable</key><true/></dict></array>";

// The profile half of the quest. Name and group have to match kFilmRules, where "film" stands
// under "side", because a profile quest without a configuration entry does not reach the quest
// list.
void addFilm(game_logic::profile_data::ProfileData& answer) {
    auto* quest = answer.add_quests();
    quest->set_name("film");
    quest->set_group("side");
}

// Runs the whole fetch against two local servers. A test enters the base, serves the archive, asks
// the quest for its resources and then pumps until the quest's state changes.
class QuestContentTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        ASSERT_TRUE(contentServer.start());
        star_base_test::setDocument(ctQuests, kFilmRules);
        // The listener is set before a base is entered, so it also records the base's ready event;
        // contentEvents() takes that one out again.
        events.listen({EVENT_STAR_BASE_READY, EVENT_CONTENT_REQUEST_COMPLETE, EVENT_CONTENT_DOWNLOADING_COMPLETE,
                       EVENT_CONTENT_DOWNLOADING_ERROR});
    }
    void TearDown() override {
        // Undoes the set-up in reverse: the script handler goes first, while the session it was
        // made in still stands.
        scripts.reset();
        contentServer.stop();
        SessionRig::TearDown();
    }

    // The own base with the one downloadable quest; its scripts' handler records what it hears.
    Quest& enterWithQuest() {
        // The checks in here are EXPECT ones because the ASSERT macros return without a value and
        // so need a void function.
        game_logic::profile_data::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addAllUnlocks(answer.mutable_player_info());
        addFilm(answer);
        gameAPI::StarBase* base = enterOwnBase(answer);
        EXPECT_NE(base, nullptr);
        // The handler exists only from here on, so it hears nothing of the base's loading.
        scripts.emplace();
        base->setListener(scripts->makeListener());
        Quest* film = base->getQuestList().getQuestByName("film");
        EXPECT_NE(film, nullptr);
        return *film;
    }

    static std::string archiveName() { return quest_archive::nameFor("film"); }

    // Call this before the quest first asks for its resources: that call sends the update check,
    // which needs the answer naming the archive's address and size.
    void serveArchive() {
        quest_archive::serve(contentServer, server, storage->pathOf(file::stLocal, "made.zip"), archiveName());
    }

    // The numbers stay in the order the events came, so a test can compare the complete sequence.
    std::vector<int> contentEvents() const {
        std::vector<int> numbers = events.numbers();
        std::erase(numbers, int(EVENT_STAR_BASE_READY));
        return numbers;
    }

    // Each comparison adds 0 or 1, so only a GET for exactly this archive counts; a request with
    // another method or path adds nothing.
    size_t archiveGets() const {
        size_t count = 0;
        for (const support::ContentRequest& request : contentServer.requests())
            count += request.method == "GET" && request.path == "/packs/" + archiveName() + ".zip";
        return count;
    }

    support::ContentServer contentServer;
    std::optional<star_base_test::ScriptHandler> scripts;
};

TEST_F(QuestContentTest, TheArchiveArrivesThroughTheCheckAndTheDownloadAndIsOpened) {
    Quest& film = enterWithQuest();
    serveArchive();
    // The question itself starts the work: it answers false at once and leaves the quest in
    // csDownloading.
    EXPECT_FALSE(film.isResourcesLoaded()) << "not in the cache yet: the download starts";
    EXPECT_EQ(film.getContentState(), Quest::csDownloading);
    // Waits for the state to leave csDownloading rather than to reach csLoaded, so a failed
    // download ends the wait too and shows up in the next check.
    ASSERT_TRUE(pumpUntil([&] { return film.getContentState() != Quest::csDownloading; }));

    EXPECT_EQ(film.getContentState(), Quest::csLoaded);
    EXPECT_TRUE(content::hasContentFile(archiveName().c_str()));
    EXPECT_TRUE(film.isResourcesLoaded());
    // The update check has to complete before the download can, since its answer supplies the
    // archive's address.
    EXPECT_EQ(contentEvents(), (std::vector<int>{EVENT_CONTENT_REQUEST_COMPLETE, EVENT_CONTENT_DOWNLOADING_COMPLETE}));
    EXPECT_EQ(requestsTo(kCheckPath).size(), 1u);
    EXPECT_EQ(requestsTo(kCheckPath).at(0).arg(archiveName()), "0") << "asked for with no archive at hand";
    EXPECT_EQ(archiveGets(), 1u);
    const Strings heard = scripts->take();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "onQuestContentDownloadingComplete"), heard.end());

    // Opened once: asking again downloads nothing more.
    EXPECT_TRUE(film.isResourcesLoaded());
    EXPECT_EQ(archiveGets(), 1u);
}

TEST_F(QuestContentTest, ADroppedDownloadCanBeAskedForAgain) {
    Quest& film = enterWithQuest();
    serveArchive();
    // The archive is cut off for certain: a zip's first local file header alone takes 30 bytes,
    // more than the ten allowed here.
    contentServer.setDropAfter(size_t{10});
    EXPECT_FALSE(film.isResourcesLoaded());
    ASSERT_TRUE(pumpUntil([&] { return film.getContentState() != Quest::csDownloading; }));
    EXPECT_EQ(film.getContentState(), Quest::csNotLoaded) << "free to ask again";
    EXPECT_FALSE(content::hasContentFile(archiveName().c_str()));

    contentServer.setDropAfter(std::nullopt);
    // The quest can leave csDownloading while the content code is still winding up the failed
    // transfer, so the second try waits for that as well.
    ASSERT_TRUE(pumpUntil([&] { return !content::isDownloading(); }));
    EXPECT_FALSE(film.isResourcesLoaded());
    ASSERT_TRUE(pumpUntil([&] { return film.getContentState() != Quest::csDownloading; }));
    EXPECT_EQ(film.getContentState(), Quest::csLoaded);
    EXPECT_TRUE(film.isResourcesLoaded());
    // Each try makes its own update check, one for the dropped download and one for the complete
    // one, so nothing of the first answer is reused.
    EXPECT_EQ(requestsTo(kCheckPath).size(), 2u);
}

// The film's download completes with the scripts ending, at its call, a sibling building or the quest's base.
class QuestContentEndingTest : public claim_ending_test::ClaimEndingTest {
protected:
    void SetUp() override {
        ClaimEndingTest::SetUp();
        ASSERT_TRUE(contentServer.start());
        star_base_test::setDocument(ctQuests, kFilmRules);
    }
    void TearDown() override {
        contentServer.stop();
        ClaimEndingTest::TearDown();
    }
    support::ContentServer contentServer;
};

// Each target is a pass with a freshly entered base. The script call comes before the quest opens
// its archive, so a base ended in that call must leave the archive downloaded but unopened.
TEST_F(QuestContentEndingTest, AQuestWhoseBaseEndsAtTheDownloadsCallOpensNoArchive) {
    const std::string archive = quest_archive::nameFor("film");
    for (const std::string& target : claim_ending_test::kTargets) {
        SCOPED_TRACE(target);
        gameAPI::StarBase* base = enterEndingAt("onQuestContentDownloadingComplete", target, addFilm);
        ASSERT_NE(base, nullptr);
        // The pass before leaves the archive in the cache. If it stayed there, the quest would
        // find it and start no download, and the awaited call would not come.
        if (content::hasContentFile(archive.c_str())) content::remove(archive.c_str());
        quest_archive::serve(contentServer, server, storage->pathOf(file::stLocal, "made.zip"), archive);
        EXPECT_FALSE(base->getQuestList().getQuestByName("film")->isResourcesLoaded());
        ASSERT_TRUE(pumpUntilHeard("onQuestContentDownloadingComplete"));
        const bool ended = claim_ending_test::endsTheBase(target);
        const content::ContentInfo* info = content::findContent(archive.c_str());
        // The entry has to exist for every target: ending the base stops the opening, not the
        // download that has already finished.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->openCount, ended ? 0 : 1) << "an ended quest opens nothing";
        // Gives back the one opening the surviving quest made, so the next pass removes an archive
        // that is no longer open.
        if (!ended) content::close(archive.c_str());
        leaveBases();
    }
}

}  // namespace

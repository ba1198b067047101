// A quest's content archive fetched for real: the update check on the test game server, the archive from the
// content server, and the quest opening it when the download completes.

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
#include "tests/sources/gameAPI/logic/script_handler.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"
#include "tests/sources/gameAPI/profile/session_rig.h"
#include "tests/support/content_server/content_server.h"

namespace {

namespace builder = support::profile_builder;
using gameAPI::Quest;
using Strings = std::vector<std::string>;

constexpr const char* kCheckPath = "proto_gs_api/static_content/check_updates";

class QuestContentTest : public session_test::SessionRig {
protected:
    void SetUp() override {
        SessionRig::SetUp();
        gameAPI::session::start();
        ASSERT_TRUE(contentServer.start());
        star_base_test::setDocument(ctQuests,
                                    "<key>side</key><array><dict><key>name</key><string>film</string>"
                                    "<key>action</key><string>client_manual</string>"
                                    "<key>amount</key><integer>3</integer>"
                                    "<key>downloadable</key><true/></dict></array>");
        events.listen({EVENT_STAR_BASE_READY, EVENT_CONTENT_REQUEST_COMPLETE, EVENT_CONTENT_DOWNLOADING_COMPLETE,
                       EVENT_CONTENT_DOWNLOADING_ERROR});
    }
    void TearDown() override {
        scripts.reset();
        contentServer.stop();
        SessionRig::TearDown();
    }

    // The own base with the one downloadable quest; its scripts' handler records what it hears.
    Quest& enterWithQuest() {
        game_logic::profile_data::ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
        builder::addAllUnlocks(answer.mutable_player_info());
        auto* quest = answer.add_quests();
        quest->set_name("film");
        quest->set_group("side");
        gameAPI::StarBase* base = enterOwnBase(answer);
        EXPECT_NE(base, nullptr);
        scripts.emplace();
        base->setListener(scripts->makeListener());
        Quest* film = base->getQuestList().getQuestByName("film");
        EXPECT_NE(film, nullptr);
        return *film;
    }

    static std::string archiveName() {
        return std::string("quest_film") + (TextureLoader::isRetinaEnabled() ? "_2x" : "");
    }

    // The archive on the content server and the update check's answer naming it.
    void serveArchive() {
        const std::filesystem::path made = storage->pathOf(file::stLocal, "made.zip");
        file_test::makeZip(made, {{"film.txt", "reel"}});
        const std::string bytes = file_test::slurp(made);
        contentServer.setFile("packs/" + archiveName() + ".zip", bytes);
        server.setAnswer(kCheckPath,
                         support::GameServer::success(
                             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>info</key><string>ok</string>"
                             "<key>a</key><dict><key>name</key><string>" + archiveName() + "</string>"
                             "<key>type</key><string>full</string><key>url</key><string>" + contentServer.url(false) +
                             "packs/" + archiveName() + ".zip</string><key>size</key><integer>" +
                             std::to_string(bytes.size()) + "</integer><key>state</key><string>v1</string></dict>"
                             "</dict></plist>"));
    }

    std::vector<int> contentEvents() const {
        std::vector<int> numbers = events.numbers();
        std::erase(numbers, int(EVENT_STAR_BASE_READY));
        return numbers;
    }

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
    EXPECT_FALSE(film.isResourcesLoaded()) << "not in the cache yet: the download starts";
    EXPECT_EQ(film.getContentState(), Quest::csDownloading);
    ASSERT_TRUE(pumpUntil([&] { return film.getContentState() != Quest::csDownloading; }));

    EXPECT_EQ(film.getContentState(), Quest::csLoaded);
    EXPECT_TRUE(content::hasContentFile(archiveName().c_str()));
    EXPECT_TRUE(film.isResourcesLoaded());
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
    contentServer.setDropAfter(size_t{10});
    EXPECT_FALSE(film.isResourcesLoaded());
    ASSERT_TRUE(pumpUntil([&] { return film.getContentState() != Quest::csDownloading; }));
    EXPECT_EQ(film.getContentState(), Quest::csNotLoaded) << "free to ask again";
    EXPECT_FALSE(content::hasContentFile(archiveName().c_str()));

    contentServer.setDropAfter(std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return !content::isDownloading(); }));
    EXPECT_FALSE(film.isResourcesLoaded());
    ASSERT_TRUE(pumpUntil([&] { return film.getContentState() != Quest::csDownloading; }));
    EXPECT_EQ(film.getContentState(), Quest::csLoaded);
    EXPECT_TRUE(film.isResourcesLoaded());
    EXPECT_EQ(requestsTo(kCheckPath).size(), 2u);
}

}  // namespace

/*
 * Keeps the server's news, private messages and message of the day, and answers the scripts'
 * questions about them. A server answer, or the copy of the last one in Documents, goes through
 * parseResponse into gNews and gPrivateMessages; updateActiveNews then picks the running news that
 * have a picture into gActiveNews, where the name lookups search. Missing pictures are downloaded,
 * and each arrival runs updateActiveNews again. requestState keeps a single request open and,
 * unless forced, asks at most once per clock hour after a good answer.
 */
#include "sources/gameAPI/protocol/news/news.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/profile/loaded_base.h"
#include "sources/gameAPI/protocol/image_loader/image_loader.h"
#include "sources/gameAPI/protocol/proto/news.pb.h"

namespace {

namespace proto = game_logic::news;

constexpr int32_t kNumLanguages = localization::numLanguages;
constexpr const char* kFolder = "news";
constexpr const char* kDataFile = "news/last.data";
constexpr const char* kInfoFile = "news/last.info";
constexpr const char* kPlaceholder = "%player_name%";
constexpr size_t kMaxId = 31;
constexpr size_t kMaxTitle = 511;
constexpr size_t kMaxText = 4099;
constexpr size_t kMaxUrl = 511;
constexpr size_t kMaxPlayerName = 63;

// init and shutdown both walk this list, so a new event needs a line here and a case in onEvent.
const unsigned char kEvents[] = {EVENT_GS_REQUEST_FINISHED, EVENT_ACCOUNT_ID_CHANGED, EVENT_APP_RESUME_FOREGROUND,
                                 EVENT_STAR_BASE_READY};

using Texts = std::array<std::string, kNumLanguages>;

struct NewsRecord {
    std::string name;
    // Set from the server's answer and by setNewsPlayerSee.
    bool seen = false;
    int64_t startTime = 0;
    int64_t endTime = 0;
    int64_t eventStartTime = 0;
    std::string imageUrl;
    // Empty while the picture is not on disk, which keeps the item out of gActiveNews. It holds
    // "<name>.png" even when the file itself carries "@2x".
    std::string imageFile;
    Texts titles;
    Texts descriptions;
    uint32_t likeCount = 0;
    uint32_t dislikeCount = 0;
    bool canVote = true;
    std::string forumUrl;
};

struct PrivateMessageRecord {
    std::string messageId;
    Texts titles;
    Texts texts;
    std::string forumUrl;
};

// Owned through pointers, so a record keeps its address while the list grows and gActiveNews can
// point to it.
std::vector<std::unique_ptr<NewsRecord>> gNews;
// Points into gNews without owning, newest start first. It has to be cleared before gNews is.
std::vector<NewsRecord*> gActiveNews;
std::vector<std::unique_ptr<PrivateMessageRecord>> gPrivateMessages;
// The open state request; onEvent compares it with each finished request to find its own answer.
GSRequest* gNewsStateHandle = GS_HANDLE_INVALID;
// The hour of the last state answer that could be parsed, -1 before one.
int64_t gNewsHour = -1;
// Sent as the one byte of "is_debug"; 0 until the own base is ready.
uint8_t gDebug = 0;
std::string gPlayerName;
// Seconds between two showings; 0 means there is no message of the day, whatever gModTexts still
// holds.
int32_t gModInterval = 0;
Texts gModTexts;
int64_t gModLastTime = 0;

std::string cut(const std::string& text, size_t limit) { return text.substr(0, limit); }

// Whole hours, so the limit follows the clock and not the time passed: second 7199 is hour 1 and
// second 7200 is hour 2, which allows two requests one second apart.
int64_t hourNow() { return zev_time::getSecondsSince1970() / 3600; }

const char* suffix() { return TextureLoader::isRetinaEnabled() ? "@2x" : ""; }

// The picture of a news item lives under its server name: only a plain file name gets a picture.
bool picturePathOf(const std::string& name, std::string& path) {
    const std::string file = name + suffix() + ".png";
    if (!image_loader::isSafeFileName(name.c_str()) || !image_loader::isSafeFileName(file.c_str())) return false;
    path = std::string(kFolder) + "/" + file;
    return true;
}

// Gives every language the default text. It has to run before fillLanguages, or it would overwrite
// the translations.
void fillTexts(Texts& texts, const std::string& fallback, size_t limit) {
    for (std::string& text : texts) text = cut(fallback, limit);
}

template <class Entries>
void fillLanguages(Texts& texts, const Entries& entries, size_t limit) {
    for (const auto& entry : entries) {
        const int language = localization::getLanguageByName(entry.language().c_str());
        // A language outside the table is skipped, and languages without an entry keep the default
        // from fillTexts.
        if (language >= 0 && language < kNumLanguages) texts[language] = cut(entry.text(), limit);
    }
}

// Every placeholder gets the name, left to right, while the text stays within its capacity.
void insertPlayerName(std::string& text) {
    if (gPlayerName.empty() || text.empty()) return;
    for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at)) {
        // The placeholder has 13 characters. In a text of 4095 a name of 17 gives 4099 and still
        // fits; a name of 20 would give 4102, so the loop stops and the remaining placeholders
        // stay as they are.
        if (text.size() - std::strlen(kPlaceholder) + gPlayerName.size() > kMaxText) break;
        text.replace(at, std::strlen(kPlaceholder), gPlayerName);
        // Continues behind the inserted name, so a name that itself contains the placeholder
        // cannot keep the loop going.
        at += gPlayerName.size();
    }
}

void sendRequest(const char* path, const char* key, const std::string& value) {
    KeyValues args;
    addKeyValue(args, key, value.c_str());
    GSProtocol::makeRequest(path, args, GSProtocol::getDefaultQueue());
}

// Searches the active news only: for an item that has ended or has no picture yet, the callers
// return their 0, false or empty text.
NewsRecord* findActive(const char* name) {
    if (!name || !*name) {
        ZEV_ASSERT(!"name && *name");
        return nullptr;
    }
    for (NewsRecord* record : gActiveNews)
        if (record->name == name) return record;
    return nullptr;
}

// The text belongs to the record or to gModTexts, so the pointer must not be kept past the next
// server answer.
const char* textIn(const Texts& texts, int32_t language) {
    if (language < 0) return "";
    if (language >= kNumLanguages) {
        ZEV_ASSERT(!"language < numLanguages");
        return "";
    }
    return texts[language].c_str();
}

// Rebuilds gActiveNews from gNews and tells the game when there is something to show. It has to
// run after each change of the records or their pictures, and also picks up items that have
// started or ended since the last run.
void updateActiveNews() {
    gActiveNews.clear();
    const int64_t now = zev_time::getSecondsSince1970();
    bool allImages = true;
    bool anyUnseen = false;
    for (const std::unique_ptr<NewsRecord>& record : gNews) {
        const bool present = !record->imageFile.empty();
        // Counted before the time check, so a missing picture of an item that has not started or
        // is already over holds the event back too.
        allImages = allImages && present;
        // The start belongs to the period and the end does not: with 100 and 200 the item runs
        // from 100 to 199.
        if (record->startTime > now || now >= record->endTime) continue;
        anyUnseen = anyUnseen || !record->seen;
        if (!present) continue;
        // Inserts in order of start time, newest first: starts of 100, 300 and 200 end up as 300,
        // 200, 100. Of two equal starts, the one later in gNews comes first.
        auto at = gActiveNews.begin();
        while (at != gActiveNews.end() && (*at)->startTime > record->startTime) ++at;
        gActiveNews.insert(at, record.get());
    }
    // Waits until every picture is there and a running item is unseen, so the news appear
    // complete; a waiting private message is reason enough by itself.
    if ((!gNews.empty() && allImages && anyUnseen) || !gPrivateMessages.empty()) event::fire(EVENT_NEWS_UPDATED, nullptr);
}

void clearNews() {
    gActiveNews.clear();
    gNews.clear();
    gPrivateMessages.clear();
    // An answer without a message of the day therefore turns the old one off.
    gModInterval = 0;
}

std::unique_ptr<NewsRecord> makeRecord(const proto::News& item) {
    auto record = std::make_unique<NewsRecord>();
    record->name = cut(item.name(), kMaxId);
    record->seen = item.player_see();
    record->startTime = item.start_time();
    record->endTime = item.end_time();
    record->likeCount = item.like_count();
    record->dislikeCount = item.dislike_count();
    record->canVote = !item.voted();
    record->forumUrl = cut(item.forum_url(), kMaxUrl);
    record->eventStartTime = item.has_event_start_time() ? item.event_start_time() : 0;
    const proto::ImageType type = TextureLoader::isRetinaEnabled() ? proto::IMAGE_2X : proto::IMAGE_1X;
    for (const proto::Image& image : item.images()) {
        // The first image of the size this device uses wins; without one the URL stays empty and
        // no picture is downloaded.
        if (image.image_type() != type) continue;
        record->imageUrl = cut(image.url(), kMaxUrl);
        break;
    }
    std::string path;
    const bool safe = picturePathOf(record->name, path);
    if (!safe) ZEV_LOG_ERROR("News '%s' is refused a picture: not a plain file name\n", record->name.c_str());
    // A picture from an earlier run or answer is used again, and the download below is skipped.
    if (safe && file::isExists(file::stDocuments, path.c_str())) record->imageFile = record->name + ".png";
    fillTexts(record->titles, item.title().text(), kMaxTitle);
    fillLanguages(record->titles, item.titles(), kMaxTitle);
    fillTexts(record->descriptions, item.description().text(), kMaxText);
    fillLanguages(record->descriptions, item.descriptions(), kMaxText);
    if (safe && record->imageFile.empty()) {
        if (!image_loader::isWebUrl(record->imageUrl.c_str()))
            ZEV_LOG_ERROR("News '%s' picture URL is not http or https\n", record->name.c_str());
        else
            network_stream::downloadData(record->imageUrl.c_str(), &news::onImageLoaded);
    }
    return record;
}

std::unique_ptr<PrivateMessageRecord> makeMessage(const proto::PrivateMessage& item) {
    auto message = std::make_unique<PrivateMessageRecord>();
    message->messageId = cut(item.message_id(), kMaxId);
    message->forumUrl = cut(item.forum_url(), kMaxUrl);
    fillTexts(message->titles, item.title().text(), kMaxTitle);
    fillLanguages(message->titles, item.titles(), kMaxTitle);
    fillTexts(message->texts, item.description().text(), kMaxTitle);
    for (const proto::Message& entry : item.descriptions()) {
        const int language = localization::getLanguageByName(entry.language().c_str());
        if (language < 0 || language >= kNumLanguages) continue;
        message->texts[language] = cut(entry.text(), kMaxText);
        // Done after the cut, since the insertion itself keeps the text within kMaxText.
        insertPlayerName(message->texts[language]);
    }
    return message;
}

// Replaces everything held with the content of the answer, whether it comes from the server or
// from the cached file.
void parseResponse(const proto::NewsServiceResponse& answer) {
    // Deletes the pictures of news the answer no longer lists. This needs the old records, so it
    // comes before clearNews; the pictures of listed news stay and are found again by makeRecord.
    for (const std::unique_ptr<NewsRecord>& record : gNews) {
        if (record->imageFile.empty()) continue;
        bool kept = false;
        for (const proto::News& item : answer.news()) kept = kept || item.name() == record->name;
        std::string path;
        if (!kept && picturePathOf(record->name, path)) file::remove(file::stDocuments, path.c_str());
    }
    clearNews();
    for (const proto::News& item : answer.news()) gNews.push_back(makeRecord(item));
    for (const proto::PrivateMessage& item : answer.private_messages()) gPrivateMessages.push_back(makeMessage(item));
    if (answer.has_message_of_the_day()) {
        const proto::MessageOfTheDay& mod = answer.message_of_the_day();
        gModInterval = static_cast<int32_t>(mod.interval());
        fillTexts(gModTexts, mod.text().text(), kMaxTitle);
        fillLanguages(gModTexts, mod.texts(), kMaxTitle);
    }
    updateActiveNews();
}

void saveInfo() {
    plist::Element* info = plist::createElement(plist::tDict, nullptr, nullptr);
    plist::Elem(info).addInt("mod_last_time", static_cast<int32_t>(gModLastTime));
    if (!savePlistToFile(kInfoFile, file::stDocuments, info, true)) ZEV_LOG_ERROR("Fail to save '%s'\n", kInfoFile);
    plist::releaseElement(info);
}

void loadCache() {
    plist::Element* info = loadPlistFromFile(kInfoFile, file::stDocuments);
    gModLastTime = plist::Elem(info).getElem("mod_last_time").getInt(0);
    if (info) plist::releaseElement(info);
    uint32_t size = 0;
    char* data = file::readData(file::stDocuments, kDataFile, &size);
    // Without cached data the time of the message of the day is still restored, because it was
    // read above from its own file.
    if (!data) return;
    proto::NewsServiceResponse answer;
    if (answer.ParseFromArray(data, static_cast<int>(size))) parseResponse(answer);
    // The buffer from readData is freed here; the parsed answer has its own copies.
    zev_free(data);
}

void onStateAnswer(const GSProtocol::Response& response) {
    // Cleared before the checks, so a failed answer does not block later requests.
    gNewsStateHandle = GS_HANDLE_INVALID;
    if (response.status != GSProtocol::Response::sCompleted) return;
    proto::NewsServiceResponse answer;
    if (!answer.ParseFromArray(response.data, static_cast<int>(response.dataSize))) return;
    parseResponse(answer);
    // The raw bytes are stored only after they could be parsed, so loadCache reads back the same
    // message.
    file::writeData(file::stDocuments, kDataFile, response.data, response.dataSize, true, false);
    // Set only on success: after a failure the next trigger may ask again within the same hour.
    gNewsHour = hourNow();
}

void onStarBaseReady(const gameAPI::profile::LoadedBase* base) {
    // Other players' bases are ignored and the subscription stays until the own base arrives.
    if (!base || base->getMode() != gameAPI::modeOwn) return;
    event::unsubscribeHandler(EVENT_STAR_BASE_READY, &news::onEvent);
    // The flag and the name are set before the request, which sends the flag and whose answer
    // needs the name for private messages.
    gDebug = base->canManageOwnStarBase() ? 1 : 0;
    gPlayerName = cut(base->getPlayerName(), kMaxPlayerName);
    news::requestState(false);
}

// Pops the current private message, telling the server it was viewed.
bool popMessage() {
    if (gPrivateMessages.empty()) return false;
    // Sent before the erase, which destroys the message that holds the id.
    sendRequest("/proto_gs_api/news/private_message_view", "message_id", gPrivateMessages.front()->messageId);
    gPrivateMessages.erase(gPrivateMessages.begin());
    return true;
}

// The URL can come from the server, so anything but http and https is kept from the platform's URL
// handler.
bool openWebPage(const std::string& url) {
    if (!image_loader::isWebUrl(url.c_str())) {
        ZEV_LOG_ERROR("Page '%s' is not opened: not an http or https URL\n", url.c_str());
        return false;
    }
    return platform::openURL(url.c_str());
}

}  // namespace

namespace news {

void init() {
    gDebug = 0;
    gNewsHour = -1;
    gNewsStateHandle = GS_HANDLE_INVALID;
    for (unsigned char event : kEvents) event::subscribeHandler(event, &onEvent);
    // The folder has to exist before a picture or the cached answer is written into it.
    if (!file::isDirectory(file::stDocuments, kFolder)) file::createDirectory(file::stDocuments, kFolder);
    // Cached news are available at once, while the request below may still bring newer ones.
    loadCache();
    updateActiveNews();
    // On the first launch the request waits for a later trigger: the own base, an account change
    // or a return to the foreground.
    if (!client_services::isFirstGameLaunch()) requestState(false);
}

void shutdown() {
    for (unsigned char event : kEvents) event::unsubscribeHandler(event, &onEvent);
    // A picture that arrives after this finds no record and is not written.
    clearNews();
    gNewsStateHandle = GS_HANDLE_INVALID;
    gNewsHour = -1;
}

void requestState(bool forced) {
    // Holds for forced requests too: forcing skips only the hour check below.
    if (gNewsStateHandle != GS_HANDLE_INVALID) return;
    if (hourNow() == gNewsHour && !forced) return;
    KeyValues args;
    addKeyValueData(args, "is_debug", &gDebug, 1);
    gNewsStateHandle = GSProtocol::makeRequest("/proto_gs_api/news/state", args, GSProtocol::getDefaultQueue());
}

void onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_GS_REQUEST_FINISHED: {
            const auto* response = static_cast<const GSProtocol::Response*>(data);
            // The event also reports requests made elsewhere, and the view and vote requests sent
            // from here; their answers are not read.
            if (response && gNewsStateHandle != GS_HANDLE_INVALID && response->request == gNewsStateHandle)
                onStateAnswer(*response);
            break;
        }
        case EVENT_ACCOUNT_ID_CHANGED:
            // Forced, because the hour check would keep the news of the previous account.
            requestState(true);
            break;
        case EVENT_STAR_BASE_READY:
            onStarBaseReady(static_cast<const gameAPI::profile::LoadedBase*>(data));
            break;
        case EVENT_APP_RESUME_FOREGROUND:
            requestState(false);
            break;
        default:
            break;
    }
}

void onImageLoaded(const char* url, void* bytes, int64_t size, bool&) {
    if (url && bytes && size > 0) {
        for (const std::unique_ptr<NewsRecord>& record : gNews) {
            if (record->imageUrl != url) continue;
            std::string path;
            if (picturePathOf(record->name, path) &&
                file::writeData(file::stDocuments, path.c_str(), bytes, static_cast<uint32_t>(size), true, false))
                record->imageFile = record->name + ".png";
            break;
        }
    }
    // Runs after a failed download as well. With a new picture the item can become active, and the
    // last missing one releases EVENT_NEWS_UPDATED.
    updateActiveNews();
}

bool hasNewNews() {
    for (const NewsRecord* record : gActiveNews)
        if (!record->seen) return true;
    return false;
}

int32_t getNumNews() { return static_cast<int32_t>(gActiveNews.size()); }

// Positions follow gActiveNews and can shift with each update, so the other functions take the
// name instead.
const char* getNewsName(int32_t index) {
    if (index < 0 || index >= getNumNews()) {
        ZEV_ASSERT(!"index >= 0 && index < gActiveNews.size()");
        return "";
    }
    return gActiveNews[index]->name.c_str();
}

bool isNewsPlayerSee(const char* name) {
    const NewsRecord* record = findActive(name);
    return record && record->seen;
}

bool setNewsPlayerSee(const char* name) {
    NewsRecord* record = findActive(name);
    if (!record) return false;
    // Changed here at once, so hasNewNews does not wait for the server.
    record->seen = true;
    sendRequest("/proto_gs_api/news/news_view", "news_id", record->name);
    return true;
}

int64_t getNewsStartTime(const char* name) {
    const NewsRecord* record = findActive(name);
    return record ? record->startTime : 0;
}

int64_t getNewsEventStartTime(const char* name) {
    const NewsRecord* record = findActive(name);
    return record ? record->eventStartTime : 0;
}

Material* createNewsImage(const char* name) {
    const NewsRecord* record = findActive(name);
    if (!record) return nullptr;
    if (record->imageFile.empty()) {
        ZEV_LOG_ERROR("Fail to create news icon, because it does not exists!\n");
        return nullptr;
    }
    Material* material = Material::createFromFile(record->imageFile.c_str(), kFolder, file::stDocuments);
    ZEV_ASSERT(material && "imageMat");
    return material;
}

const char* getNewsTitle(const char* name, int32_t language) {
    const NewsRecord* record = findActive(name);
    return record ? textIn(record->titles, language) : "";
}

const char* getNewsDesc(const char* name, int32_t language) {
    const NewsRecord* record = findActive(name);
    return record ? textIn(record->descriptions, language) : "";
}

uint32_t getNewsLikeCount(const char* name) {
    const NewsRecord* record = findActive(name);
    return record ? record->likeCount : 0;
}

uint32_t getNewsDislikeCount(const char* name) {
    const NewsRecord* record = findActive(name);
    return record ? record->dislikeCount : 0;
}

bool isNewsVoted(const char* name) {
    const NewsRecord* record = findActive(name);
    return record && !record->canVote;
}

bool openNewsForum(const char* name) {
    const NewsRecord* record = findActive(name);
    if (!record) return false;
    const bool russian = localization::getLanguage() == localization::lRussian;
    // An item without its own page opens the general news page from the settings, chosen by the
    // game's language.
    const std::string page = !record->forumUrl.empty() ? record->forumUrl
                             : settings::get(russian ? settings::siNewsSocialPageRussian : settings::siNewsSocialPage);
    sendRequest("/proto_gs_api/news/news_click_forum_thread", "news_id", record->name);
    return openWebPage(page);
}

// Counts the vote at once without waiting for the server: 5 likes become 6, and canVote is closed
// so that a second call returns false.
bool newsVote(const char* name, bool like) {
    NewsRecord* record = findActive(name);
    if (!record || !record->canVote) return false;
    ++(like ? record->likeCount : record->dislikeCount);
    record->canVote = false;
    KeyValues args;
    addKeyValue(args, "news_id", record->name.c_str());
    addKeyValue(args, "vote", like ? "like" : "dislike");
    GSProtocol::makeRequest("/proto_gs_api/news/news_vote", args, GSProtocol::getDefaultQueue());
    return true;
}

bool hasPrivateMessage() { return !gPrivateMessages.empty(); }

const char* getPrivateMessageTitle(int32_t language) {
    return gPrivateMessages.empty() ? "" : textIn(gPrivateMessages.front()->titles, language);
}

const char* getPrivateMessageDesc(int32_t language) {
    return gPrivateMessages.empty() ? "" : textIn(gPrivateMessages.front()->texts, language);
}

const char* getPrivateMessageForumURL() {
    return gPrivateMessages.empty() ? "" : gPrivateMessages.front()->forumUrl.c_str();
}

bool openPrivateMessageForumAndPop() {
    if (gPrivateMessages.empty()) return false;
    // The reference ends with popMessage, so everything that uses the message comes before it.
    const PrivateMessageRecord& message = *gPrivateMessages.front();
    sendRequest("/proto_gs_api/news/private_message_click_forum_thread", "message_id", message.messageId);
    openWebPage(message.forumUrl);
    // The message is popped whether or not its page could be opened.
    return popMessage();
}

bool openPrivateMessageSupportAndPop() {
    if (gPrivateMessages.empty()) return false;
    sendRequest("/proto_gs_api/news/private_message_click_support", "message_id", gPrivateMessages.front()->messageId);
    client_services::sendSupportEmail(0, nullptr);
    return popMessage();
}

bool popPrivateMessage() { return popMessage(); }

bool hasMessageOfTheDay() { return gModInterval > 0; }

// Moves the stored time on when the interval has passed, and returns it. With an interval of 3600
// and a last time of 1000, server time 4599 still returns 1000, while 4600 stores and returns
// 4600.
int64_t updateMessageOfTheDayTime() {
    if (gModInterval <= 0) return 0;
    const int64_t now = GSProtocol::getServerTimeCurrent();
    if (now - gModLastTime >= gModInterval) {
        gModLastTime = now;
        // Saved at once so that a restart does not begin the interval anew.
        saveInfo();
    }
    return gModLastTime;
}

const char* getMessageOfTheDayText(int32_t language) {
    if (gModInterval <= 0) {
        ZEV_ASSERT(!"can");
        return "";
    }
    return textIn(gModTexts, language);
}

}  // namespace news

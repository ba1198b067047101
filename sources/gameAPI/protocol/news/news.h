#pragma once

#include <cstdint>

class Material;

// News items with pictures, private messages and the message of the day from the game server's news service,
// cached in Documents ("news/last.data", "news/last.info", one picture per item). EVENT_NEWS_UPDATED tells the
// scripts of changes. Main thread only.
namespace news {

void init();
void shutdown();

// Asks for the news state once per hour of the device clock (any time when forced); one request at a time.
void requestState(bool forced);
void onEvent(unsigned char event, void* data);
void onImageLoaded(const char* url, void* bytes, int64_t size, bool& keep);

// The scripts' view: active news (inside their window with a picture), newest start first.
bool hasNewNews();
int32_t getNumNews();
const char* getNewsName(int32_t index);
bool isNewsPlayerSee(const char* name);
bool setNewsPlayerSee(const char* name);
int64_t getNewsStartTime(const char* name);
int64_t getNewsEventStartTime(const char* name);
Material* createNewsImage(const char* name);
const char* getNewsTitle(const char* name, int32_t language);
const char* getNewsDesc(const char* name, int32_t language);
uint32_t getNewsLikeCount(const char* name);
uint32_t getNewsDislikeCount(const char* name);
bool isNewsVoted(const char* name);
bool openNewsForum(const char* name);
bool newsVote(const char* name, bool like);

bool hasPrivateMessage();
const char* getPrivateMessageTitle(int32_t language);
const char* getPrivateMessageDesc(int32_t language);
const char* getPrivateMessageForumURL();
bool openPrivateMessageForumAndPop();
bool openPrivateMessageSupportAndPop();
bool popPrivateMessage();

bool hasMessageOfTheDay();
// When the interval has passed on the server clock, marks the message shown now; the time it was last shown.
int64_t updateMessageOfTheDayTime();
const char* getMessageOfTheDayText(int32_t language);

}  // namespace news

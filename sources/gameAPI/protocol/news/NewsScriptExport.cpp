/*
 * Binds the functions of the news namespace to the names the Lua scripts call them by. It holds no
 * state and no logic: each entry pairs a script name with the address of one function, and
 * argument checks are left to news itself.
 */
#include "sources/gameAPI/protocol/news/NewsScriptExport.h"

#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/protocol/news/news.h"

namespace news_export {

// Scripts find these functions only after this has run.
void registerAll() {
    // The strings are the contract with the scripts and need not match the C++ names:
    // "news_getNewsDisikeCount" is spelled that way and leads to getNewsDislikeCount, so changing
    // a string breaks the scripts that use it. The functions are template arguments, so renaming
    // one in news without changing its entry here stops the build instead of failing in a script.
    luaExportFunctions({
        {"news_hasNewNews", luaFunction<&news::hasNewNews>},
        {"news_getNumNews", luaFunction<&news::getNumNews>},
        {"news_getNewsName", luaFunction<&news::getNewsName>},
        {"news_isNewsPlayerSee", luaFunction<&news::isNewsPlayerSee>},
        {"news_setNewsPlayerSee", luaFunction<&news::setNewsPlayerSee>},
        {"news_getNewsStartTime", luaFunction<&news::getNewsStartTime>},
        {"news_getNewsEventStartTime", luaFunction<&news::getNewsEventStartTime>},
        {"news_createNewsImage", luaFunction<&news::createNewsImage>},
        {"news_getNewsTitle", luaFunction<&news::getNewsTitle>},
        {"news_getNewsDesc", luaFunction<&news::getNewsDesc>},
        {"news_getNewsLikeCount", luaFunction<&news::getNewsLikeCount>},
        {"news_getNewsDisikeCount", luaFunction<&news::getNewsDislikeCount>},
        {"news_isNewsVoted", luaFunction<&news::isNewsVoted>},
        {"news_openNewsForum", luaFunction<&news::openNewsForum>},
        {"news_newsVote", luaFunction<&news::newsVote>},
        {"news_hasPrivateMessage", luaFunction<&news::hasPrivateMessage>},
        {"news_getPrivateMessageTitle", luaFunction<&news::getPrivateMessageTitle>},
        {"news_getPrivateMessageDesc", luaFunction<&news::getPrivateMessageDesc>},
        {"news_getPrivateMessageForumURL", luaFunction<&news::getPrivateMessageForumURL>},
        {"news_openPrivateMessageForumAndPop", luaFunction<&news::openPrivateMessageForumAndPop>},
        {"news_openPrivateMessageSupportAndPop", luaFunction<&news::openPrivateMessageSupportAndPop>},
        {"news_popPrivateMessage", luaFunction<&news::popPrivateMessage>},
        {"news_hasMessageOfTheDay", luaFunction<&news::hasMessageOfTheDay>},
        {"news_updateMessageOfTheDayTime", luaFunction<&news::updateMessageOfTheDayTime>},
        {"news_getMessageOfTheDayText", luaFunction<&news::getMessageOfTheDayText>},
    });
}

}  // namespace news_export

/*
 * Binds two global script names straight to the video_request_loader functions, with no wrapper
 * between them; registerAll() has to run before a script can call either name.
 */
#include "sources/gameAPI/video_request_loader/VideoRequestLoaderScriptExport.h"

#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/video_request_loader/video_request_loader.h"

namespace video_request_loader_export {

void registerAll() {
    luaExportFunctions({
        {"video_request_loader_openAndPlayVideoPack", luaFunction<&video_request_loader::openAndPlayVideoPack>},
        {"video_request_loader_stopAndCloseVideoPack", luaFunction<&video_request_loader::stopAndCloseVideoPack>},
    });
}

}  // namespace video_request_loader_export

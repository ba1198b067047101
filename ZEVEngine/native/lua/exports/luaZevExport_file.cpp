/*
 * Gives the scripts directory listing and existence checks through the engine's file module,
 * together with the storage constants they need. The path and storage of a script's request pass
 * isScriptPath before openDir or isExists reaches the file module; a refusal is logged and looks
 * to the script like a plain false. Exports elsewhere, such as plist_saveToFile, share the check
 * and pass their own function name for the log.
 */
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"

namespace {

bool openDir(file::StorageType storage, const char* path) {
    return engine_export::isScriptPath("file_openDir", path, storage) && file::openDir(storage, path);
}

bool isExists(file::StorageType storage, const char* path) {
    return engine_export::isScriptPath("file_isExists", path, storage) && file::isExists(storage, path);
}

}  // namespace

namespace engine_export {

bool isScriptPath(const char* function, const char* path, file::StorageType storage) {
    // Accepted storages run from 0 to numStorageTypes - 1, leaving out stNone; a bad storage is
    // refused before the path is looked at.
    if (storage != file::stNone && storage >= 0 && storage < file::numStorageTypes && file::isSafeRelativePath(path))
        return true;
    ZEV_LOG_ERROR("%s: refused path '%s' in storage %d\n", function, path ? path : "(null)", storage);
    return false;
}

void exportFiles() {
    luaExportConstants("file", {{"stData", file::stData},
                                {"stDocuments", file::stDocuments},
                                {"stCache", file::stCache},
                                {"stPersistentStorage", file::stPersistentStorage},
                                {"stNone", file::stNone},
                                {"stLocal", file::stLocal},
                                {"numStorageTypes", file::numStorageTypes}});
    luaExportFunctions({
        {"file_openDir", luaFunction<&openDir>},
        {"file_getNextNameInDir", luaFunction<&file::getNextNameInDir>},
        {"file_closeDir", luaFunction<&file::closeDir>},
        {"file_isExists", luaFunction<&isExists>},
    });
}

}  // namespace engine_export

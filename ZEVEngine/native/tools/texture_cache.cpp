/*
 * Resets the on-disk texture cache to an empty state; start-up and shutdown need no work.
 */
#include "ZEVEngine/native/tools/texture_cache.h"

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/tools.h"

namespace texture_cache {

void init() {}

void shutdown() {}

void clear() {
    // Deleting the root, not just the versioned folder, also drops folders of other versions.
    file::removeDirTree(file::stCache, kRootFolder);
    if (!file::createDirectotyAtPath(file::stCache, kVersionFolder)) {
        ZEV_LOG_ERROR("Fail to create texture cache folder '%s'!\n", kVersionFolder);
        return;
    }
    // An empty dictionary stands for a history without entries.
    plist::Element* history = plist::createElement(plist::tDict, nullptr, nullptr);
    if (!history) return;
    savePlistToFile(kHistoryFile, file::stCache, history, true);
    plist::releaseElement(history);
}

}  // namespace texture_cache

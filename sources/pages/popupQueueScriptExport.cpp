#include "sources/pages/popupQueueScriptExport.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/pages/popupQueue.h"

namespace {

// The queue takes the tree over from the scripts; their handles to it answer as invalid from then on.
void queueAdd(const char* name, ScriptElem info) {
    plist::Element* tree = engine_export::adoptTree(info);
    if (!tree) {
        ZEV_LOG_ERROR("popupQueue_add('%s'): only the root of a tree the scripts made or loaded can be queued\n",
                      name ? name : "");
        return;
    }
    popupQueue::add(name, plist::Elem(tree));
}

void queueRemove(const char* name) { popupQueue::remove(name); }
int32_t queueSize() { return popupQueue::size(); }
const char* queueKeyAt(uint32_t index) { return popupQueue::keyAt(static_cast<int32_t>(index)); }

// Lent until the queue frees the tree: handles read from the queue answer as invalid from then on.
ScriptElem queueInfoAt(uint32_t index) {
    return engine_export::lendUntilFreed(popupQueue::infoAt(static_cast<int32_t>(index)).get());
}

}  // namespace

namespace popup_queue_export {

void registerAll() {
    luaExportFunctions({
        {"popupQueue_add", luaFunction<&queueAdd>},
        {"popupQueue_remove", luaFunction<&queueRemove>},
        {"popupQueue_size", luaFunction<&queueSize>},
        {"popupQueue_keyAt", luaFunction<&queueKeyAt>},
        {"popupQueue_infoAt", luaFunction<&queueInfoAt>},
    });
}

}  // namespace popup_queue_export

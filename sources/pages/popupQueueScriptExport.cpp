#include "sources/pages/popupQueueScriptExport.h"

#include <vector>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevEngineExports.h"
#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/pages/popupQueue.h"

namespace {

// The queue's trees as lent to the scripts through popupQueue_infoAt; the queue ends a tree's loans when it frees
// the tree, so that handles read from the queue answer as invalid afterwards.
struct Loan {
    plist::Element* info;
    ScriptElem handle;
};
std::vector<Loan> gLoans;

void endLoans(plist::Element* info) {
    for (auto it = gLoans.begin(); it != gLoans.end();) {
        if (it->info != info) {
            ++it;
            continue;
        }
        engine_export::endLoan(it->handle);
        it = gLoans.erase(it);
    }
}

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

ScriptElem queueInfoAt(uint32_t index) {
    plist::Elem info = popupQueue::infoAt(static_cast<int32_t>(index));
    if (!info.isValid()) return {};
    gLoans.push_back({info.get(), engine_export::lendTree(info.get())});
    return gLoans.back().handle;
}

}  // namespace

namespace popup_queue_export {

void registerAll() {
    popupQueue::setReleaseListener(&endLoans);
    luaExportFunctions({
        {"popupQueue_add", luaFunction<&queueAdd>},
        {"popupQueue_remove", luaFunction<&queueRemove>},
        {"popupQueue_size", luaFunction<&queueSize>},
        {"popupQueue_keyAt", luaFunction<&queueKeyAt>},
        {"popupQueue_infoAt", luaFunction<&queueInfoAt>},
    });
}

}  // namespace popup_queue_export

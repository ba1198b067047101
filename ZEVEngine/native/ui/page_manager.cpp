#include "ZEVEngine/native/ui/page_manager.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/ui/PagePrerequisites.h"

namespace {

constexpr size_t kMaxPageName = 32;

Page* gCurrentPage = nullptr;
Page* gPageToGo = nullptr;
SimpleString<32> gPageNameToGo;
PageParams gPendingParams;
PageParams gCurrentParams;

void destroyPage(Page*& page) {
    if (!page) return;
    Page* gone = page;
    page = nullptr;
    gone->onDestroy();
    delete gone;
}

}  // namespace

namespace page_manager {

void init() { vary::addHandler(&update, app::kAppQueue); }

void shutdown() {
    vary::removeHandler(&update);
    destroyPage(gCurrentPage);
    destroyPage(gPageToGo);
    gPageNameToGo = "";
}

void gotoPage(const char* name, const PageParams& params) {
    ZEV_ASSERT(name && *name && std::strlen(name) < kMaxPageName);
    if (!name || !*name) return;
    gPageNameToGo = SimpleString<32>(name, static_cast<uint32_t>(std::min(std::strlen(name), kMaxPageName - 1)));
    gPendingParams = params;
}

Page* createPage(const char* name, const PageParams& params) {
    PageCreator* creator = PagePrerequisites::get(name);
    if (!creator) {
        ZEV_LOG_ERROR("Error: Couldn't create page by name %s\n", name ? name : "");
        return nullptr;
    }
    Page* page = creator->create();
    if (!page) return nullptr;
    page->setCreator(creator);
    page->onCreate(params);
    return page;
}

Page* getCurrentPage() { return gCurrentPage; }
const PageParams& getCurrentPageParams() { return gCurrentParams; }
bool isSwitching() { return !gPageNameToGo.empty() || gPageToGo != nullptr; }

void update(float seconds) {
    if (!gPageNameToGo.empty() && app::isActive()) {
        ZEV_ASSERT(!gPageToGo);
        destroyPage(gCurrentPage);
        gCurrentParams = gPendingParams;
        const SimpleString<32> name = gPageNameToGo;
        gPageNameToGo = "";
        gPendingParams = PageParams{};
        gPageToGo = createPage(name.c_str(), gCurrentParams);
    }
    if (gPageToGo) {
        destroyPage(gCurrentPage);
        gCurrentPage = gPageToGo;
        gPageToGo = nullptr;
    }
    if (gCurrentPage) gCurrentPage->update(seconds);
}

}  // namespace page_manager

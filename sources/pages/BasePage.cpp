#include "sources/pages/BasePage.h"

#include <cstring>
#include <string>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/ui/PagePrerequisites.h"
#include "ZEVEngine/native/ui/page_manager.h"

namespace {

class GUIPageCreator final : public PageCreator {
public:
    const char* getName() const override { return "GUIPage"; }
    Page* create() override { return new GUIPage; }
};

GUIPageCreator gGUIPageCreator;

void copyText(char* out, size_t capacity, const char* text) {
    if (!text) return;
    std::strncpy(out, text, capacity - 1);
    out[capacity - 1] = 0;
}

// "scripts/ui/HUD.lua" -> "HUD".
std::string tableNameOf(const char* path) {
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

Vec2 screenSize() {
    float width = 0;
    float height = 0;
    if (Render* render = render::getRender()) render->getScreenSize(width, height);
    return Vec2(width, height);
}

}  // namespace

void BasePage::onCreate(const PageParams& params) {
    const auto init = params.dataSize >= sizeof(PageInitParams) ? params.getRecord<PageInitParams>() : PageInitParams{};
    copyText(mTableName, sizeof(mTableName), tableNameOf(init.scriptPath).c_str());
    if (!luaZev::loadScript(init.scriptPath, file::stData)) {
        ZEV_LOG_ERROR("Page script '%s' failed to load\n", init.scriptPath);
        return;
    }
    callLuaProc(mTableName, "onCreate", screenSize(), init.initType, std::string(init.firstText));
}

void BasePage::onDestroy() { callLuaProc(mTableName, "onDestroy"); }

void BasePage::update(float seconds) { callLuaProc(mTableName, "onUpdate", seconds); }

void BasePage::registerKinds() {
    if (!PagePrerequisites::get(gGUIPageCreator.getName())) PagePrerequisites::add(&gGUIPageCreator);
}

void BasePage::gotoPage(const char* name, const char* scriptPath, int32_t layer) {
    PageInitParams init;
    copyText(init.scriptPath, sizeof(init.scriptPath), scriptPath);
    init.layer = layer;
    PageParams params;
    params.setRecord(0, init);
    page_manager::gotoPage(name, params);
}

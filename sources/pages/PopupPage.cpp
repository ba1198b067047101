#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/pages/BasePage.h"

namespace {

constexpr int32_t kPopupLayerStep = 2000;
int32_t gNumOpenPopups = 0;

std::string rootName(const BasePage& page) {
    UIElement* root = page.getRoot();
    return root ? root->getCharName() : "";
}

}  // namespace

int32_t BasePage::getNumOpenPopups() { return gNumOpenPopups; }

void PopupPage::onCreate(const PageParams& params) {
    BasePage::onCreate(params);
    ++gNumOpenPopups;
    mBlocked = true;
    if (UIElement* root = getRoot()) root->setLayer(gNumOpenPopups * kPopupLayerStep + root->getLayer() - kPopupLayerStep);
}

void PopupPage::onDestroy() {
    if (hasEnded()) return;
    const auto scope = scriptScope();
    if (getRoot()) callLuaProc("AssistPanel", "removePanel", rootName(*this));
    mPendingRootResize = false;
    BasePage::onDestroy();
    --gNumOpenPopups;
}

void PopupPage::update(float seconds) {
    const auto scope = scriptScope();
    BasePage::update(seconds);
    if (getRoot()) callLuaProc("AssistPanel", "updatePanel", rootName(*this), seconds);
    if (hasEnded()) return;
    if (mPendingRootResize && !callLuaFunc<bool>("PopupAnimManager", "isInProccesing") && !hasEnded()) {
        mPendingRootResize = false;
        resizeForPopup();
    }
    if (!hasEnded()) callLuaProc("PopupAnimManager", "onUpdate", seconds);
}

void PopupPage::onTouch(const TouchEvent& touch) {
    if (touchesBlocked() || mBlocked) return;
    dispatchTouch(touch);
}

void PopupPage::onBack() {
    const auto scope = scriptScope();
    if (callLuaFunc<bool>("UITools", "canClosePopup") && !hasEnded()) onButtonClicked(nullptr, "CloseButton");
}

void PopupPage::onEvent(unsigned char event, void*) {
    if (event != EVENT_SCREEN_SIZE_CHANGED) return;
    const page_manager::CallbackScope callback(this);
    const auto scope = scriptScope();
    const bool animating = callLuaFunc<bool>("PopupAnimManager", "isInProccesing");
    if (hasEnded()) return;
    if (animating)
        mPendingRootResize = true;
    else
        resizeForPopup();
}

void PopupPage::resizeForPopup() {
    if (page_manager::getTopPage() != this || !hasLuaProc(mTableName, "onChangeRootSize")) return;
    float width = 0.0f;
    float height = 0.0f;
    if (Render* render = render::getRender()) render->getScreenSize(width, height);
    const auto scope = scriptScope();
    callLuaProc(mTableName, "onChangeRootSize", Vec2(width, height));
}

/*
 * Runs the life of a popup page: opening, per-frame update, touches, back key, screen resize and
 * closing, with the animation and assist panel left to Lua modules. Calls into scripts may end the
 * popup, so the work is cut into steps under lifetime::runWhileStands. A count of open popups,
 * shared by all of them, sets the layer of each new one.
 */
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/lifetime/steps.h"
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
    // Each popup already open lifts the new root by one step: with a root layer of 100 the first
    // popup stays at 100, the second gets 2100. The count is raised before this line.
    if (UIElement* root = getRoot()) root->setLayer(gNumOpenPopups * kPopupLayerStep + root->getLayer() - kPopupLayerStep);
}

void PopupPage::onDestroy() {
    // A second call stops here, so the open count drops once per popup.
    if (hasEnded()) return;
    const auto scope = scriptScope();
    // Needs the root's name, so it comes before the base class tears the page down.
    if (getRoot()) callLuaProc("AssistPanel", "removePanel", rootName(*this));
    mPendingRootResize = false;
    BasePage::onDestroy();
    --gNumOpenPopups;
}

void PopupPage::update(float seconds) {
    const auto scope = scriptScope();
    bool resize = false;
    lifetime::runWhileStands(
        {this}, [this, seconds] { BasePage::update(seconds); },
        [this, seconds] {
            if (getRoot()) callLuaProc("AssistPanel", "updatePanel", rootName(*this), seconds);
        },
        [this, &resize] { resize = mPendingRootResize && !callLuaFunc<bool>("PopupAnimManager", "isInProccesing"); },
        [this, &resize] {
            if (!resize) return;
            mPendingRootResize = false;
            resizeForPopup();
        },
        [seconds] { callLuaProc("PopupAnimManager", "onUpdate", seconds); });
}

void PopupPage::onTouch(const TouchEvent& touch) {
    // mBlocked is true from onCreate on, so touches are dropped until something unblocks the
    // popup.
    if (touchesBlocked() || mBlocked) return;
    dispatchTouch(touch);
}

void PopupPage::onBack() {
    const auto scope = scriptScope();
    lifetime::runWhileStands({this}, [] { return callLuaFunc<bool>("UITools", "canClosePopup"); },
                             [this] { onButtonClicked(nullptr, "CloseButton"); });
}

void PopupPage::onEvent(unsigned char event, void*) {
    if (event != EVENT_SCREEN_SIZE_CHANGED) return;
    const page_manager::CallbackScope callback(this);
    const auto scope = scriptScope();
    bool animating = false;
    lifetime::runWhileStands(
        {this}, [&animating] { animating = callLuaFunc<bool>("PopupAnimManager", "isInProccesing"); },
        [this, &animating] {
            // A resize during an animation is only noted; update carries it out once
            // PopupAnimManager reports that it has finished.
            if (animating)
                mPendingRootResize = true;
            else
                resizeForPopup();
        });
}

void PopupPage::resizeForPopup() {
    // Popups under the top one, and those whose script table has no onChangeRootSize, are not
    // resized.
    if (page_manager::getTopPage() != this || !hasLuaProc(mTableName, "onChangeRootSize")) return;
    float width = 0.0f;
    float height = 0.0f;
    if (Render* render = render::getRender()) render->getScreenSize(width, height);
    const auto scope = scriptScope();
    callLuaProc(mTableName, "onChangeRootSize", Vec2(width, height));
}

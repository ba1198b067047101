/*
 * Runs pages whose behaviour lives in a script table named after the script file. onCreate loads
 * the script, takes the root element its table builds and listens to it; frame updates, clicks,
 * property events, screen resizes and finished fades are then passed to functions of that table
 * until onDestroy. The root and the forced element are kept as pool handles and resolved at each
 * use, so a removed element reads as null. A page with a fader is left in two steps: gotoPage
 * stores the target and starts the fade, and onFadeDone makes the switch.
 */
#include "sources/pages/BasePage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/lifetime/steps.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/ui/PagePrerequisites.h"
#include "ZEVEngine/native/ui/elems/props/UIPButton.h"
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"
#include "ZEVEngine/native/ui/page_manager.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

namespace {

// One for all pages, not one per page; dispatchTouch offers it a touch before the tree.
PoolHandle gForcedElement;

// A null text leaves the buffer as it was. strncpy writes no terminator when the text fills the
// room, so the last byte is set by hand; capacity must be at least 1.
void copyText(char* out, size_t capacity, const char* text) {
    if (!text) return;
    std::strncpy(out, text, capacity - 1);
    out[capacity - 1] = 0;
}

Vec2 screenSize() {
    Vec2 size{0.0f, 0.0f};
    if (Render* render = render::getRender()) render->getScreenSize(size.x, size.y);
    return size;
}

// Null both when there is no current page and when it is of a class not derived from BasePage.
BasePage* currentBasePage() { return dynamic_cast<BasePage*>(page_manager::getCurrentPage()); }

}  // namespace

// The folders are cut before the dot is sought, so a dot in a folder name does no harm:
// "a.b/Main.v2.lua" gives "Main". With a capacity of 64, a name of 70 characters keeps its first
// 63.
void BasePage::tableNameOf(const char* path, char* out, size_t capacity) {
    if (!capacity) return;
    out[0] = 0;
    if (!path) return;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const char* dot = std::strchr(name, '.');
    const size_t length = std::min(dot ? size_t(dot - name) : std::strlen(name), capacity - 1);
    std::memcpy(out, name, length);
    out[length] = 0;
}

void BasePage::onCreate(const PageParams& params) {
    mRootHandle = {};
    mFader = nullptr;
    mBlocked = false;
    // Without a record the defaults stand, such as initType -1. The script scope is made from
    // mInit.scriptPath, so it can only be opened after this.
    mInit = params.dataSize != 0 ? params.getRecord<PageInitParams>() : PageInitParams{};
    mInit.scriptPath[sizeof(mInit.scriptPath) - 1] = 0;
    mInit.firstText[sizeof(mInit.firstText) - 1] = 0;
    mInit.secondText[sizeof(mInit.secondText) - 1] = 0;
    tableNameOf(mInit.scriptPath, mTableName, sizeof(mTableName));
    const auto scope = scriptScope();
    loadAtlases();
    // A script that cannot be run is reported by the script host; the page goes on without its functions.
    luaZev::loadScript(mInit.scriptPath, file::stData);
    UIElement* root = callLuaFunc<UIElement*>(mTableName, "onCreate", screenSize(), mInit.initType,
                                              std::string(mInit.firstText), mInit.number,
                                              std::string(mInit.secondText), mInit.phantomArmy);
    // Without a root the page still runs: getRoot() stays null, and its users test for that.
    if (root) {
        mRootHandle = UIElement::pool().handleOf(root);
        root->addListener(this);
        root->setLayer(mInit.layer);
        if (UIElement* screen = UIElement::getScreen()) screen->addChild(root);
    }
    event::subscribe(EVENT_SCREEN_SIZE_CHANGED, this);
    // Popups get no fader, so the code that uses mFader has to allow for null.
    if (!isPopup()) {
        mFader = new PageFader(this);
        mFader->fadeOut(kFadeSeconds);
    }
}

void BasePage::onDestroy() {
    // Runs once; the page's memory goes at the graveyard's sweep.
    if (!endLife()) return;
    const auto scope = scriptScope();
    // Elements outlive the page: it leaves every one it listens to, in its tree or not, and hears no more events.
    stopListening();
    event::unsubscribe(EVENT_SCREEN_SIZE_CHANGED, this);
    UIElement* root = getRoot();
    if (root) callLuaProc("IconsManager", "unload", std::string(root->getCharName()));
    // The root is resolved again rather than reused, because the script call just made may have
    // removed it.
    if (game_state::isInited()) callLuaProc("", "onPageDestroy", getRoot());
    callLuaProc(mTableName, "onDestroy");
    mRootHandle = {};
    delete mFader;
    mFader = nullptr;
    mHasPending = false;
    unloadAtlases();
}

// The elements go first, then the page's own table, then the two notification tables, which wait
// until the profile has a star base.
void BasePage::update(float seconds) {
    if (hasEnded()) return;
    const auto scope = scriptScope();
    lifetime::runWhileStands(
        {this},
        [this, seconds] {
            if (UIElement* root = getRoot()) UIElement::update(root, seconds);
        },
        [this, seconds] { callLuaProc(mTableName, "onUpdate", seconds); },
        [seconds] {
            if (!gameAPI::profile::getStarBase()) return;
            callLuaProc("Notification", "onUpdate", seconds);
            callLuaProc("NoInternetNotification", "onUpdate", seconds);
        });
}

// The script gets only the path, with null turned into an empty string; its answer tells the
// caller whether the click was taken.
bool BasePage::onButtonClicked(UIElement*, const char* path) {
    if (hasEnded()) return false;
    const auto scope = scriptScope();
    const bool taken = callLuaFunc<bool>(mTableName, "onButtonClicked", std::string(path ? path : ""));
    // The button acted: the second tap of a double tap on it does not act again, nor on what replaced it.
    if (taken) app::dropTouchesInProgress();
    return taken;
}

bool BasePage::onCustomPropEvent(UIElement*, const char* path, uint32_t propType, uint32_t eventId, int64_t param) {
    if (hasEnded()) return false;
    const auto scope = scriptScope();
    return callLuaFunc<bool>(mTableName, "onCustomPropEvent", std::string(path ? path : ""), propType, eventId, param);
}

void BasePage::onEvent(unsigned char event, void*) {
    if (event != EVENT_SCREEN_SIZE_CHANGED) return;
    if (mFader) mFader->onScreenResize();
    resizeRoot();
}

// The new size is set before the script is told, so onChangeRootSize already finds the root
// resized.
void BasePage::resizeRoot() {
    UIElement* root = getRoot();
    if (!root) return;
    root->setSize(screenSize());
    const auto scope = scriptScope();
    callLuaProc(mTableName, "onChangeRootSize");
}

void BasePage::onFadeDone(int32_t status) {
    if (status != PageFader::sFadeIn) return;
    const auto scope = scriptScope();
    if (mHasPending) {
        // Cleared before the switch, so one stored request leads to one switch.
        mHasPending = false;
        page_manager::gotoPage(mPendingName, mPendingParams);
    }
    callLuaProc(mTableName, "onFadeInDone");
}

// Asks the current page, not the one that got the touch. A current page without a fader blocks
// nothing, even during a switch.
bool BasePage::touchesBlocked() {
    BasePage* page = currentBasePage();
    if (!page || !page->mFader) return false;
    return page->mFader->isActive() || page_manager::isSwitching();
}

bool BasePage::dispatchTouch(const TouchEvent& touch) {
    if (UIElement* forced = getForcedElement()) {
        // A forced element without a button, or whose button declines the touch, lets it go on to
        // the tree. hasProp is tested first, so getOrAddProp only fetches a button that is already
        // there.
        if (forced->hasProp<UIPButton>() && forced->getOrAddProp<UIPButton>()->onTouch(touch)) return true;
    }
    UIElement* root = getRoot();
    return root && UIElement::processTouch(root, touch);
}

UIElement* BasePage::getForcedElement() { return UIElement::pool().resolve(gForcedElement); }

void BasePage::setForcedElement(UIElement* elem) {
    BasePage* page = currentBasePage();
    // The element given up keeps no page as a listener: the page may go before it.
    if (UIElement* previous = getForcedElement(); previous && previous != elem && page) previous->removeListener(page);
    gForcedElement = elem ? UIElement::pool().handleOf(elem) : PoolHandle{};
    // The hasListener test keeps the page from being added twice, as when the element is the
    // page's root, which onCreate already listens to.
    if (elem && page && !elem->hasListener(page)) elem->addListener(page);
}

// A second call during the fade replaces the stored block, so the last target wins. Without a
// fader the switch is made directly and seconds is unused.
void BasePage::gotoPage(const PageParams& params, float seconds) {
    BasePage* page = currentBasePage();
    if (page && page->mFader) {
        copyText(page->mPendingName, sizeof(page->mPendingName), "GUIPage");
        page->mPendingParams = params;
        page->mHasPending = true;
        page->mFader->fadeIn(seconds);
        return;
    }
    page_manager::gotoPage("GUIPage", params);
}

// Makes no use of the fader. The script path is cut to 63 characters, and the record set here is
// the one onCreate of the new page reads back.
void BasePage::gotoPage(const char* name, const char* scriptPath, int32_t layer) {
    PageInitParams init;
    copyText(init.scriptPath, sizeof(init.scriptPath), scriptPath);
    init.layer = layer;
    PageParams params;
    params.setRecord(0, init);
    page_manager::gotoPage(name, params);
}

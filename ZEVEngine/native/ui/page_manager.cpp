#include "ZEVEngine/native/ui/page_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/notification.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/touch_event.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/ui/PagePrerequisites.h"

namespace {

constexpr size_t kMaxPageName = 32;

struct PopupRecord {
    Page* page = nullptr;
    bool pauseBelow = false;
    PopupListener* listener = nullptr;
    PageParams params;
};

Page* gCurrentPage = nullptr;
Page* gPageToGo = nullptr;
SimpleString<kMaxPageName> gPageNameToGo;
PageParams gPendingParams;
PageParams gCurrentParams;
SimpleArray<PopupRecord, page_manager::kMaxPopups> gPopups;

// Pages inside one of their own callbacks (update, touch, back key, notification, an engine event; a button or a
// script runs within them), innermost last. A closed page is torn down at once (its script side ends, it leaves
// every element it listens to) and its memory goes at the graveyard's sweep. Only the current page's teardown
// waits for its outermost callback: it closes the script state that callback runs on, and that point is known
// only here (a sweep may run inside the callback, between shutdown steps).
std::vector<Page*> gInCallback;
std::vector<Page*> gTeardownAfterCallback;

bool isInCallback(const Page* page) {
    return std::find(gInCallback.begin(), gInCallback.end(), page) != gInCallback.end();
}

// Listeners of popups taken off the stack, to be told once each popup's teardown ran, innermost last.
SimpleArray<PopupListener*, page_manager::kMaxPopups> gListenersToTell;

// A page that listens for popups' closes leaves their records at its end, and the closes still to be told: no
// listener is told after its own end.
void forgetListener(Page* page) {
    const PopupListener* listener = dynamic_cast<PopupListener*>(page);
    if (!listener) return;
    for (uint32_t i = 0; i < gPopups.size(); ++i)
        if (gPopups[i].listener == listener) gPopups[i].listener = nullptr;
    for (uint32_t i = 0; i < gListenersToTell.size(); ++i)
        if (gListenersToTell[i] == listener) gListenersToTell[i] = nullptr;
}

void release(Page* page) {
    page->delist();
    forgetListener(page);
    page->onDestroy();
    graveyard::bury(page);
}

// The current page goes when it is not inside a callback of its own, else when that callback has returned.
void destroyPage(Page*& page) {
    Page* gone = page;
    page = nullptr;
    if (!gone) return;
    if (!isInCallback(gone)) {
        release(gone);
        return;
    }
    gone->delist();
    gTeardownAfterCallback.push_back(gone);
}

// Ends a callback of the page; a current page closed meanwhile is torn down once its outermost callback returned.
void leaveCallback(Page* page) {
    gInCallback.pop_back();
    if (isInCallback(page)) return;
    const auto waiting = std::find(gTeardownAfterCallback.begin(), gTeardownAfterCallback.end(), page);
    if (waiting == gTeardownAfterCallback.end()) return;
    gTeardownAfterCallback.erase(waiting);
    release(page);
}

template <class Callback>
void callPage(Page* page, Callback&& callback) {
    const page_manager::CallbackScope scope(page);
    callback();
}

// Takes the record at index off the stack; the page's teardown runs and its listener is told at once, so what a
// script opens next finds the popup gone.
void closePopupAt(uint32_t index) {
    PopupRecord record = gPopups[index];
    for (uint32_t i = index; i + 1 < gPopups.size(); ++i) gPopups[i] = gPopups[i + 1];
    gPopups.resize(gPopups.size() - 1);
    const SimpleString<kMaxPageName> name(record.page->getName());
    const bool held = gListenersToTell.add(record.listener);
    release(record.page);
    if (!held) return;
    PopupListener* listener = gListenersToTell[gListenersToTell.size() - 1];
    gListenersToTell.resize(gListenersToTell.size() - 1);
    if (listener) listener->onPopupClosed(name.c_str(), &record.params);
}

// The registry's end of a page the manager shows: a popup closes, the current page (or the next one) goes.
bool endShownPage(lifetime::Registered& registered) {
    Page* page = &static_cast<Page&>(registered);
    if (page == gCurrentPage) {
        destroyPage(gCurrentPage);
        return true;
    }
    if (page == gPageToGo) {
        destroyPage(gPageToGo);
        return true;
    }
    for (uint32_t i = gPopups.size(); i-- > 0;) {
        if (gPopups[i].page != page) continue;
        closePopupAt(i);
        return true;
    }
    return false;
}

void onInputEvent(unsigned char event, void* data) {
    Page* top = page_manager::getTopPage();
    if (event == EVENT_TOUCH) {
        const auto* touch = static_cast<const TouchEvent*>(data);
        if (!touch || (touch->numChanged <= 0 && touch->kind < 3)) return;
        if (top && top->acceptsInput()) callPage(top, [top, touch] { top->onTouch(*touch); });
    } else if (event == EVENT_BACK_KEY) {
        if (top && top->acceptsInput()) callPage(top, [top] { top->onBack(); });
    }
}

void switchPage() {
    page_manager::closePopups(true);
    destroyPage(gCurrentPage);
    gCurrentParams = gPendingParams;
    const SimpleString<kMaxPageName> name = gPageNameToGo;
    gPageNameToGo = "";
    gPendingParams = PageParams{};
    gPageToGo = page_manager::createPage(name.c_str(), gCurrentParams);
}

}  // namespace

namespace page_manager {

CallbackScope::CallbackScope(Page* page) : mPage(page) { gInCallback.push_back(page); }

CallbackScope::~CallbackScope() { leaveCallback(mPage); }

void init() {
    vary::addHandler(&update, app::kAppQueue);
    event::subscribeHandler(EVENT_TOUCH, &onInputEvent);
    event::subscribeHandler(EVENT_BACK_KEY, &onInputEvent);
}

void shutdown() {
    vary::removeHandler(&update);
    event::unsubscribeHandler(EVENT_TOUCH, &onInputEvent);
    event::unsubscribeHandler(EVENT_BACK_KEY, &onInputEvent);
    while (gPopups.size() > 0) {
        Page* page = gPopups[gPopups.size() - 1].page;
        gPopups.resize(gPopups.size() - 1);
        release(page);
    }
    destroyPage(gCurrentPage);
    destroyPage(gPageToGo);
    gPageNameToGo = "";
}

void gotoPage(const char* name, const PageParams& params) {
    ZEV_ASSERT(name && *name && std::strlen(name) < kMaxPageName - 1);
    if (!name || !*name) return;
    gPageNameToGo = SimpleString<kMaxPageName>(name, static_cast<uint32_t>(std::min(std::strlen(name), kMaxPageName - 1)));
    gPendingParams = params;
}

Page* createPage(const char* name, const PageParams& params) {
    PageCreator* creator = PagePrerequisites::get(name);
    if (!creator) {
        ZEV_LOG_INFO("Error: Couldn't create page by name %s\n", name ? name : "");
        return nullptr;
    }
    Page* page = creator->create();
    if (!page) return nullptr;
    page->enlist("page", &endShownPage);
    page->setCreator(creator);
    if (const uint32_t configs = page->getConfigsToRefresh()) config::processDownloaded(configs);
    page->onCreate(params);
    return page;
}

Page* getCurrentPage() { return gCurrentPage; }
const PageParams& getCurrentPageParams() { return gCurrentParams; }
bool isSwitching() { return !gPageNameToGo.empty() || gPageToGo != nullptr; }

void showPopup(const char* name, const PageParams& params, bool pauseBelow, PopupListener* listener) {
    ZEV_ASSERT(gPopups.canAdd());
    if (!gPopups.canAdd()) return;
    Page* page = createPage(name, params);
    if (!page) return;
    // The popup's own creation may have opened others meanwhile.
    if (!gPopups.canAdd()) {
        ZEV_ASSERT(gPopups.canAdd());
        release(page);
        return;
    }
    PopupRecord* record = gPopups.add();
    record->page = page;
    record->pauseBelow = pauseBelow;
    record->listener = listener;
}

void closePopups(bool all) {
    while (gPopups.size() > 0) {
        closePopupAt(gPopups.size() - 1);
        if (!all) return;
    }
}

void closePopup(Page* page) {
    for (uint32_t i = gPopups.size(); i-- > 0;) {
        if (gPopups[i].page != page) continue;
        closePopupAt(i);
        return;
    }
}

Page* getTopPage() { return gPopups.size() > 0 ? gPopups[gPopups.size() - 1].page : gCurrentPage; }
int32_t getNumPopups() { return static_cast<int32_t>(gPopups.size()); }

Page* getPopup(int32_t index) {
    if (index < 0 || index >= getNumPopups()) return nullptr;
    return gPopups[static_cast<uint32_t>(index)].page;
}

Page* getNextPopup(Page* page) {
    if (!page) return getPopup(0);
    for (uint32_t i = 0; i < gPopups.size(); ++i)
        if (gPopups[i].page == page) return getPopup(static_cast<int32_t>(i) + 1);
    ZEV_ASSERT(!"Fail to iterate popups, current popup is invalid!");
    return nullptr;
}

void update(float seconds) {
    if (!gPageNameToGo.empty() && app::isActive()) {
        ZEV_ASSERT(!gPageToGo);
        if (PagePrerequisites::get(gPageNameToGo.c_str())) {
            switchPage();
        } else {
            // An unknown kind keeps the current page rather than leaving the screen empty.
            ZEV_LOG_INFO("Error: Couldn't create page by name %s\n", gPageNameToGo.c_str());
            gPageNameToGo = "";
            gPendingParams = PageParams{};
        }
    }
    if (gPageToGo) {
        destroyPage(gCurrentPage);
        gCurrentPage = gPageToGo;
        gPageToGo = nullptr;
    }
    bool paused = false;
    // A popup's update may close popups; walk by index from the top and re-check the bound.
    for (int32_t i = getNumPopups() - 1; i >= 0; --i) {
        if (i >= getNumPopups()) continue;
        Page* page = gPopups[static_cast<uint32_t>(i)].page;
        const bool pauseBelow = gPopups[static_cast<uint32_t>(i)].pauseBelow;
        callPage(page, [page, seconds] { page->update(seconds); });
        if (pauseBelow) {
            paused = true;
            break;
        }
    }
    if (Page* page = gCurrentPage; !paused && page) callPage(page, [page, seconds] { page->update(seconds); });
    const char* message = notification::getMessage();
    Page* top = getTopPage();
    bool taken = false;
    if (message && *message && top) callPage(top, [top, message, &taken] { taken = top->onNotification(message); });
    if (taken) notification::popMessage();
}

}  // namespace page_manager

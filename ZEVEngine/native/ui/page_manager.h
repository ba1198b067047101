#pragma once

#include "ZEVEngine/native/ui/Page.h"

// The current page and up to eight popups above it. A switch is requested at any time and carried out in the
// manager's next update of queue 0, only while the application is active; a switch closes every popup. Touches
// and the back key go to the top page only. Main thread only.
namespace page_manager {

constexpr int32_t kMaxPopups = 8;

void init();
void shutdown();

// Records a switch to the page kind with a copy of the parameters; a second call before the switch replaces it.
void gotoPage(const char* name, const PageParams& params);
// Makes a page by its creator's name and builds it; null (logged) for an unknown name.
Page* createPage(const char* name, const PageParams& params);
Page* getCurrentPage();
const PageParams& getCurrentPageParams();
bool isSwitching();

// Builds the popup and pushes it on top; a ninth popup is refused. The listener hears of its closing.
void showPopup(const char* name, const PageParams& params, bool pauseBelow, PopupListener* listener);
// Closes the top popup, or every popup with all.
void closePopups(bool all);
// Closes that popup wherever it is in the stack; a page that is no popup is ignored.
void closePopup(Page* page);
// The top popup, else the current page.
Page* getTopPage();
int32_t getNumPopups();
// Bottom = 0; null outside the stack.
Page* getPopup(int32_t index);
// Null gives the bottom popup; a popup gives the one above it (null for the top).
Page* getNextPopup(Page* page);

void update(float seconds);

// Held around a callback of the page that does not come through the manager (an engine event it subscribed to):
// the current page closed within it is torn down only when the scope ends (its teardown closes the script state).
class CallbackScope {
public:
    explicit CallbackScope(Page* page);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    Page* mPage;
};

}  // namespace page_manager

#pragma once

#include "ZEVEngine/native/ui/Page.h"

// The current page: a switch is requested at any time and carried out in the manager's next update of queue 0,
// only while the application is active. Main thread only.
namespace page_manager {

void init();
void shutdown();

// Records a switch to the page kind with a copy of the parameters; a second call before the switch replaces it.
void gotoPage(const char* name, const PageParams& params);
// Makes a page by its creator's name and builds it; null (logged) for an unknown name.
Page* createPage(const char* name, const PageParams& params);
Page* getCurrentPage();
const PageParams& getCurrentPageParams();
bool isSwitching();

void update(float seconds);

}  // namespace page_manager

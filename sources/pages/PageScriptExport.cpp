/*
 * Gives the Lua scripts functions to open pages, show and close popups, fade the current page and
 * ask which page is on top. Calls that open something pack their arguments into one PageInitParams
 * record with makeParams and hand it to BasePage or page_manager. Calls that act on an open page
 * look it up in page_manager and cast it to BasePage, so a missing page or one of another type
 * ends in a null result or no action. The two functions in page_export bind all this to script
 * names.
 */
#include "sources/pages/PageScriptExport.h"

#include <cstring>
#include <string>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/ui/page_manager.h"

namespace {

constexpr int32_t kParamLayer = 10000;

// Copies at most capacity - 1 characters and writes the closing zero itself, because strncpy adds
// none when the text fills its limit: 8 characters into a capacity of 8 leave 7 and the zero. A
// null text leaves the buffer as it was.
void copyText(char* out, size_t capacity, const char* text) {
    if (!text) return;
    std::strncpy(out, text, capacity - 1);
    out[capacity - 1] = 0;
}

// Fills record 0 of the page parameters. Callers without start data pass -1 as initType, which
// lies outside the 0 to 14 of InitPageType, and -1 as number.
PageParams makeParams(const char* path, int32_t layer, int32_t initType, const char* first, int32_t number,
                      const char* second, bool phantomArmy) {
    BasePage::PageInitParams init;
    copyText(init.scriptPath, sizeof(init.scriptPath), path);
    init.layer = layer;
    init.initType = initType;
    copyText(init.firstText, sizeof(init.firstText), first);
    init.number = number;
    copyText(init.secondText, sizeof(init.secondText), second);
    init.phantomArmy = phantomArmy;
    PageParams params;
    params.setRecord(0, init);
    return params;
}

// A script passes 0 to get the default length kFadeSeconds; other values go through unchanged, so
// 0.5 stays half a second.
float fadeSeconds(float seconds) { return seconds == 0.0f ? BasePage::kFadeSeconds : seconds; }

void gotoPageFromLUA(const char* path, int32_t layer) {
    BasePage::gotoPage(makeParams(path, layer, -1, "", -1, "", false), BasePage::kFadeSeconds);
}

void gotoPageFromLUAWithParam(const char* path, int32_t initType, const char* first, int32_t number,
                              const char* second) {
    BasePage::gotoPage(makeParams(path, kParamLayer, initType, first, number, second, false), BasePage::kFadeSeconds);
}

void gotoPageFromLUAWithParamWithPhantomArmy(const char* path, int32_t initType, const char* first, int32_t number,
                                             const char* second) {
    BasePage::gotoPage(makeParams(path, kParamLayer, initType, first, number, second, true), BasePage::kFadeSeconds);
}

void showPopupFromLUA(const char* path, int32_t layer, bool pauseBelow) {
    Page* top = page_manager::getTopPage();
    // A full page on top becomes the popup's listener. When the top is itself a popup, or is no
    // BasePage, the popup opens without one.
    PopupListener* listener = top && !top->isPopup() ? dynamic_cast<BasePage*>(top) : nullptr;
    page_manager::showPopup("PopupPage", makeParams(path, layer, -1, "", -1, "", false), pauseBelow, listener);
}

void closePopupFromLUA(bool all) { page_manager::closePopups(all); }

// Walks the open popups from the first, which a null argument to getNextPopup asks for, and
// compares root elements by address. Null when root is null or belongs to no open popup;
// closeConcretePopup then does nothing.
BasePage* popupByRoot(UIElement* root) {
    if (!root) return nullptr;
    for (Page* popup = page_manager::getNextPopup(nullptr); popup; popup = page_manager::getNextPopup(popup)) {
        auto* page = dynamic_cast<BasePage*>(popup);
        if (page && page->getRoot() == root) return page;
    }
    return nullptr;
}

void closeConcretePopup(UIElement* root) {
    if (BasePage* page = popupByRoot(root)) page_manager::closePopup(page);
}

// The name of the top page's root element, not of the page's kind; null when there is no top page,
// it is no BasePage or it has no root.
const char* getTopPageName() {
    auto* page = dynamic_cast<BasePage*>(page_manager::getTopPage());
    UIElement* root = page ? page->getRoot() : nullptr;
    return root ? root->getCharName() : nullptr;
}

// Asserts that the current page has a fader and still returns null without one, so the two callers
// test the pointer before they fade.
PageFader* currentFader() {
    auto* page = dynamic_cast<BasePage*>(page_manager::getCurrentPage());
    PageFader* fader = page ? page->getFader() : nullptr;
    ZEV_ASSERT(fader && "mFader");
    return fader;
}

void pageFadeIn(float seconds) {
    if (PageFader* fader = currentFader()) fader->fadeIn(fadeSeconds(seconds));
}

void pageFadeOut(float seconds) {
    if (PageFader* fader = currentFader()) fader->fadeOut(fadeSeconds(seconds));
}

void pageSetForceElement(UIElement* elem) { BasePage::setForcedElement(elem); }

// Kept outside getPublisherName because that function returns a pointer into this text, which has
// to outlive the call.
platform::PublisherName gPublisherName;

// The name of the platform's publisher; empty when the platform names none.
const char* getPublisherName() {
    int32_t publisher = platform::numPublishers;
    if (platform::getPublisher(&publisher)) platform::getPublisherName(publisher, gPublisherName);
    return gPublisherName.c_str();
}

}  // namespace

namespace page_export {

void exportPageClassAndPublisher() {
    luaExportClass<BasePage>({{"setBlocked", luaMethod<&BasePage::setBlocked>}});
    // getPublisherName leaves the text untouched when the platform reports no publisher, so it has
    // to start out empty.
    gPublisherName.clear();
    luaExportFunctions({{"web_getPublisherName", luaFunction<&getPublisherName>}});
}

void registerAll() {
    // The quoted names are what scripts call; renaming a C++ function here is harmless to them,
    // changing a string is not.
    luaExportFunctions({
        {"gotoPageFromLUA", luaFunction<&gotoPageFromLUA>},
        {"gotoPageFromLUAWithParam", luaFunction<&gotoPageFromLUAWithParam>},
        {"gotoPageFromLUAWithParamWithPhantomArmy", luaFunction<&gotoPageFromLUAWithParamWithPhantomArmy>},
        {"showPopupFromLUA", luaFunction<&showPopupFromLUA>},
        {"closePopupFromLUA", luaFunction<&closePopupFromLUA>},
        {"closeConcretePopup", luaFunction<&closeConcretePopup>},
        {"getTopPageName", luaFunction<&getTopPageName>},
        {"pageFadeIn", luaFunction<&pageFadeIn>},
        {"pageFadeOut", luaFunction<&pageFadeOut>},
        {"pageSetForceElement", luaFunction<&pageSetForceElement>},
        {"BasePage_getPopupByRoot", luaFunction<&popupByRoot>},
    });
    // Scripts see these numbers by name, so an entry's value has to match what the page code
    // expects for that start type.
    luaExportConstants("InitPageType", {
                                           {"tOwnStarBase", 0},
                                           {"tGuestStarBase", 1},
                                           {"tStarBaseForAttack", 2},
                                           {"tStarBaseForReplay", 3},
                                           {"tStarBaseForRevenge", 4},
                                           {"tStarBaseForDuelAttack", 5},
                                           {"tStarBaseForDuelReplay", 6},
                                           {"tStarBaseForTutorialAttack", 7},
                                           {"tDevStarBase", 8},
                                           {"tDevMission", 9},
                                           {"tDevStarBaseForAttack", 10},
                                           {"tStarBaseForRaidAttack", 11},
                                           {"tStarBaseForRaidReplay", 12},
                                           {"tStarBaseForWarAttack", 13},
                                           {"tStarBaseForWarReplay", 14},
                                       });
}

}  // namespace page_export

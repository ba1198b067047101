#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/ui/Page.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "sources/tools/PageFade.h"

// The game's script pages. A page loads its script, whose page table (the global named after the script file)
// builds the page's element tree in onCreate and hears of everything that happens to the page. "GUIPage" is a full
// screen that owns the script state and passes untaken touches to the map; "PopupPage" is stacked above it.
class BasePage : public Page,
                 public UIElement::Listener,
                 public event::Listener,
                 public PopupListener,
                 public PageFader::Listener,
                 public lifetime::LiveObject {
public:
    // The page start record kept in the parameter block.
    struct PageInitParams {
        char scriptPath[64] = {};
        int32_t layer = 0;
        int32_t initType = -1;
        char firstText[64] = {};
        char secondText[64] = {};
        int32_t number = 0;
        bool phantomArmy = false;
    };
    static constexpr float kFadeSeconds = 0.3f;

    void onCreate(const PageParams& params) override;
    void onDestroy() override;
    void update(float seconds) override;
    bool onButtonClicked(UIElement* source, const char* path) override;
    bool onCustomPropEvent(UIElement* source, const char* path, uint32_t propType, uint32_t eventId,
                           int64_t param) override;
    void onEvent(unsigned char event, void* data) override;
    void onPopupClosed(const char* popupName, const PageParams* params) override {}
    void onFadeDone(int32_t status) override;

    const char* getTableName() const { return mTableName; }
    // The page's root element; null once the script removed it.
    UIElement* getRoot() const { return UIElement::pool().resolve(mRootHandle); }
    PageFader* getFader() const { return mFader; }
    bool isBlocked() const { return mBlocked; }
    void setBlocked(bool blocked) { mBlocked = blocked; }

    // "scripts/ui/HUD.lua" -> "HUD": the path without folders and without everything from the first dot.
    static void tableNameOf(const char* path, char* out, size_t capacity);
    // Registers the page kinds with the page manager's registry; once per run.
    static void registerKinds();
    // Switches to a page kind with its script and layer, the other start fields at their defaults.
    static void gotoPage(const char* name, const char* scriptPath, int32_t layer);
    // Switches to "GUIPage" with the block: through a fade to black when the current page has a fader.
    static void gotoPage(const PageParams& params, float seconds);
    static UIElement* getForcedElement();
    static void setForcedElement(UIElement* elem);
    static int32_t getNumOpenPopups();

protected:
    // Touches are dropped while the current full page fades or a switch is pending.
    static bool touchesBlocked();
    // The forced element's button, then the tree; true when one of them took the touch.
    bool dispatchTouch(const TouchEvent& touch);
    void resizeRoot();
    // Held around every call into the page's scripts: what they make meanwhile comes from the page's part of each
    // share of the scripts.
    luaScriptMemory::PageScope scriptScope() const { return luaScriptMemory::PageScope(mInit.scriptPath); }

    char mTableName[64] = {};
    PoolHandle mRootHandle;
    PageFader* mFader = nullptr;
    bool mBlocked = false;
    PageInitParams mInit;

private:
    char mPendingName[32] = {};
    PageParams mPendingParams;
    bool mHasPending = false;
};

class GUIPage final : public BasePage {
public:
    void onCreate(const PageParams& params) override;
    void onDestroy() override;
    void onTouch(const TouchEvent& touch) override;
    void onBack() override;
    void onPopupClosed(const char* popupName, const PageParams* params) override;
};

class PopupPage final : public BasePage {
public:
    void onCreate(const PageParams& params) override;
    void onDestroy() override;
    bool isPopup() const override { return true; }
    void update(float seconds) override;
    void onTouch(const TouchEvent& touch) override;
    void onBack() override;
    void onEvent(unsigned char event, void* data) override;

private:
    void resizeForPopup();
    bool mPendingRootResize = false;
};

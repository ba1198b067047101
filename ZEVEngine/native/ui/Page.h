#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "ZEVEngine/native/core/touch_event.h"
#include "ZEVEngine/native/tools/uni_param.h"

// The parameter block a page is created with; the game stores its page start record in it.
using PageParams = UniParam<1024>;

class PageCreator;

// One whole screen, made by name through a registered creator. The page manager lists the pages it shows in the
// registry of live objects ("page"); a page leaves it when closed.
class Page : public lifetime::Registered {
public:
    virtual ~Page() = default;

    virtual void onCreate(const PageParams& params) = 0;
    virtual void onDestroy() = 0;
    virtual bool isPopup() const { return false; }
    virtual void update(float seconds) = 0;
    virtual void onTouch(const TouchEvent& touch) {}
    virtual void onBack() {}
    // Asked before every touch and back key.
    virtual bool acceptsInput() const { return true; }
    // Configuration documents (bit i = config type i) whose downloaded versions must be in place before onCreate.
    virtual uint32_t getConfigsToRefresh() const { return 0; }
    // A received notification text; true consumes it.
    virtual bool onNotification(const char* text) { return false; }
    virtual const char* const* getAtlases() const { return nullptr; }
    virtual int32_t getNumAtlases() const { return 0; }
    virtual const char* getTexturesFolder() const { return "textures"; }

    // The creator's name, "" without one.
    const char* getName() const;
    void setCreator(PageCreator* creator) { mCreator = creator; }
    void loadAtlases();
    void unloadAtlases();

private:
    PageCreator* mCreator = nullptr;
};

class PageCreator {
public:
    virtual const char* getName() const = 0;
    virtual Page* create() = 0;

protected:
    ~PageCreator() = default;
};

// Told when a popup it was given to closes.
class PopupListener {
public:
    virtual void onPopupClosed(const char* popupName, const PageParams* params) = 0;

protected:
    ~PopupListener() = default;
};

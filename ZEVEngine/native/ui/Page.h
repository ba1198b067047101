#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/uni_param.h"

// The parameter block a page is created with; the game stores its page start record in it.
using PageParams = UniParam<1024>;

class PageCreator;

// One whole screen, made by name through a registered creator.
class Page {
public:
    virtual ~Page() = default;

    virtual void onCreate(const PageParams& params) = 0;
    virtual void onDestroy() = 0;
    virtual bool isPopup() const { return false; }
    virtual void update(float seconds) = 0;

    // The creator's name, "" without one.
    const char* getName() const;
    void setCreator(PageCreator* creator) { mCreator = creator; }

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

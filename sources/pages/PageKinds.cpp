/*
 * Registers the page kinds GUIPage and PopupPage with PagePrerequisites, each through a static
 * creator object that makes a new page of its type. A name already present is skipped, so calling
 * registerKinds again adds nothing.
 */
#include "ZEVEngine/native/ui/PagePrerequisites.h"
#include "sources/pages/BasePage.h"

namespace {

template <class PageType>
class Creator final : public PageCreator {
public:
    explicit Creator(const char* name) : mName(name) {}
    const char* getName() const override { return mName; }
    Page* create() override { return new PageType; }

private:
    const char* mName;
};

Creator<GUIPage> gGUIPageCreator("GUIPage");
Creator<PopupPage> gPopupPageCreator("PopupPage");

}  // namespace

void BasePage::registerKinds() {
    for (PageCreator* creator : {static_cast<PageCreator*>(&gGUIPageCreator), static_cast<PageCreator*>(&gPopupPageCreator)})
        if (!PagePrerequisites::get(creator->getName())) PagePrerequisites::add(creator);
}

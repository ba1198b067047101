/*
 * Keeps one clip entry for the owner, removing and adding it again on each change once setup has
 * run.
 */
#include "ZEVEngine/native/ui/elems/props/UIPClipRect.h"

#include "ZEVEngine/native/ui/elems/props/ui_clip.h"

void UIPClipRect::setup(int32_t depth) {
    mDepth = depth;
    mSetUp = true;
    renew();
}

void UIPClipRect::renew() {
    ui_clip::remove(mClipId);
    if (mSetUp && mOwner) mClipId = ui_clip::add(mOwner, mDepth);
}

void UIPClipRect::releaseGraphics() {
    ui_clip::remove(mClipId);
    mSetUp = false;
}

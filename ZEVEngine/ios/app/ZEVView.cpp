/*
 * Holds what both graphics views share: the single current instance, the size, and the engine's
 * start and stop. initEngine brings up graphics through the subclass, completes the parameters and
 * starts the engine; invalidate undoes this in reverse.
 */
#include "ZEVEngine/ios/app/ZEVView.h"

#include "ZEVEngine/ios/app/device_id.h"
#include "ZEVEngine/ios/app/overlays.h"
#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/ios/app/shell_assert.h"
#include "ZEVEngine/ios/app/text/font_faces.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "frameworks/UIKit/UIWindow.h"

namespace {

ZEVView* gInstance = nullptr;

constexpr const char* kBundledFont = "fonts/default.ttf";

}  // namespace

ZEVView::ZEVView(const host::HostFolders& folders, int32_t width, int32_t height, float screenScale)
    : mFolders(folders), mWidth(width), mHeight(height), mContentScale(screenScale == 2.0f ? 2.0f : 1.0f) {
    // A second view may be made only after the first is invalidated or destroyed. The scale set
    // above is 1 or 2, so 3 becomes 1.
    ZEV_SHELL_FATAL_ASSERT(!gInstance);
    gInstance = this;
    setDefaultInitParams(mInitParams);
    resetUpdateClock();
}

ZEVView::~ZEVView() {
    dropBGTimers();
    if (gInstance == this) gInstance = nullptr;
}

ZEVView* ZEVView::get() { return gInstance; }

std::vector<uint8_t> ZEVView::getShownFrame() const {
    std::vector<uint8_t> frame = getLastFrame();
    host::drawOverlays(*this, frame, mWidth, mHeight);
    return frame;
}

bool ZEVView::initEngine() {
    setDefaultInitParams(mInitParams);
    mInitParams.renderApi = onInitGraphics();
    if (mInitParams.renderApi >= 3 || mInitParams.renderApi < 0) {
        ZEV_ASSERT(!"Fail to init graphics subsystem!");
        return false;
    }
    // Kept aside because fillInitParams is handed the whole structure; the API that onInitGraphics
    // really chose is put back after it.
    const int32_t renderApi = mInitParams.renderApi;
    host::fillInitParams(mFolders, host::loadOrCreateDeviceId(mFolders.documents), mInitParams);
    mInitParams.renderApi = renderApi;
    mInitParams.contentScale = mContentScale;
    mInitParams.inputScale = 1.0f;
    mInitParams.doubleTapSeconds = UIWindow::doubleClickSeconds();
    mInitParams.doubleTapRadius = UIWindow::doubleClickRadius();
    mIsAnimating = false;
    mIsDrawFrameDisabled = false;
    host::installViewHooks();
    // The shell's own texts fall back to the data's font where the system has no face for their font's name.
    host::font_faces::setBundledFont(mFolders.data + "/" + kBundledFont);
    app::init(mInitParams);
    TextureLoader::setPreferredExtension(".pvrtc");
    // Set after app::init, so invalidate shuts down only an engine that was started.
    mEngineStarted = true;
    return true;
}

void ZEVView::invalidate() {
    // A repeated call ends here, because the first one cleared the instance.
    if (gInstance != this) return;
    dropBGTimers();
    // The engine stops before the graphics are destroyed, so its shutdown still has a context or
    // device to release resources with.
    if (mEngineStarted) app::shutdown();
    mEngineStarted = false;
    onDestroyGraphics();
    gInstance = nullptr;
}

void ZEVView::layoutSubviews(int32_t width, int32_t height) {
    mWidth = width;
    mHeight = height;
}

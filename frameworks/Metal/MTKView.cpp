/*
 * Hands out one drawable per frame and recycles its texture. A texture moves from the current
 * drawable to the presented one, then to the spare, and from there into a new drawable.
 * Presentation is noticed lazily, when a drawable is next asked for, and a resize likewise takes
 * effect only then. The cached render pass follows the current drawable.
 */
#include "frameworks/Metal/MTKView.h"

#include <algorithm>

MTKView::MTKView(int32_t width, int32_t height, std::shared_ptr<MTLDevice> device)
    : mDevice(std::move(device)), mWidth(std::max(width, 1)), mHeight(std::max(height, 1)) {}

// Sizes below 1 become 1, and an unchanged size does not reach the delegate. The new size is
// stored first, so the delegate can already ask for a drawable of it.
void MTKView::setDrawableSize(int32_t width, int32_t height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == mWidth && height == mHeight) return;
    mWidth = width;
    mHeight = height;
    if (mDelegate) mDelegate->mtkViewDrawableSizeWillChange(*this, width, height);
}

void MTKView::retirePresented() {
    if (!mDrawable || !mDrawable->isPresented()) return;
    // Both counts must be 1: anyone still holding the older drawable or its texture would see the
    // next frame drawn over it.
    if (mPresented && mPresented.use_count() == 1 && mPresented->texture().use_count() == 1) {
        mSpare = mPresented->texture();
    }
    // The move leaves mDrawable null, which makes currentDrawable supply another.
    mPresented = std::move(mDrawable);
}

std::shared_ptr<CAMetalDrawable> MTKView::currentDrawable() {
    retirePresented();
    // A drawable of the old size is not reused after a resize.
    if (mDrawable && (int32_t(mDrawable->texture()->width()) != mWidth ||
                      int32_t(mDrawable->texture()->height()) != mHeight)) {
        mDrawable.reset();
    }
    if (mSpare && (int32_t(mSpare->width()) != mWidth || int32_t(mSpare->height()) != mHeight)) mSpare.reset();
    if (!mDrawable && mSpare) {
        mDrawable = std::make_shared<CAMetalDrawable>(std::move(mSpare));
        // The old descriptor still points at the previous drawable's texture.
        mPassDescriptor.reset();
    }
    if (!mDrawable && mDevice) {
        auto texture = mDevice->newTextureWithDescriptor(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
            MTLPixelFormatBGRA8Unorm, uint32_t(mWidth), uint32_t(mHeight)));
        if (!texture) return nullptr;
        mDrawable = std::make_shared<CAMetalDrawable>(std::move(texture));
        mPassDescriptor.reset();
    }
    return mDrawable;
}

std::shared_ptr<MTLRenderPassDescriptor> MTKView::currentRenderPassDescriptor() {
    auto drawable = currentDrawable();
    if (!drawable) return nullptr;
    // The same object is returned until the drawable is replaced, so a caller's changes to it last
    // that long.
    if (!mPassDescriptor) {
        mPassDescriptor = std::make_shared<MTLRenderPassDescriptor>();
        mPassDescriptor->colorAttachments[0].texture = drawable->texture();
        mPassDescriptor->colorAttachments[0].loadAction = MTLLoadActionClear;
    }
    return mPassDescriptor;
}

const std::shared_ptr<CAMetalDrawable>& MTKView::lastPresentedDrawable() {
    retirePresented();
    return mPresented;
}

void MTKView::draw() {
    if (mDelegate) mDelegate->drawInMTKView(*this);
}

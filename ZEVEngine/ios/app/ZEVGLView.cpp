/*
 * Runs the OpenGL ES side of the view: contexts, framebuffer, frame timer and presentation. The
 * timer calls drawFrame; setFramebuffer readies the target, and presentFramebuffer shows the
 * result on the layer and in the window. The framebuffer is made lazily, so a resize only has to
 * destroy it and replace the layer. The GL names double as state, zero meaning that there is none.
 * The loading context shares objects with the main one, which must therefore exist first.
 */
#include "ZEVEngine/ios/app/ZEVGLView.h"

#include <GLES2/gl2.h>

#include "frameworks/UIKit/UIWindow.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"

ZEVGLView::ZEVGLView(const host::HostFolders& folders, int32_t width, int32_t height)
    : ZEVView(folders, width, height), mLayer(width, height) {}

ZEVGLView::~ZEVGLView() {
    // invalidate shuts the engine down while this view's overrides can still be called; in the
    // base destructor they no longer could. The second call covers a view that is not the current
    // instance, for which invalidate returns early, and finds no context otherwise.
    invalidate();
    onDestroyGraphics();
}

int32_t ZEVGLView::onInitGraphics() {
    mLoadingContext.reset();
    onStopAnimation();
    mContext.reset(EAGLContext::create());
    if (!mContext) {
        ZEV_LOG_ERROR("Failed to create ES context\n");
        // initEngine takes 3 and above as failure and gives up before the engine starts.
        return 3;
    }
    if (!EAGLContext::setCurrentContext(mContext.get())) {
        ZEV_LOG_ERROR("Failed to set ES context current\n");
        mContext.reset();
        return 3;
    }
    return raOpenGLES;
}

void ZEVGLView::onDestroyGraphics() {
    onStopAnimation();
    if (!mContext) return;
    // The GL objects are deleted while their context still exists, since destroyFramebuffer has to
    // make it current.
    destroyFramebuffer();
    if (EAGLContext::getCurrentContext() == mContext.get()) EAGLContext::setCurrentContext(nullptr);
    mContext.reset();
}

void ZEVGLView::createFramebuffer() {
    if (!mContext || mDefaultFramebuffer) return;
    EAGLContext::setCurrentContext(mContext.get());
    glGenFramebuffers(1, &mDefaultFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mDefaultFramebuffer);

    glGenRenderbuffers(1, &mColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, mColorRenderbuffer);
    // The colour storage takes its size from the layer. That size is read back and reused for the
    // depth buffer, so both attachments match.
    mContext->renderbufferStorageFromDrawable(mLayer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &mFramebufferWidth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &mFramebufferHeight);
    if (Render* render = render::getRender()) render->setScreenSize(mFramebufferWidth, mFramebufferHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColorRenderbuffer);

    glGenRenderbuffers(1, &mDepthRenderBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, mDepthRenderBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, mFramebufferWidth, mFramebufferHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepthRenderBuffer);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) ZEV_LOG_ERROR("Failed to make complete framebuffer object %x\n", status);
}

void ZEVGLView::destroyFramebuffer() {
    if (!mContext) return;
    EAGLContext::setCurrentContext(mContext.get());
    if (mDefaultFramebuffer) glDeleteFramebuffers(1, &mDefaultFramebuffer);
    if (mColorRenderbuffer) glDeleteRenderbuffers(1, &mColorRenderbuffer);
    if (mDepthRenderBuffer) glDeleteRenderbuffers(1, &mDepthRenderBuffer);
    // Zeroed so that setFramebuffer sees there is none and creates it again, and so that a second
    // call deletes nothing.
    mDefaultFramebuffer = 0;
    mColorRenderbuffer = 0;
    mDepthRenderBuffer = 0;
}

void ZEVGLView::setFramebuffer() {
    if (!mContext || !EAGLContext::setCurrentContext(mContext.get())) return;
    if (!mDefaultFramebuffer) createFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, mDefaultFramebuffer);
}

bool ZEVGLView::presentFramebuffer() {
    if (!mContext || !EAGLContext::setCurrentContext(mContext.get())) return false;
    // The present call shows whichever renderbuffer is bound, and creation leaves the depth buffer
    // bound, so colour must be bound here.
    glBindRenderbuffer(GL_RENDERBUFFER, mColorRenderbuffer);
    const bool presented = mContext->presentRenderbuffer(mLayer);
    // The window gets the frame with overlays drawn in, not the layer's raw pixels.
    if (presented && getWindow()) getWindow()->present(getShownFrame().data(), mLayer.getWidth(), mLayer.getHeight());
    return presented;
}

void ZEVGLView::onStartAnimation() {
    // Stops any running timer first, so a repeated start, perhaps with a new interval, never
    // leaves two timers drawing.
    onStopAnimation();
    mDisplayLink = RunLoop::main().scheduleTimer(getFrameInterval(), true, [this] { drawFrame(); });
}

void ZEVGLView::onStopAnimation() {
    RunLoop::main().invalidate(mDisplayLink);
    mDisplayLink = 0;
}

void ZEVGLView::layoutSubviews(int32_t width, int32_t height) {
    ZEVView::layoutSubviews(width, height);
    // The old framebuffer was sized for the old layer. Once it is gone, the next setFramebuffer
    // builds one from the new layer and tells the renderer the new size.
    destroyFramebuffer();
    mLayer = EAGLLayer(width, height);
}

bool ZEVGLView::createGraphicsContextForLoading() {
    if (!mContext) {
        ZEV_LOG_ERROR("Failed to create ES loading context, main context does not exist!!!\n");
        return false;
    }
    // Drops an earlier loading context, so at most one exists at a time.
    releaseGraphicsContextForLoading();
    mLoadingContext.reset(EAGLContext::create(mContext.get()));
    if (!mLoadingContext) {
        ZEV_LOG_ERROR("Failed to create ES loading context!!!\n");
        return false;
    }
    if (!EAGLContext::setCurrentContext(mLoadingContext.get())) {
        ZEV_LOG_ERROR("Failed to setup ES loading context!!!\n");
        mLoadingContext.reset();
        return false;
    }
    return true;
}

bool ZEVGLView::releaseGraphicsContextForLoading() {
    if (EAGLContext::getCurrentContext()) {
        // Commands must be flushed before objects made in this context can be relied on in the one
        // that shares them.
        glFlush();
        const GLenum errCode = glGetError();
        if (errCode != GL_NO_ERROR) {
            ZEV_LOG_ERROR("OpenGL ES error 0x%x in file %s at line %d\n", errCode, __FILE__, __LINE__);
            ZEV_ASSERT(errCode == 0);
        }
    }
    if (!mLoadingContext) return true;
    // Worked out before the reset, while the pointer can still be compared. If another context is
    // current, or none, there is nothing to detach and the result is true.
    const bool cleared = EAGLContext::getCurrentContext() != mLoadingContext.get() ||
                         EAGLContext::setCurrentContext(nullptr);
    mLoadingContext.reset();
    if (!cleared) {
        ZEV_LOG_ERROR("Failed to reset ES loading context!!!\n");
        return false;
    }
    return true;
}

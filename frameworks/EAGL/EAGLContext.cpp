/*
 * Runs OpenGL ES 2 without a window through one process-wide surfaceless EGL display, and hands
 * finished frames to a layer in memory. Creating the first context opens the display; a context
 * must then be made current before it can allocate renderbuffer storage or present. The current
 * context is remembered per thread beside EGL's own record, and the two are changed together in
 * setCurrentContext.
 */
#include "frameworks/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <mutex>

#include "frameworks/Foundation/FrameworkHost.h"

namespace {

// Filled in only after every set-up step has succeeded, so EGL_NO_DISPLAY here means that opening
// failed.
struct Display {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
};

// Mirrors EGL's per-thread binding, so the wrapper object can be returned and not just the raw
// handle.
thread_local EAGLContext* tCurrent = nullptr;

// One surfaceless display for the process, opened on first use and kept until exit.
const Display* getDisplay() {
    static Display gDisplay;
    static std::once_flag gOnce;
    // Runs once even when it fails: the early returns count as completion, so later calls get null
    // without another attempt.
    std::call_once(gOnce, [] {
        // An extension entry point, so it is looked up at run time and may be missing.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            FW_LOG_ERROR("EGL: no eglGetPlatformDisplayEXT\n");
            return;
        }
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            FW_LOG_ERROR("EGL: the surfaceless display can't be initialised (0x%x)\n", eglGetError());
            return;
        }
        const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_DEPTH_SIZE, 16, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1 || !eglBindAPI(EGL_OPENGL_ES_API)) {
            FW_LOG_ERROR("EGL: no RGBA8 OpenGL ES 2 configuration (0x%x)\n", eglGetError());
            // Releases the initialised display, since its handle is not kept for later use.
            eglTerminate(display);
            return;
        }
        gDisplay.display = display;
        gDisplay.config = config;
    });
    return gDisplay.display == EGL_NO_DISPLAY ? nullptr : &gDisplay;
}

}  // namespace

// The caller owns the returned object and deletes it.
EAGLContext* EAGLContext::create(const EAGLContext* share) {
    const Display* display = getDisplay();
    if (!display) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display->display, display->config,
                                          share ? share->mEglContext : EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        FW_LOG_ERROR("EGL: context creation failed (0x%x)\n", eglGetError());
        return nullptr;
    }
    return new EAGLContext(context);
}

EAGLContext::~EAGLContext() {
    // Unbinding first keeps getCurrentContext on this thread from returning a destroyed object.
    if (tCurrent == this) setCurrentContext(nullptr);
    // The display can't be null here: a context is constructed only after getDisplay has
    // succeeded.
    eglDestroyContext(getDisplay()->display, mEglContext);
}

bool EAGLContext::setCurrentContext(EAGLContext* context) {
    const Display* display = getDisplay();
    if (!display) return false;
    const EGLContext egl = context ? context->mEglContext : EGL_NO_CONTEXT;
    // Both surfaces are absent because drawing targets framebuffer objects. On failure tCurrent
    // keeps its old value.
    if (!eglMakeCurrent(display->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl)) {
        FW_LOG_ERROR("EGL: make current failed (0x%x)\n", eglGetError());
        return false;
    }
    tCurrent = context;
    return true;
}

EAGLContext* EAGLContext::getCurrentContext() { return tCurrent; }

bool EAGLContext::renderbufferStorageFromDrawable(const EAGLLayer& layer) {
    // GL calls act on whichever context is current, so another one would receive the storage.
    // Empty sizes are refused before GL sees them.
    if (tCurrent != this || layer.mWidth <= 0 || layer.mHeight <= 0) return false;
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, layer.mWidth, layer.mHeight);
    return glGetError() == GL_NO_ERROR;
}

bool EAGLContext::presentRenderbuffer(EAGLLayer& layer) {
    if (tCurrent != this) return false;
    // Four bytes per RGBA8 pixel: a layer 2 wide and 3 high gives 8 bytes per row and 24 in total.
    const size_t rowBytes = size_t(layer.mWidth) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * size_t(layer.mHeight));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, layer.mWidth, layer.mHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Leaving before the layer is touched preserves its previous frame and present count.
    if (glGetError() != GL_NO_ERROR) return false;
    layer.mPresented.resize(bottomUp.size());
    // GL returns the bottom row first while the layer stores the top row first. With height 3, y =
    // 0 copies source row 2 and y = 2 copies row 0.
    for (int32_t y = 0; y < layer.mHeight; ++y) {
        std::copy_n(bottomUp.data() + rowBytes * size_t(layer.mHeight - 1 - y), rowBytes,
                    layer.mPresented.data() + rowBytes * size_t(y));
    }
    ++layer.mPresentCount;
    return true;
}

#pragma once

#include <cstdint>
#include <vector>

// Stand-in for the phone's OpenGL ES contexts: Mesa EGL on the surfaceless platform (llvmpipe). A context is
// current per thread; contexts made with a share context see each other's textures, buffers and programs.
// There is no window surface: drawing goes into framebuffer objects whose colour storage comes from a layer.

// The offscreen layer that backs a view: its size in pixels and the last presented frame, rows top-down RGBA8.
class EAGLLayer {
public:
    EAGLLayer(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}

    int32_t getWidth() const { return mWidth; }
    int32_t getHeight() const { return mHeight; }
    // The frame handed over by the last present; empty before the first.
    const std::vector<uint8_t>& getPresentedPixels() const { return mPresented; }
    int64_t getPresentCount() const { return mPresentCount; }

private:
    friend class EAGLContext;
    int32_t mWidth;
    int32_t mHeight;
    std::vector<uint8_t> mPresented;
    int64_t mPresentCount = 0;
};

class EAGLContext {
public:
    // A new OpenGL ES 2 context sharing objects with share (may be null); null when EGL refuses.
    static EAGLContext* create(const EAGLContext* share = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    // Makes context current on the calling thread; null clears the thread's current context.
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* getCurrentContext();

    // Gives the renderbuffer bound to GL_RENDERBUFFER RGBA8 storage of the layer's size.
    bool renderbufferStorageFromDrawable(const EAGLLayer& layer);
    // Copies the colour of the bound framebuffer into the layer, where the shell picks it up.
    bool presentRenderbuffer(EAGLLayer& layer);

private:
    explicit EAGLContext(void* eglContext) : mEglContext(eglContext) {}
    void* mEglContext;
};

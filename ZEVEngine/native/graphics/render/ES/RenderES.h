#pragma once

#include "ZEVEngine/native/graphics/Render.h"

// The OpenGL ES 2 renderer: the context is the platform view's, current on the main thread.
class RenderES final : public Render {
public:
    RenderES();

    int32_t getAPI() const override { return raOpenGLES; }
    void beginFrame() override;
    void setScreenSize(int32_t width, int32_t height) override;
    void setTextureFilter(int32_t min, int32_t mag) override;
    bool init() override;
    void setBlendMode(int32_t mode) override;
    void setBlendFunc(int32_t src, int32_t dst) override;
    void setDepthTest(bool enable, bool clearDepth) override;
    void setDepthWrite(bool enable) override;
    void setCullFace(bool enable) override;
    bool checkError(const char* file, int line) override;
};

namespace es {

Render* createRender();

}  // namespace es

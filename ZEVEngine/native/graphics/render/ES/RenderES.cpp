#include "ZEVEngine/native/graphics/render/ES/RenderES.h"

#include <GLES2/gl2.h>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/render/ES/gl_tables.h"

RenderES::RenderES() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ZEV_LOG_INFO("OpenGL: %s\n", version ? version : "null");
}

void RenderES::beginFrame() {
    Render::beginFrame();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    setBlendMode(bmNormal);
    RENDER_CHECK_ERROR(this);
}

void RenderES::setScreenSize(int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    Render::setScreenSize(width, height);
}

void RenderES::setTextureFilter(int32_t min, int32_t mag) {
    bool changed = false;
    if (min != mMinFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, es::glFilter(min));
        mMinFilter = min;
        changed = true;
    }
    if (mag != mMagFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, es::glFilter(mag));
        mMagFilter = mag;
        changed = true;
    }
    if (changed) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

bool RenderES::init() {
    if (!Render::init()) return false;
    glFrontFace(GL_CW);
    // The cache starts with depth test and depth writes on; GL starts with the test off. Make them agree, or the
    // first request for a depth test would be taken as already done.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    return RENDER_CHECK_ERROR(this);
}

void RenderES::setBlendMode(int32_t mode) {
    if (mode == mBlendMode) return;
    GLenum src = 0;
    GLenum dst = 0;
    es::glBlendFactors(mode, src, dst);
    setBlendFunc(int32_t(src), int32_t(dst));
    mBlendMode = mode;
}

void RenderES::setBlendFunc(int32_t src, int32_t dst) {
    if (src == mBlendSrc && dst == mBlendDst) return;
    glBlendFunc(GLenum(src), GLenum(dst));
    mBlendSrc = src;
    mBlendDst = dst;
    // Factors set directly belong to no mode: the next setBlendMode sets its own again.
    mBlendMode = numBlendModes;
}

void RenderES::setDepthTest(bool enable, bool clearDepth) {
    if (uint8_t(enable) != mDepthTest) {
        if (enable) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        mDepthTest = enable;
    }
    if (clearDepth) {
        // glClear obeys the depth mask: with writes off the clear would leave the old depths.
        setDepthWrite(true);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

void RenderES::setDepthWrite(bool enable) {
    if (uint8_t(enable) == mDepthWrite) return;
    glDepthMask(enable ? GL_TRUE : GL_FALSE);
    mDepthWrite = enable;
}

void RenderES::setCullFace(bool enable) {
    if (enable) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

bool RenderES::checkError(const char* file, int line) {
    const GLenum errCode = glGetError();
    if (errCode == GL_NO_ERROR) return true;
    ZEV_LOG_ERROR("OpenGL ES error 0x%x in file %s at line %d\n", errCode, file, line);
    ZEV_ASSERT(errCode == 0);
    return false;
}

namespace es {

Render* createRender() { return new RenderES; }

}  // namespace es

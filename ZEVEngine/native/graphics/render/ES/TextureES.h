/*
 * Declares a texture that owns one GL texture name from createImpl until its destructor.
 */
#pragma once

#include <GLES2/gl2.h>

#include "ZEVEngine/native/graphics/render/Texture.h"

// An OpenGL ES 2 texture; objects come from the pool "texture".
class TextureES final : public Texture {
public:
    // Longest side createImpl accepts, in pixels, whatever larger limit GL reports.
    static constexpr uint32_t kMaxSize = 2048;

    TextureES() = default;
    ~TextureES() override;

    bool updateSubImage(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const void* pixels) override;
    void bind(uint32_t unit) override;
    void unbind(uint32_t unit) override;
    void copyFromScreen(TexturePoint dstXY, TexturePoint dstDXDY, TexturePoint srcXY) override;
    void createImpl(uint32_t format, uint32_t width, uint32_t height, const void* pixels, uint32_t size) override;

    GLuint getGLName() const { return mGLName; }

private:
    // Reads mFormat, mWidth and mHeight, so they must be set before the call.
    void createGLTexture(const void* pixels, uint32_t size);

    // Zero means no texture has been made yet.
    GLuint mGLName = 0;
};

namespace es {

const TextureBackend* getTextureBackend();

}  // namespace es

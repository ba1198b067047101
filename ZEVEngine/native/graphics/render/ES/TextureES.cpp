/*
 * Uploads images into GL textures, padding uncompressed ones to power-of-two sizes, and updates
 * parts of them from memory or from the screen. getTextureBackend must run first with a current
 * context, as it builds the pool and asks GL for the size limit and PVRTC support. createImpl
 * checks its input, then createGLTexture uploads; failures land in mError, and updateSubImage
 * refuses to work once it is set. Uploads and copies borrow unit 0 and restore its texture, while
 * bind and unbind change a unit lastingly.
 */
#include "ZEVEngine/native/graphics/render/ES/TextureES.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/pool.h"

namespace {

struct GLFormat {
    GLenum internalFormat;  // 0: refused
    GLenum type;            // 0: compressed
};

// Indexed by the format value, so the rows must keep the order of the format enum. For
// uncompressed rows the first value also serves as the pixel format of the upload, since OpenGL ES
// 2 wants the two equal.
constexpr GLFormat kGLFormats[numFormats] = {
    {GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0},
};

MemoryPool<TextureES> gPool("texture");
GLint gMaxTextureSize = 0;
bool gHasPVRTC = false;

Texture* createTextureES() {
    if (!gPool.canObtain()) return nullptr;
    return new (gPool.obtain()) TextureES;
}

void destroyTextureES(Texture* texture) {
    auto* es = static_cast<TextureES*>(texture);
    es->~TextureES();
    gPool.remove(es);
}

// Zero until getTextureBackend has asked GL.
uint32_t getMaxTextureSizeES() { return uint32_t(gMaxTextureSize); }

void shutdownTextureES() { gPool.destroy(); }

bool canUploadES(uint32_t format) {
    if (format >= numFormats || kGLFormats[format].internalFormat == 0) return false;
    // Uncompressed formats pass at once; the compressed rows, whose type is 0, pass only if the
    // driver listed the PVRTC extension.
    return kGLFormats[format].type != 0 || gHasPVRTC;
}

const TextureBackend kBackend = {createTextureES, destroyTextureES, getMaxTextureSizeES, shutdownTextureES,
                                 canUploadES};

bool hasExtension(const char* name) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return false;
    const size_t length = std::strlen(name);
    // The list is separated by spaces and one name can begin another, so only whole words count: a
    // search for GL_IMG_texture_compression_pvrtc must not stop at
    // GL_IMG_texture_compression_pvrtc2, where the next character is '2'.
    for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + length, name)) {
        const bool starts = p == extensions || p[-1] == ' ';
        if (starts && (p[length] == ' ' || p[length] == 0)) return true;
    }
    return false;
}

// Turns 100 into 128, leaves 128 as it is and gives 1 for 0. v must not exceed 2^31, or p would
// wrap to zero and the loop would not end; createImpl passes at most kMaxSize.
uint32_t roundUpToPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rows of any width arrive packed; GL must not expect them padded to 4 bytes.
void setTightUnpacking() { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }

// Binds a texture on unit 0 for one operation and gives the unit its old texture back afterwards, so the
// renderer's record of what is bound stays true.
class Unit0Binding {
public:
    explicit Unit0Binding(GLuint texture) {
        glActiveTexture(GL_TEXTURE0);
        // The query answers for the active unit, so unit 0 has to be selected first.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &mPrevious);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    // Gives back the texture but not the active unit: unit 0 stays selected afterwards.
    ~Unit0Binding() { glBindTexture(GL_TEXTURE_2D, GLuint(mPrevious)); }
    Unit0Binding(const Unit0Binding&) = delete;
    Unit0Binding& operator=(const Unit0Binding&) = delete;

private:
    GLint mPrevious = 0;
};

}  // namespace

TextureES::~TextureES() {
    if (mGLName) glDeleteTextures(1, &mGLName);
}

void TextureES::createImpl(uint32_t format, uint32_t width, uint32_t height, const void* pixels, uint32_t size) {
    if (mGLName) {
        ZEV_LOG_ERROR("Create texture handle fail, because its already exists!\n");
        mError = teInvalidState;
        return;
    }
    // kMaxSize is itself a power of two, so padding can't push a side past it.
    if (width == 0 || height == 0 || width > kMaxSize || height > kMaxSize || format >= numFormats) {
        mError = teInvalidParam;
        return;
    }
    if (kGLFormats[format].internalFormat == 0) {
        mError = teInvalidFormat;
        return;
    }
    const uint32_t bitsPerPixel = Texture::getBitsPerPixel(format);
    const bool compressed = Texture::isCompressed(format);
    // At 32 bits per pixel, a 100 x 50 image needs 100 * 50 * 32 / 8 = 20000 bytes.
    const uint64_t needed = uint64_t(width) * height * bitsPerPixel / 8;
    if (!pixels || size < needed) {
        // The upload reads width x height pixels from the caller's buffer.
        mError = teInvalidParam;
        return;
    }
    const uint32_t potWidth = roundUpToPowerOfTwo(width);
    const uint32_t potHeight = roundUpToPowerOfTwo(height);
    // createGLTexture picks its table row by mFormat, so it is set before the upload; the failures
    // below put back numFormats, which updateSubImage takes as no format.
    mFormat = format;
    if (potWidth == width && potHeight == height) {
        mWidth = width;
        mHeight = height;
        createGLTexture(pixels, size);
        return;
    }
    // Compressed data is stored in blocks, not pixel rows, so the row-by-row padding below can't
    // be used on it.
    if (compressed) {
        mFormat = numFormats;
        mError = teNotPowerOfTwo;
        return;
    }
    const uint32_t bytesPerPixel = bitsPerPixel / 8;
    const uint32_t potSize = potWidth * potHeight * bytesPerPixel;
    auto* padded = static_cast<uint8_t*>(zev_malloc(potSize));
    if (!padded) {
        mFormat = numFormats;
        mError = teNotEnoughMemory;
        return;
    }
    // The added columns and rows are zero, not leftover memory.
    std::memset(padded, 0, potSize);
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows have different lengths in the two buffers: at 4 bytes per pixel, a 100 x 50 image
        // goes into 128 x 64, so row 1 moves from byte 400 to byte 512.
        std::memcpy(padded + size_t(y) * potWidth * bytesPerPixel, source + size_t(y) * width * bytesPerPixel,
                    size_t(width) * bytesPerPixel);
    }
    // The texture takes the padded size, so an image 100 wide covers only 100/128 of it, and later
    // bounds checks use 128.
    mWidth = potWidth;
    mHeight = potHeight;
    createGLTexture(padded, potSize);
    // glTexImage2D has copied the pixels by the time it returns, so the buffer can go.
    zev_free(padded);
}

void TextureES::createGLTexture(const void* pixels, uint32_t size) {
    const GLFormat& gl = kGLFormats[mFormat];
    glGenTextures(1, &mGLName);
    {
        Unit0Binding binding(mGLName);
        setTightUnpacking();
        if (gl.type == 0) {
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, gl.internalFormat, GLsizei(mWidth), GLsizei(mHeight), 0,
                                   GLsizei(size), pixels);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.internalFormat), GLsizei(mWidth), GLsizei(mHeight), 0,
                         gl.internalFormat, gl.type, pixels);
        }
    }
    const GLenum error = glGetError();
    // mGLName is kept on failure, so the destructor still deletes it and another createImpl is
    // refused.
    if (error == GL_OUT_OF_MEMORY) {
        app::onOutOfMemory();
        mError = teNotEnoughMemory;
    } else if (error != GL_NO_ERROR) {
        ZEV_LOG_ERROR("Fail to create texture, API Error code is '%d'\n", int(error));
        mError = teAPIError;
    }
}

bool TextureES::updateSubImage(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const void* pixels) {
    // The sums are made in 64 bits: x = 4294967295 with width 2 would wrap to 1 in 32 bits and
    // pass. The mFormat test also keeps the table lookup below in range.
    if (mError != teOK || mFormat >= numFormats || Texture::isCompressed(mFormat) || uint64_t(x) + width > mWidth ||
        uint64_t(y) + height > mHeight || !pixels) {
        return false;
    }
    const GLFormat& gl = kGLFormats[mFormat];
    {
        Unit0Binding binding(mGLName);
        setTightUnpacking();
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLsizei(width), GLsizei(height), gl.internalFormat,
                        gl.type, pixels);
    }
    if (glGetError() != GL_NO_ERROR) {
        // One GL error shuts off further updates, as mError is tested on entry.
        mError = teAPIError;
        return false;
    }
    return true;
}

void TextureES::bind(uint32_t unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, mGLName);
    const GLenum err = glGetError();
    ZEV_ASSERT(err == 0);
}

void TextureES::unbind(uint32_t unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TextureES::copyFromScreen(TexturePoint dstXY, TexturePoint dstDXDY, TexturePoint srcXY) {
    ZEV_ASSERT(dstDXDY.x <= mWidth && dstDXDY.y <= mHeight && dstXY.x <= mWidth && dstXY.y <= mHeight);
    // Also keeps mWidth - 1 and mHeight - 1 below from wrapping round at zero.
    if (mGLName == 0 || mWidth == 0 || mHeight == 0) return;
    const uint32_t x = std::min(dstXY.x, mWidth - 1);
    const uint32_t y = std::min(dstXY.y, mHeight - 1);
    // The clamped size, fitted to what remains of the texture from the destination position.
    const uint32_t width = std::min({dstDXDY.x, mWidth, mWidth - x});
    // In a texture 256 high, a copy of 100 rows to y = 200 is cut to 56.
    const uint32_t height = std::min({dstDXDY.y, mHeight, mHeight - y});
    if (width == 0 || height == 0) return;
    Unit0Binding binding(mGLName);
    // Reads the framebuffer bound now, with srcXY counted from its lower left corner.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(y), GLint(srcXY.x), GLint(srcXY.y), GLsizei(width),
                        GLsizei(height));
}

namespace es {

const TextureBackend* getTextureBackend() {
    if (gPool.capacity() == 0) {
        gPool.create(Texture::kMaxTextures);
        // Needs a current context, as does the extension query; both answers are kept for later
        // calls.
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gMaxTextureSize);
        gHasPVRTC = hasExtension("GL_IMG_texture_compression_pvrtc");
    }
    return &kBackend;
}

}  // namespace es

/*
 * Makes, registers and looks up named textures, while the back-end chosen in init does the GPU
 * work. The factories share one path: createTexture checks the name and makes a bare object,
 * createImpl fills it or an error code is stored, and addTexture puts it into an array sorted by
 * name. A failed image therefore still comes back as a registered texture whose error tells why.
 * The factories hold the lock over both steps, and the nested calls take it again, so it must be
 * recursive. init creates that lock and has to run before the rest.
 */
#include "ZEVEngine/native/graphics/render/Texture.h"

#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/graphics/render/ES/TextureES.h"
#include "ZEVEngine/native/graphics/render/MT/TextureMT.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

// Storage cost of one format, indexed by the format number. Entries with 0 bits make the size
// calculations give 0 bytes.
struct FormatInfo {
    uint32_t bitsPerPixel;
    bool compressed;
};

constexpr FormatInfo kFormats[numFormats] = {{32, false}, {16, false}, {24, false}, {16, false}, {2, true},
                                            {4, true},   {4, true},   {8, true},   {0, true},   {0, true},
                                            {4, true},   {4, true},   {5, true},   {8, true},   {8, true}};

// Indexed by error code, so the order must follow TextureError from teOK (0) to teUnknown (7).
constexpr const char* kErrorNames[] = {"OK",         "Invalid param", "Invalid format", "Size not power of two",
                                       "Not enough memory", "API error", "Invalid state", "Unknown"};

// The largest image of any back-end: 2,048 x 2,048 pixels of 32 bits.
constexpr uint64_t kMaxFillBytes = 2048ull * 2048ull * 4ull;

SimpleArray<Texture*, Texture::kMaxTextures> gTextures;
CriticalSection* gLock = nullptr;
const TextureBackend* gBackend = nullptr;
int32_t gTotalUseCount = 0;
// Reused by every text render; replaced only by a larger one.
constexpr uint32_t kTextBufferSize = 0x80000;
// Owned here and freed with zev_free; gTextBufferSize has to change together with it, as the text
// renderer is told both.
void* gTextBuffer = nullptr;
uint32_t gTextBufferSize = 0;

bool nameLess(const Texture* texture, const char* name) { return std::strcmp(texture->getName(), name) < 0; }

Texture** lowerBound(const char* name) {
    return std::lower_bound(gTextures.begin(), gTextures.end(), name, nameLess);
}

// The caller must hold gLock, since the search walks the shared array.
Texture* findLocked(const char* name) {
    Texture** where = lowerBound(name);
    return where != gTextures.end() && std::strcmp((*where)->getName(), name) == 0 ? *where : nullptr;
}

// Copies the bytes in the machine's own order, without needing an aligned address.
void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Every pixel of the buffer gets the colour in the format's own encoding; channel orders differ by format.
void fill(uint8_t* pixels, uint32_t numPixels, uint32_t format, uint32_t c) {
    // Only uncompressed formats may come here; their 32, 16, 24 and 16 bits give whole pixels of
    // 4, 2, 3 and 2 bytes.
    const uint32_t bytes = kFormats[format].bitsPerPixel / 8;
    for (uint32_t i = 0; i < numPixels; ++i) {
        uint8_t* p = pixels + size_t(i) * bytes;
        switch (format) {
            case tfRGBA8888:
                p[0] = uint8_t(c);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c >> 16);
                p[3] = uint8_t(c >> 24);
                break;
            case tfRGBA4444:
                // Keeps the high four bits of each byte, in the same order: 0x80402010 becomes
                // 0x8421.
                put16(p, uint16_t(((c >> 28) << 12) | (((c >> 20) & 0xF) << 8) | (((c >> 12) & 0xF) << 4) |
                                  ((c >> 4) & 0xF)));
                break;
            case tfRGB888:
                p[0] = uint8_t(c);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c >> 16);
                break;
            default:
                // Reached by tfRGB565 alone, as create turns compressed formats away. The top byte
                // is dropped and the others shrink to 5, 6 and 5 bits: 0x80402010 gives 8, 8 and
                // 2, packed as 0x4102.
                put16(p, uint16_t((((c >> 19) & 0x1F) << 11) | (((c >> 10) & 0x3F) << 5) | ((c >> 3) & 0x1F)));
                break;
        }
    }
}

}  // namespace

void Texture::destroy() { removeTexture(this); }

void Texture::init() {
    if (!gLock) gLock = createCriticalSection();
    CriticalSectionLock lock(gLock);
    // If the allocation fails the size stays 0, so the pointer and the size still agree.
    if (!gTextBuffer && (gTextBuffer = zev_malloc(kTextBufferSize))) gTextBufferSize = kTextBufferSize;
    const Render* render = render::getRender();
    if (render && render->getAPI() == raOpenGLES) {
        gBackend = es::getTextureBackend();
        return;
    }
    if (render && render->getAPI() == raMetal) {
        gBackend = mt::getTextureBackend();
        return;
    }
    ZEV_ASSERT(!"Fail to initialize! Unsupported render API detected!");
}

// Textures are removed first, while the back-end that frees them is still set. removeTexture takes
// the lock again inside this block, which relies on it being recursive.
void Texture::shutdown() {
    {
        CriticalSectionLock lock(gLock);
        if (gTextures.size() > 0) {
            ZEV_LOG_ERROR("Not all textures released while shutdown: %d\n", int(gTextures.size()));
            while (gTextures.size() > 0) removeTexture(gTextures[0]);
        }
        if (gBackend) gBackend->shutdown();
        gBackend = nullptr;
        zev_free(gTextBuffer);
        gTextBuffer = nullptr;
        gTextBufferSize = 0;
    }
    // Stands outside the block above, because the guard must have left the critical section before
    // that is destroyed.
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

// The result is not in the registry yet: the caller gives it an image or an error and then hands
// it to addTexture. The capacity and name checks stay true up to that point only if the caller
// holds the lock across both calls.
Texture* createTexture(const char* name) {
    CriticalSectionLock lock(gLock);
    if (!gBackend) {
        ZEV_LOG_ERROR("Fail to create texture! Texture subsystem not initialized!\n");
        return nullptr;
    }
    if (!name || !*name || std::strlen(name) > Texture::Name::capacity()) {
        ZEV_LOG_ERROR("Fail to create texture! Texture name is invalid!\n");
        return nullptr;
    }
    if (!gTextures.canAdd()) {
        ZEV_LOG_ERROR("Fail to create texture! Max number of  textures reached!\n");
        return nullptr;
    }
    if (findLocked(name)) {
        ZEV_LOG_ERROR("Fail to create texture! Texture with name '%s' already exist!\n", name);
        return nullptr;
    }
    Texture* texture = gBackend->create();
    if (!texture) {
        ZEV_LOG_ERROR("Fail to create texture with name '%s'!\n", name);
        return nullptr;
    }
    // Set before registration, because addTexture sorts by it.
    texture->mName = name;
    return texture;
}

// Checks capacity and name again, since the lock may have been free after createTexture. On
// failure it uses up the caller's reference, so the caller must not release the texture once more.
Texture* addTexture(Texture* texture) {
    if (!texture) return nullptr;
    CriticalSectionLock lock(gLock);
    Texture** where = lowerBound(texture->getName());
    if (!gTextures.canAdd()) {
        ZEV_ASSERT(!"!gTextures.canAdd()! Wtf?");
        texture->release();
        return nullptr;
    }
    if (where != gTextures.end() && std::strcmp((*where)->getName(), texture->getName()) == 0) {
        ZEV_LOG_WARNING("Attempt to add texture with duplicated name: '%s'\n", texture->getName());
        ZEV_ASSERT(!"!Duplicate texture! Wtf?");
        // The last release runs removeTexture on an object that was never listed. That logs an
        // error, leaves the registered namesake alone and still frees this one.
        texture->release();
        return nullptr;
    }
    gTextures.insert(where, texture);
    return texture;
}

void removeTexture(Texture* texture) {
    if (!texture) return;
    CriticalSectionLock lock(gLock);
    Texture** where = lowerBound(texture->getName());
    // The pointer must match as well as the position, because an unlisted texture can share its
    // name with a listed one.
    if (where == gTextures.end() || *where != texture) {
        ZEV_LOG_ERROR("Fail to remove texture from list! Texture with name '%s' not found!\n", texture->getName());
    } else {
        gTextures.removeAt(static_cast<uint32_t>(where - gTextures.begin()));
    }
    if (!gBackend) {
        ZEV_LOG_ERROR("Fail to remove texture with name '%s'! Texture subsystem not initialized!\n",
                      texture->getName());
        return;
    }
    // Must come before the free, so that the renderer does not keep a pointer to a dead texture.
    if (Render* render = render::getRender()) render->forgetBound(texture);
    gBackend->destroy(texture);
}

// Adds no reference; a caller that keeps the texture has to take its own.
Texture* Texture::get(const char* name) {
    if (!name || !*name) return nullptr;
    CriticalSectionLock lock(gLock);
    return findLocked(name);
}

Texture* Texture::create(uint32_t format, uint32_t width, uint32_t height, uint32_t fillColor, const char* name) {
    CriticalSectionLock lock(gLock);
    Texture* texture = createTexture(name && *name ? name : generateUniqueName("_tex_"));
    if (!texture) return nullptr;
    // The range test comes first, as it guards the table read after it. Compressed formats are
    // refused because fill writes pixel by pixel.
    if (format >= numFormats || kFormats[format].compressed) {
        texture->mError = teInvalidFormat;
    } else {
        // Counted in 64 bits: 65,536 x 65,536 pixels would wrap to 0 in 32 bits and pass for an
        // empty image. A 2,048 x 2,048 image of 32 bits is exactly at the limit and still gets a
        // buffer.
        const uint64_t numPixels = uint64_t(width) * height;
        const uint64_t size = numPixels * kFormats[format].bitsPerPixel / 8;
        uint8_t* pixels = nullptr;
        if (size > kMaxFillBytes) {
            // Beyond any back-end's limit: its createImpl refuses the size without a buffer to fill.
            texture->createImpl(format, width, height, nullptr, 0);
        } else if (size > 0 && !(pixels = static_cast<uint8_t*>(zev_malloc(uint32_t(size))))) {
            texture->mError = teNotEnoughMemory;
            app::onOutOfMemory();
        } else {
            // Colour 0 is all zero bits in each of these encodings, so memset gives the same
            // result as fill. With a zero width or height there is no buffer; memset is skipped
            // and fill loops zero times.
            if (fillColor == 0) {
                if (size > 0) std::memset(pixels, 0, size_t(size));
            } else {
                fill(pixels, uint32_t(numPixels), format, fillColor);
            }
            // The size is at most kMaxFillBytes here, so the cast to 32 bits loses nothing. The
            // buffer is freed right after, so the back-end must be done with the pixels when this
            // returns.
            texture->createImpl(format, width, height, pixels, uint32_t(size));
            zev_free(pixels);
        }
    }
    return addTexture(texture);
}

Texture* Texture::createFromLoader(const TextureLoader* loader, const char* name) {
    CriticalSectionLock lock(gLock);
    Texture* texture = createTexture(name && *name ? name : generateUniqueName("_tex_"));
    if (!texture) return nullptr;
    if (!loader || loader->getError() != 0) {
        texture->mError = teInvalidParam;
    } else {
        texture->createImpl(loader->getFormat(), loader->getWidth(), loader->getHeight(), loader->getPixels(),
                            loader->getSize());
        // Halved only after createImpl, so the GPU image keeps all its pixels while getWidth and
        // getHeight report half: 200 x 100 becomes 100 x 50.
        if (loader->isRetina()) {
            texture->mWidth >>= 1;
            texture->mHeight >>= 1;
        }
    }
    return addTexture(texture);
}

Texture* Texture::renderText(const TextRenderParams& params, uint32_t* textWidth, uint32_t* textHeight) {
    TextRenderResult result;
    const bool rendered = zev_freetype::renderText(params, gTextBuffer, gTextBufferSize, result);
    // Another pointer means the text did not fit and the renderer allocated a larger buffer, which
    // this class now owns. The swap comes before createTexture, so the new buffer is kept even
    // when no texture can be made.
    if (result.pixels && result.pixels != gTextBuffer) {
        ZEV_LOG_INFO("Text render buffer was enlarged from %d to %d bytes\n", int(gTextBufferSize),
                     int(result.bufferSize));
        zev_free(gTextBuffer);
        gTextBuffer = result.pixels;
        gTextBufferSize = result.bufferSize;
    }
    CriticalSectionLock lock(gLock);
    Texture* texture = createTexture(generateUniqueName("_txt_"));
    if (!texture) return nullptr;
    if (rendered && result.pixels) {
        // The size passed on counts four bytes per pixel of the bitmap, which may differ in size
        // from the text reported to the caller.
        texture->createImpl(result.format, result.bitmapWidth, result.bitmapHeight, result.pixels,
                            result.bitmapWidth * result.bitmapHeight * 4);
        // The out-values are written only on success, so after a failure they keep what the caller
        // put there.
        if (texture->mError == teOK) {
            if (textWidth) *textWidth = result.textWidth;
            if (textHeight) *textHeight = result.textHeight;
        }
    } else {
        texture->mError = teInvalidParam;
    }
    return addTexture(texture);
}

uint64_t Texture::getImageBytes() const {
    if (mFormat >= numFormats) return 0;
    // Multiplies before dividing, because some formats use less than a byte per pixel: 8 x 8 at 2
    // bits is 128 bits, or 16 bytes.
    return uint64_t{mWidth} * mHeight * kFormats[mFormat].bitsPerPixel / 8;
}

bool Texture::canUpload(uint32_t format) {
    CriticalSectionLock lock(gLock);
    // The range test protects the table read below and keeps unknown formats from the back-end.
    if (!gBackend || format >= numFormats) return false;
    return gBackend->canUpload ? gBackend->canUpload(format) : !kFormats[format].compressed;
}

const char* Texture::getErrorName(int32_t code) {
    if (code < 0 || code > teUnknown) return "Unknown error!";
    return kErrorNames[code];
}

bool Texture::isCompressed(uint32_t format) {
    CriticalSectionLock lock(gLock);
    ZEV_ASSERT(format < numFormats);
    // Tests the range again, so a bad format gives false rather than a read past the table even
    // where the assert does not stop.
    return format < numFormats && kFormats[format].compressed;
}

uint32_t Texture::getBitsPerPixel(uint32_t format) {
    CriticalSectionLock lock(gLock);
    ZEV_ASSERT(format < numFormats);
    return format < numFormats ? kFormats[format].bitsPerPixel : 0;
}

uint32_t Texture::getMaxTextureSize() {
    CriticalSectionLock lock(gLock);
    // Answers 0 while no back-end is set, so callers must not take the result as a usable limit
    // before init.
    return gBackend ? gBackend->getMaxTextureSize() : 0;
}

void Texture::_debugPrintAllTextures() {
    CriticalSectionLock lock(gLock);
    uint64_t total = 0;
    for (const Texture* texture : gTextures) {
        const uint32_t bpp = texture->mFormat < numFormats ? kFormats[texture->mFormat].bitsPerPixel : 0;
        const uint64_t bytes = uint64_t(bpp) * texture->mWidth * texture->mHeight / 8;
        total += bytes;
        ZEV_LOG_INFO("texture name: '%s', size: %dx%d, texture mem size: %d \n", texture->getName(),
                     int(texture->mWidth), int(texture->mHeight), int(bytes));
    }
    ZEV_LOG_INFO("total texture mem size: %d\n", int(total));
}

// The texture's count and the total rise together, and resetUseCounts clears both. A texture
// removed in between leaves its share in the total until then.
void Texture::incUseCount(Texture* texture) {
    ++texture->mUseCount;
    ++gTotalUseCount;
}

void Texture::resetUseCounts() {
    CriticalSectionLock lock(gLock);
    for (Texture* texture : gTextures) {
        texture->mUseCount = 0;
        // Back to -1, the value a new texture starts with, so ids given out before the reset do
        // not carry over.
        texture->mTextureUseId = -1;
    }
    gTotalUseCount = 0;
}

int32_t Texture::getTotalUseCount() { return gTotalUseCount; }

namespace texture_registry {

uint32_t getCount() {
    CriticalSectionLock lock(gLock);
    return gTextures.size();
}

// Indexes follow name order and shift when a texture is added or removed, so one is good only
// until the next change.
Texture* getAt(uint32_t index) {
    CriticalSectionLock lock(gLock);
    return index < gTextures.size() ? gTextures[index] : nullptr;
}

}  // namespace texture_registry

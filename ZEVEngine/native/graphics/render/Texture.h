#pragma once

#include <cstdint>

#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/simple_string.h"

class TextureLoader;
struct TextRenderParams;

enum TextureFormat : uint32_t {
    tfRGBA8888 = 0,
    tfRGBA4444 = 1,
    tfRGB888 = 2,
    tfRGB565 = 3,
    tfPVRTC2 = 4,
    tfPVRTC4 = 5,
    tfETC1 = 6,
    tfETC2 = 7,
    numFormats = 15
};

enum TextureError : int32_t {
    teOK = 0,
    teInvalidParam = 1,
    teInvalidFormat = 2,
    teNotPowerOfTwo = 3,
    teNotEnoughMemory = 4,
    teAPIError = 5,
    teInvalidState = 6,
    teUnknown = 7,
};

struct TexturePoint {
    uint32_t x;
    uint32_t y;
};

// A reference-counted GPU image with a unique name; all live in one registry guarded by a recursive lock.
// The creator holds the first reference; the last release unregisters and frees it.
class Texture : public RefCount, public lifetime::LiveObject {
public:
    static constexpr uint32_t kMaxTextures = 2048;
    using Name = SimpleString<64>;

    void destroy() override;

    virtual bool updateSubImage(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const void* pixels) = 0;
    virtual void bind(uint32_t unit) = 0;
    virtual void unbind(uint32_t unit) = 0;
    virtual void copyFromScreen(TexturePoint dstXY, TexturePoint dstDXDY, TexturePoint srcXY) = 0;
    // Makes the GPU image once; failures set the error.
    virtual void createImpl(uint32_t format, uint32_t width, uint32_t height, const void* pixels, uint32_t size) = 0;

    const char* getName() const { return mName.c_str(); }
    uint32_t getFormat() const { return mFormat; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    int32_t getError() const { return mError; }
    // Bytes of the image in its format (0 before it is made).
    uint64_t getImageBytes() const;
    // Loads of the texture as an atlas (Material::loadAtlas) not yet unloaded; each holds one reference, which
    // only its unload gives back, so an unload too many cannot take a reference a material holds.
    void countAtlasLoad() { ++mAtlasLoads; }
    bool uncountAtlasLoad() {
        if (mAtlasLoads == 0) return false;
        --mAtlasLoads;
        return true;
    }
    bool isAtlasLoaded() const { return mAtlasLoads > 0; }
    // Of those loads, the ones scripts made (Material.loadAtlas), which a script's unload can give back; the
    // count after the change. Uncounting the last takes the texture off the registry (Material::loadAtlasForScripts
    // lists it); false when scripts made none.
    uint32_t countScriptAtlasLoad() { return ++mScriptAtlasLoads; }
    bool uncountScriptAtlasLoad() {
        if (mScriptAtlasLoads == 0) return false;
        if (--mScriptAtlasLoads == 0) delist();
        return true;
    }
    // Forgets the scripts' loads, off the registry, and answers how many there were.
    uint32_t takeScriptAtlasLoads() {
        const uint32_t loads = mScriptAtlasLoads;
        mScriptAtlasLoads = 0;
        delist();
        return loads;
    }

    static void init();
    static void shutdown();

    static Texture* get(const char* name);
    // A registered texture filled with colour; null only when no object could be made.
    static Texture* create(uint32_t format, uint32_t width, uint32_t height, uint32_t fillColor, const char* name);
    // A registered texture of a loader's decoded image (halved sizes for an "@2x" file); null only when no
    // object could be made. A missing loader or one with an error gives error 1.
    static Texture* createFromLoader(const TextureLoader* loader, const char* name);
    // A new "_txt_" texture of a rendered text; on success the text's own size in pixels goes to the out-values.
    static Texture* renderText(const TextRenderParams& params, uint32_t* textWidth, uint32_t* textHeight);
    // The active back-end can make images of this format.
    static bool canUpload(uint32_t format);

    static const char* getErrorName(int32_t code);
    static bool isCompressed(uint32_t format);
    static uint32_t getBitsPerPixel(uint32_t format);
    static uint32_t getMaxTextureSize();
    static void _debugPrintAllTextures();

    // Per-frame use counts for sprite batching.
    static void incUseCount(Texture* texture);
    static void resetUseCounts();
    static int32_t getUseCount(const Texture* texture) { return texture->mUseCount; }
    static int32_t getTextureUseId(const Texture* texture) { return texture->mTextureUseId; }
    static void setTextureUseId(Texture* texture, int32_t id) { texture->mTextureUseId = id; }
    static int32_t getTotalUseCount();

protected:
    Texture() = default;
    ~Texture() override = default;

    Name mName;
    uint32_t mFormat = numFormats;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    int32_t mError = teOK;
    int32_t mUseCount = 0;
    int32_t mTextureUseId = -1;
    uint32_t mAtlasLoads = 0;
    uint32_t mScriptAtlasLoads = 0;

    friend Texture* createTexture(const char* name);
};

struct TextureBackend {
    Texture* (*create)();
    void (*destroy)(Texture* texture);
    uint32_t (*getMaxTextureSize)();
    void (*shutdown)();
    // Whether images of a format can be made; null: the uncompressed formats only.
    bool (*canUpload)(uint32_t format) = nullptr;
};

// The unregistered object of a new texture; null with a logged reason.
Texture* createTexture(const char* name);
// Registers a texture made by createTexture; on failure releases it once and answers null.
Texture* addTexture(Texture* texture);
void removeTexture(Texture* texture);

namespace texture_registry {

uint32_t getCount();
Texture* getAt(uint32_t index);

}  // namespace texture_registry

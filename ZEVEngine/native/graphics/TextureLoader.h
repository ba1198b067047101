#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
#include "ZEVEngine/native/tools/RefCount.h"
#include "ZEVEngine/native/tools/simple_string.h"

enum TextureLoaderError : int32_t {
    tleOK = 0,
    tleFileNotFound = 1,
    tleOpenError = 2,
    tleInvalidFormat = 3,
    tleInvalidData = 4,
    tleNotEnoughMemory = 5,
    tleNotPowerOfTwo = 6,
    tleNotSquare = 7,
    tleUnsupported = 8,
    tleUnknown = 9,
};

enum TextureLoaderType : uint32_t {
    tltPNG = 0,
    tltPVR = 1,
    tltATC = 2,
    tltASTC = 3,
    tltJPG = 4,
    tltWEBP = 5,
    tltDDS = 6,
    numTypes = 7,
};

// Finds texture files by name and decodes them. A loader carries its decoded image (or its error) from
// loadFile until the caller's release, which parks it, buffers freed, in a cache of 8 for reuse.
class TextureLoader : public RefCount {
public:
    using Path = SimpleString<512>;
    // Answers whether the file at the path may be reduced to 16 bits.
    using ConversionFilter = bool (*)(const char* path);

    static constexpr uint32_t kMaxParked = 8;
    // Decoded images wider or higher than this are refused as too large (no back-end takes more than 2,048).
    static constexpr uint32_t kMaxDecodedSide = 16384;
    // Bytes of a texture cache entry's header: format, width and height.
    static constexpr uint32_t kCacheHeaderSize = 12;

    // Resets the loader and parks it in the loader cache.
    void destroy() override;
    virtual uint32_t getType() const { return numTypes; }
    // Decodes the file data, which the loader takes over (a zev_malloc block).
    virtual void load(void* data, uint32_t size);
    // Decoded images of this loader go through the texture cache.
    virtual bool isCacheable() const { return false; }

    uint32_t getFormat() const { return mFormat; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    bool isRetina() const { return mRetina; }
    const void* getPixels() const { return mPixels; }
    uint32_t getSize() const { return mSize; }
    int32_t getError() const { return mError; }
    file::StorageType getStorage() const { return mStorage; }
    const char* getPath() const { return mPath.c_str(); }

    // Module start and end, run by render::init and render::shutdown.
    static void init();
    static void shutdown();

    // Finds and decodes an image: the name as given when it has an extension, else with the preferred
    // extension, ".webp" and ".png" in turn. The loader always carries its error; null only when no loader
    // exists for the extension. The caller releases it.
    static TextureLoader* loadFile(const char* name, const char* folder, file::StorageType storage);
    // A parked loader of the type or a new one; null for types without a loader.
    static TextureLoader* createLoader(uint32_t type);
    static const char* getErrorName(int32_t code);
    // The loader type of a path's extension; numTypes when the table has none.
    static uint32_t getTypeOfPath(const char* path);

    // The extension tried first (at most 7 characters); ".png" until the platform shell sets its own.
    static void setPreferredExtension(const char* extension);
    static const char* getPreferredExtension();
    // Whether "@2x" files are tried first.
    static void setRetinaEnabled(bool enabled);
    static bool isRetinaEnabled();
    // There are no half-size variants.
    static bool isHalfSizeEnabled();
    // The 16-bit reduction of decoded images and its veto per path (null: every path).
    static void setConversionEnabled(bool enabled);
    static void setConversionFilter(ConversionFilter filter);

protected:
    TextureLoader() = default;
    ~TextureLoader() override;

    // Takes over buffer (freed with the loader) and describes the image inside it.
    void setImage(void* buffer, uint32_t format, uint32_t width, uint32_t height, const void* pixels, uint32_t size);
    void setError(int32_t error) { mError = error; }
    void freeBuffer();

private:
    enum Ownership : int32_t {
        oOwnsBuffer = 0,
        oNoBuffer = 2,
    };

    void reset();
    void loadFromFile();
    bool loadFromCache();
    void storeInCache() const;
    void reduceTo16Bits();

    friend TextureLoader* loadByPath(const char* path, file::StorageType storage);

    uint32_t mFormat = numFormats;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    bool mRetina = false;
    const void* mPixels = nullptr;
    uint32_t mSize = 0;
    int32_t mOwnership = oNoBuffer;
    void* mBuffer = nullptr;
    int32_t mError = tleOK;
    file::StorageType mStorage = file::stData;
    Path mPath;
};

// Reduces packed RGBA 8-8-8-8 pixels to RGBA 4-4-4-4 (format 0 to 1) or RGB 8-8-8 to RGB 5-6-5 (2 to 3) in place,
// with ordered dithering; other formats are left alone. Answers the new format.
uint32_t ditherTo16Bits(uint8_t* pixels, uint32_t format, uint32_t width, uint32_t height);

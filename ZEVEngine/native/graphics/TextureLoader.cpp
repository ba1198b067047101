/*
 * Turns a texture name into a decoded image held by a loader. loadFile() builds the path and tries
 * other extensions, loadByPath() picks the loader by extension and chooses between the cache and
 * decoding, and loadFromFile() decodes, then reduces the image to 16 bits when that is switched
 * on. Failures travel in the loader's mError, while a null loader means that no decoder fits the
 * extension. Loaders no longer used are parked, without their image, for the next request of their
 * type. One lock guards the parked list and the global settings, so init() has to come first.
 */
#include "ZEVEngine/native/graphics/TextureLoader.h"

#include <cstring>

#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/TextureLoaders.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

struct ExtensionType {
    const char* extension;
    uint32_t type;
};

// Compared exactly, in this order.
constexpr ExtensionType kExtensionTypes[] = {
    {".png", tltPNG},  {".pvrtc", tltPVR}, {".atc", tltATC},   {".astc", tltASTC}, {".etc", tltPVR},
    {".etc2", tltPVR}, {".dds", tltDDS},   {".4444", tltPVR},  {".webp", tltWEBP}, {".jpg", tltJPG},
    {".jpeg", tltJPG},
};

// Indexed by error code up to tleUnknown, so the entries must keep the order of the error codes,
// with none left out.
constexpr const char* kErrorNames[] = {"OK",
                                       "File not found",
                                       "Error while opening file",
                                       "File has invalid format",
                                       "Invalid file data",
                                       "Not enough memory",
                                       "Size not power of two",
                                       "Size not square",
                                       "Unsupported for current configuration",
                                       "Unknown"};

// Extensions tried after the preferred one when a file is missing.
constexpr const char* kFallbackExtensions[] = {".webp", ".png"};

CriticalSection* gLock = nullptr;
SimpleString<8> gPreferredExtension(".png");
bool gRetinaEnabled = false;
bool gConversionEnabled = false;
TextureLoader::ConversionFilter gConversionFilter = nullptr;
SimpleArray<TextureLoader*, TextureLoader::kMaxParked> gParked;

// The extension of a name: from its last "." found from the second character on; "" when there is none.
const char* extensionOf(const char* name) {
    // An empty name has to stop here, because name + 1 would lie beyond its terminator. Starting
    // at the second character means that ".png" alone counts as a name without extension.
    if (!name || !*name) return "";
    const char* dot = findLastDot(name + 1);
    return *dot == '.' ? dot : "";
}

}  // namespace

TextureLoader::~TextureLoader() { freeBuffer(); }

// load() takes over the data: loadFromFile() does not free it afterwards, so an override must free
// or keep it.
void TextureLoader::load(void* data, uint32_t) { zev_free(data); }

void TextureLoader::freeBuffer() {
    // Only mBuffer is freed. mPixels may point into the middle of it, as it does for an image from
    // the cache.
    if (mOwnership == oOwnsBuffer) zev_free(mBuffer);
    mBuffer = nullptr;
    mPixels = nullptr;
    mSize = 0;
    mOwnership = oNoBuffer;
}

void TextureLoader::setImage(void* buffer, uint32_t format, uint32_t width, uint32_t height, const void* pixels,
                             uint32_t size) {
    // The old image is freed before the new one is stored, so the buffer passed in must not be the
    // one already held. The loader owns it from here on.
    freeBuffer();
    mBuffer = buffer;
    mOwnership = oOwnsBuffer;
    mFormat = format;
    mWidth = width;
    mHeight = height;
    mPixels = pixels;
    mSize = size;
}

void TextureLoader::reset() {
    freeBuffer();
    mError = tleOK;
    mWidth = 0;
    mHeight = 0;
    mFormat = numFormats;
    mRetina = false;
}

void TextureLoader::destroy() {
    // Resetting first frees the image, so parked loaders hold no pixels, and a reused one starts
    // with no error.
    reset();
    CriticalSectionLock lock(gLock);
    // A loader that is already parked is not added twice; otherwise two callers could be handed
    // the same one.
    for (TextureLoader* parked : gParked) {
        if (parked == this) return;
    }
    // When the list is full, its first entry is deleted to make room, which keeps the list within
    // kMaxParked.
    if (!gParked.canAdd()) {
        delete gParked[0];
        gParked.removeAt(0);
    }
    gParked.add(this);
}

void TextureLoader::init() {
    if (!gLock) gLock = createCriticalSection();
}

void TextureLoader::shutdown() {
    {
        // The inner block ends the lock's scope before the lock itself is destroyed below.
        CriticalSectionLock lock(gLock);
        for (TextureLoader* parked : gParked) delete parked;
        gParked.clear();
    }
    destroyCriticalSection(gLock);
    gLock = nullptr;
}

// Matching is case-sensitive: "hero.png" gives tltPNG, but "hero.PNG" gives numTypes, for which
// createLoader() logs an error and answers null.
uint32_t TextureLoader::getTypeOfPath(const char* path) {
    const char* extension = extensionOf(path);
    for (const ExtensionType& entry : kExtensionTypes) {
        if (std::strcmp(entry.extension, extension) == 0) return entry.type;
    }
    return numTypes;
}

TextureLoader* TextureLoader::createLoader(uint32_t type) {
    ZEV_ASSERT(type <= numTypes);
    {
        CriticalSectionLock lock(gLock);
        for (uint32_t i = 0; i < gParked.size(); ++i) {
            TextureLoader* parked = gParked[i];
            if (parked->getType() != type) continue;
            gParked.removeAt(i);
            // The caller gets one reference, which it gives back with release(). The rest of the
            // state was cleared when the loader was parked.
            parked->mRefCount = 1;
            return parked;
        }
    }
    switch (type) {
        case tltPNG:
            return new PNGTextureLoader();
        case tltPVR:
            return new PVRTextureLoader();
        case tltJPG:
            return new JPGTextureLoader();
        case tltWEBP:
            return new WEBPTextureLoader();
        default:
            ZEV_LOG_ERROR("Couldn't create loader, unknown type ('%d')!\n", int(type));
            return nullptr;
    }
}

const char* TextureLoader::getErrorName(int32_t code) {
    if (code < 0 || code > tleUnknown) return "Unknown error code!";
    return kErrorNames[code];
}

void TextureLoader::setPreferredExtension(const char* extension) {
    CriticalSectionLock lock(gLock);
    gPreferredExtension = extension ? extension : "";
}

const char* TextureLoader::getPreferredExtension() {
    CriticalSectionLock lock(gLock);
    return gPreferredExtension.c_str();
}

void TextureLoader::setRetinaEnabled(bool enabled) {
    CriticalSectionLock lock(gLock);
    gRetinaEnabled = enabled;
}

bool TextureLoader::isRetinaEnabled() {
    CriticalSectionLock lock(gLock);
    return gRetinaEnabled;
}

bool TextureLoader::isHalfSizeEnabled() { return false; }

void TextureLoader::setConversionEnabled(bool enabled) {
    CriticalSectionLock lock(gLock);
    gConversionEnabled = enabled;
}

void TextureLoader::setConversionFilter(ConversionFilter filter) {
    CriticalSectionLock lock(gLock);
    gConversionFilter = filter;
}

void TextureLoader::loadFromFile() {
    uint32_t size = 0;
    char* data = file::readData(mStorage, mPath, &size);
    // An empty file counts as a failure to open, and its buffer is freed here because load() never
    // gets it.
    if (!data || size == 0) {
        zev_free(data);
        mError = tleOpenError;
        return;
    }
    load(data, size);
    if (mError != tleOK) return;
    // A compressed image the back-end cannot upload is of no use here.
    if (mFormat < numFormats && Texture::isCompressed(mFormat) && !Texture::canUpload(mFormat)) {
        freeBuffer();
        mError = tleUnsupported;
        return;
    }
    reduceTo16Bits();
}

void TextureLoader::reduceTo16Bits() {
    {
        CriticalSectionLock lock(gLock);
        // The filter decides by path which images are reduced; without a filter, all are. It runs
        // with the lock held.
        if (!gConversionEnabled || (gConversionFilter && !gConversionFilter(mPath))) return;
    }
    if (mFormat != tfRGBA8888 && mFormat != tfRGB888) return;
    // The decoders' buffers hold only the pixels, so they may be rewritten in place.
    mFormat = ditherTo16Bits(static_cast<uint8_t*>(mBuffer), mFormat, mWidth, mHeight);
    // Two bytes per pixel remain: a 64 x 64 image shrinks from 16384 bytes in RGBA8888 to 8192.
    // The buffer keeps its allocated size; only mSize drops.
    mSize = mWidth * mHeight * 2;
}

bool TextureLoader::loadFromCache() {
    uint32_t size = 0;
    auto* data = static_cast<uint8_t*>(texture_cache::load(mStorage, mPath, &size));
    if (!data) return false;
    uint32_t header[3] = {};
    // Stays 0 unless the header holds together: a known, uncompressed format and sides within the
    // limit. The product is taken in 64 bits, so large sides cannot wrap. 256 x 128 at 16 bits per
    // pixel needs 65536 bytes.
    uint64_t pixelBytes = 0;
    if (size >= kCacheHeaderSize) {
        std::memcpy(header, data, kCacheHeaderSize);
        if (header[0] < numFormats && !Texture::isCompressed(header[0]) && header[1] <= kMaxDecodedSide &&
            header[2] <= kMaxDecodedSide) {
            pixelBytes = uint64_t(header[1]) * header[2] * Texture::getBitsPerPixel(header[0]) / 8;
        }
    }
    // The zero test comes first and also covers data shorter than the header, for which the
    // subtraction would wrap around.
    if (pixelBytes == 0 || size - kCacheHeaderSize < pixelBytes) {
        ZEV_LOG_ERROR("Cached texture '%s' is damaged, decoding it again\n", getPath());
        zev_free(data);
        // The damaged entry is removed, and the caller then decodes the file and stores a new one.
        texture_cache::remove(mStorage, mPath);
        return false;
    }
    // The whole block becomes the loader's buffer, with the pixels starting behind the header, so
    // nothing is copied.
    setImage(data, header[0], header[1], header[2], data + kCacheHeaderSize, uint32_t(pixelBytes));
    return true;
}

void TextureLoader::storeInCache() const {
    // Same order as loadFromCache() reads: format, width, height. The image is stored after any
    // reduction to 16 bits, so a cached one is not reduced again.
    const uint32_t header[3] = {mFormat, mWidth, mHeight};
    texture_cache::storeImage(mStorage, mPath, header, kCacheHeaderSize, mPixels, mSize);
}

TextureLoader* loadByPath(const char* path, file::StorageType storage) {
    const char* extension = extensionOf(path);
    TextureLoader* loader = TextureLoader::createLoader(TextureLoader::getTypeOfPath(path));
    if (!loader || loader->mError != tleOK) return loader;
    loader->mRetina = false;
    loader->mOwnership = TextureLoader::oNoBuffer;
    TextureLoader::Path filePath(path);
    if (TextureLoader::isRetinaEnabled() && *extension) {
        SimpleString<16> retinaExtension("@2x");
        retinaExtension += extension;
        TextureLoader::Path retinaPath(filePath);
        retinaPath.replace(extension, retinaExtension);
        if (file::isExists(storage, retinaPath)) {
            filePath = retinaPath;
            loader->mRetina = true;
        } else {
            filePath.replace("@2x", "");
        }
    }
    if (!file::isExists(storage, filePath)) {
        loader->mError = tleFileNotFound;
        return loader;
    }
    loader->mStorage = storage;
    loader->mPath = filePath;
    if (texture_cache::isEnabled() && loader->isCacheable()) {
        // A usable entry ends the load here. A missing or damaged one leads to decoding, and only
        // a result without error is stored.
        if (texture_cache::exists(storage, filePath) && loader->loadFromCache()) return loader;
        loader->mError = tleOK;
        loader->loadFromFile();
        if (loader->mError == tleOK) loader->storeInCache();
        return loader;
    }
    loader->loadFromFile();
    return loader;
}

TextureLoader* TextureLoader::loadFile(const char* name, const char* folder, file::StorageType storage) {
    if (!name) name = "";
    if (!folder) folder = "";
    // A name without folder stays relative to its storage.
    const char* separator = *folder ? "/" : "";
    Path path;
    // A name that brings its own extension is tried as it stands, with no fallback.
    if (*extensionOf(name)) {
        path.format("%s%s%s", folder, separator, name);
        return loadByPath(path, storage);
    }
    path.format("%s%s%s%s", folder, separator, name, getPreferredExtension());
    // With ".pvrtc" preferred, "hero" is tried as hero.pvrtc, then hero.webp, then hero.png. Other
    // errors, such as bad file data, stop the search. The last loader is returned even when it
    // failed, so callers check for null and then mError.
    TextureLoader* loader = loadByPath(path, storage);
    for (const char* extension : kFallbackExtensions) {
        // A preferred-format file the back-end cannot upload counts as missing.
        if (!loader || (loader->mError != tleFileNotFound && loader->mError != tleUnsupported)) break;
        // Each failed loader is released before the next attempt, so only the returned one is left
        // for the caller to release.
        loader->release();
        path.format("%s%s%s%s", folder, separator, name, extension);
        loader = loadByPath(path, storage);
    }
    return loader;
}

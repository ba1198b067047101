/*
 * Downloads pictures by URL into folders of Documents and finds them again on the next run.
 * requestImage puts an entry in gImages and starts the download, onImageDownloaded writes the
 * file, records it in gImageIndex and fires the event, and loadIndex rebuilds gImages from the
 * saved index at the next start. An entry whose file is not saved yet is in gImages only, so the
 * index names finished pictures. init has to run first, because saving and removing work on
 * gImageIndex.
 */
#include "sources/gameAPI/protocol/image_loader/image_loader.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

constexpr const char* kIndexFile = "il";
constexpr size_t kMaxName = 63;
constexpr size_t kMaxUrl = 511;
constexpr size_t kMaxFolder = 255;
constexpr size_t kMaxPath = 255;
constexpr size_t kMaxLastFileName = 127;
constexpr size_t kMaxExtension = 8;

struct ImageEntry {
    std::string name;
    std::string url;
    std::string folder;
    // Empty until saveEntry has written the file; isImageLoaded goes by this alone.
    std::string pathToFile;
    // Set by requestImage and not stored in the index: entries read by loadIndex start as false,
    // and purgeUnused drops them unless they are asked for before it runs.
    bool used = false;
};

std::vector<ImageEntry> gImages;
plist::Element* gImageIndex = nullptr;

// Null gives an empty string. Names have to be cut alike when stored and when looked up: a
// 70-character name is kept as its first 63, and isImageLoaded finds it because it cuts its
// argument the same way.
std::string cut(const char* text, size_t limit) { return text ? std::string(text, strnlen(text, limit)) : ""; }

// The pointer goes into gImages, so it holds only until an entry is added or removed.
ImageEntry* findEntry(const std::string& name) {
    for (ImageEntry& entry : gImages)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Only "<folder>/<file>" with two plain names is ever deleted: nothing outside the loader's folders of Documents.
bool isLoaderFilePath(const std::string& path) {
    const size_t slash = path.find('/');
    if (slash == std::string::npos) return false;
    return image_loader::isSafeFileName(path.substr(0, slash).c_str()) &&
           image_loader::isSafeFileName(path.substr(slash + 1).c_str());
}

void deleteImageFile(const std::string& path) {
    if (path.empty()) return;
    if (!isLoaderFilePath(path)) {
        ZEV_LOG_ERROR("Image file '%s' is outside the image folders, not deleted\n", path.c_str());
        return;
    }
    if (file::isExists(file::stDocuments, path.c_str())) file::remove(file::stDocuments, path.c_str());
    // Done even when the file is already gone, so a later picture under the same path does not
    // meet the old texture.
    texture_cache::remove(file::stDocuments, path.c_str());
}

void saveIndex() {
    if (!savePlistToFile(kIndexFile, file::stDocuments, gImageIndex, true))
        ZEV_LOG_ERROR("Fail to save the image index\n");
}

// The extension of the saved file: the URL's text from its last "." on, short and alphanumeric.
bool extensionOf(const std::string& url, std::string& extension) {
    const size_t dot = url.rfind('.');
    if (dot == std::string::npos) return false;
    extension = url.substr(dot);
    if (extension.size() < 2 || extension.size() > kMaxExtension) return false;
    for (size_t i = 1; i < extension.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(extension[i]))) return false;
    return true;
}

// Writes the file first and the index after it, so the index does not name a picture that failed
// to be written. On false the entry has no path, and onImageDownloaded removes it.
bool saveEntry(ImageEntry& entry, const void* bytes, uint32_t size) {
    if (!file::isDirectory(file::stDocuments, entry.folder.c_str()) &&
        !file::createDirectory(file::stDocuments, entry.folder.c_str()))
        return false;
    std::string extension;
    if (!extensionOf(entry.url, extension)) {
        ZEV_LOG_ERROR("Image '%s' has no usable extension in '%s'\n", entry.name.c_str(), entry.url.c_str());
        return false;
    }
    entry.pathToFile = (entry.folder + "/" + entry.name + extension).substr(0, kMaxPath);
    if (!file::writeData(file::stDocuments, entry.pathToFile.c_str(), bytes, size, true, false)) {
        entry.pathToFile.clear();
        return false;
    }
    plist::Elem index(gImageIndex);
    // An older record of the same name goes first, so that the name stays single in the index.
    index.removeElem(entry.name.c_str());
    plist::Elem child = index.addDict(entry.name.c_str());
    child.addString("dir", entry.folder.c_str());
    child.addString("url", entry.url.c_str());
    child.addString("path", entry.pathToFile.c_str());
    saveIndex();
    return true;
}

bool isValidChild(const plist::Elem& child) {
    const char* name = child.getName();
    const std::string folder = child.getElem("dir").getString("");
    const std::string path = child.getElem("path").getString("");
    if (!name || !image_loader::isSafeFileName(name) || !image_loader::isSafeFileName(folder.c_str())) return false;
    if (*child.getElem("url").getString("") == '\0' || !isLoaderFilePath(path)) return false;
    // The slash is part of the comparison: for the folder "news", "news/a.png" passes and
    // "newsold/a.png" does not.
    return path.compare(0, folder.size() + 1, folder + "/") == 0 && file::isExists(file::stDocuments, path.c_str());
}

// Rebuilds gImages from the index file. A missing file or one that is not a dictionary gives an
// empty index, so gImageIndex can be used afterwards. It only appends to gImages, which is why
// init clears the list first.
void loadIndex() {
    if (gImageIndex) plist::releaseElement(gImageIndex);
    gImageIndex = loadPlistFromFile(kIndexFile, file::stDocuments);
    if (gImageIndex && gImageIndex->getType() != plist::tDict) {
        plist::releaseElement(gImageIndex);
        gImageIndex = nullptr;
    }
    if (!gImageIndex) gImageIndex = plist::createElement(plist::tDict, nullptr, nullptr);
    plist::Elem index(gImageIndex);
    // The index advances only past a kept child: removeElemAt moves the next one into the same
    // position.
    for (int32_t i = 0; i < index.getNumElems();) {
        const plist::Elem child = index.getElemByIndex(i);
        if (isValidChild(child)) {
            ImageEntry entry;
            entry.name = cut(child.getName(), kMaxName);
            entry.url = cut(child.getElem("url").getString(""), kMaxUrl);
            entry.folder = cut(child.getElem("dir").getString(""), kMaxFolder);
            entry.pathToFile = cut(child.getElem("path").getString(""), kMaxPath);
            gImages.push_back(std::move(entry));
            ++i;
            continue;
        }
        // The path is read from the child, so the file is deleted before the child is removed.
        deleteImageFile(child.getElem("path").getString(""));
        index.removeElemAt(i);
    }
}

void purgeUnused() {
    // Only the own base's scripts decide what is unused; in another mode the pictures stay.
    if (gameAPI::profile::getStarBaseMode() != gameAPI::modeOwn || gImages.empty()) return;
    bool removed = false;
    for (size_t i = 0; i < gImages.size();) {
        if (gImages[i].used) {
            ++i;
            continue;
        }
        const std::string name = gImages[i].name;
        image_loader::removeImage(name.c_str());
        removed = true;
    }
    // removeImage changes the index in memory only, so one save covers the whole loop.
    if (removed) saveIndex();
}

}  // namespace

namespace image_loader {

void init() {
    gImages.clear();
    loadIndex();
    // Subscribed after the index is loaded, since the handler purges entries of that index.
    event::subscribeHandler(EVENT_GAME_SCRIPT_INTERFACE_READY, &onEvent);
}

void shutdown() {
    event::unsubscribeHandler(EVENT_GAME_SCRIPT_INTERFACE_READY, &onEvent);
    gImages.clear();
    if (gImageIndex) plist::releaseElement(gImageIndex);
    gImageIndex = nullptr;
}

bool isSafeFileName(const char* name) {
    if (!name || !file::isPlainFileName(name) || std::strstr(name, "..")) return false;
    for (const char* c = name; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) return false;
    return true;
}

bool isWebUrl(const char* url) {
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

std::string lastFileName(const char* url) {
    const std::string text = url ? url : "";
    if (text.size() < 2) return "";
    const size_t slash = text.rfind('/', text.size() - 2);
    if (slash == std::string::npos) return "";
    return text.substr(slash + 1, kMaxLastFileName);
}

bool requestImage(const char* folder, const char* name, const char* url) {
    if (!folder || !*folder || !name || !*name || !url || !*url) return false;
    if (!isSafeFileName(folder) || !isSafeFileName(name)) {
        ZEV_LOG_ERROR("Image '%s' in folder '%s' is refused: not a plain file name\n", name, folder);
        return false;
    }
    if (!isWebUrl(url)) {
        ZEV_LOG_ERROR("Image '%s' is refused: '%s' is not an http or https URL\n", name, url);
        return false;
    }
    const std::string key = cut(name, kMaxName);
    if (ImageEntry* entry = findEntry(key)) {
        // Only the last file names are compared, so the same picture moved to another host or
        // folder is not downloaded again. True can also mean that the file is still on its way;
        // isImageLoaded tells the difference.
        if (lastFileName(entry->url.c_str()) == lastFileName(url)) {
            entry->used = true;
            return true;
        }
        // Another file under a known name replaces the old picture, which keeps names unique in
        // gImages. The old file is gone before the new download starts.
        removeImage(key.c_str());
    }
    ImageEntry entry;
    entry.name = key;
    entry.url = cut(url, kMaxUrl);
    entry.folder = cut(folder, kMaxFolder);
    entry.used = true;
    // Started with the cut URL, the same text that onImageDownloaded later compares with.
    if (!network_stream::downloadData(entry.url.c_str(), &onImageDownloaded)) {
        ZEV_LOG_ERROR("Image '%s' cannot be downloaded from '%s'\n", key.c_str(), url);
        return false;
    }
    gImages.push_back(std::move(entry));
    return true;
}

bool isImageLoaded(const char* name) {
    const ImageEntry* entry = findEntry(cut(name, kMaxName));
    return entry && !entry->pathToFile.empty();
}

// The text belongs to the entry, so it must not be kept across calls that add or remove pictures.
const char* getImagePath(const char* name) {
    const ImageEntry* entry = findEntry(cut(name, kMaxName));
    ZEV_ASSERT(entry && !entry->pathToFile.empty() && "image && !image->pathToFile.empty()");
    return entry ? entry->pathToFile.c_str() : nullptr;
}

// Removes the index record, the file with its texture, and the entry. The index file is not
// written here: purgeUnused saves after its loop, and a replaced picture is written by the next
// saveEntry.
bool removeImage(const char* name) {
    const std::string key = cut(name, kMaxName);
    for (size_t i = 0; i < gImages.size(); ++i) {
        if (gImages[i].name != key) continue;
        plist::Elem(gImageIndex).removeElem(key.c_str());
        deleteImageFile(gImages[i].pathToFile);
        gImages.erase(gImages.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

void onImageDownloaded(const char* url, void* bytes, int64_t size, bool&) {
    if (!url || !bytes || size <= 0) return;
    for (ImageEntry& entry : gImages) {
        if (entry.url != url) continue;
        // Copied because removeImage erases the entry and an event handler may change the list.
        // For the same reason the function returns right after, without going on with the loop.
        const std::string name = entry.name;
        if (saveEntry(entry, bytes, static_cast<uint32_t>(size)))
            event::fire(EVENT_GAME_IMAGE_LOADED, const_cast<char*>(name.c_str()));
        else
            removeImage(name.c_str());
        return;
    }
}

void onEvent(unsigned char event, void*) {
    if (event == EVENT_GAME_SCRIPT_INTERFACE_READY) purgeUnused();
}

}  // namespace image_loader

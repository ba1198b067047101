// The content module's registry of archives, opening and closing them, and applying finished downloads.
#include <algorithm>
#include <cstring>

#include "ZEVEngine/native/common/content_internal.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/texture_cache.h"

namespace content {
namespace internal {

// Turns a raw pointer into shared ownership, so that a download can keep the entry alive after the
// registry forgets it. Only addresses are compared and the pointer is not followed; an
// unregistered one gives null.
std::shared_ptr<ContentInfo> findShared(const ContentInfo* content) {
    for (const auto& entry : state().contents) {
        if (entry.get() == content) return entry;
    }
    return nullptr;
}

// Drops the registry's reference. The entry dies here unless a download still shares it, so
// callers must not use the pointer afterwards.
void forget(const ContentInfo* content) {
    auto& contents = state().contents;
    contents.erase(std::remove_if(contents.begin(), contents.end(),
                                  [content](const auto& entry) { return entry.get() == content; }),
                   contents.end());
}

void updateMD5(ContentInfo& content) {
    // Set first so that a missing file, an archive that won't open and a failed MD5 all end with
    // the same "0".
    content.md5Value = "0";
    if (!file::isExists(file::stPersistentStorage, content.path)) return;
    // An archive that is already open is read through its existing handle, and only a handle
    // opened here is closed below.
    zip* archive = content.archive ? content.archive : file::zipOpen(file::stPersistentStorage, content.path, false);
    if (!archive) return;
    char md5[33];
    if (file::zipGetContentMD5(archive, md5)) content.md5Value = md5;
    if (!content.archive) file::zipClose(archive, false);
}

// Tells how many bytes of the temporary file can be kept. With 1000 bytes expected, a file of 400
// resumes at 400. A file of 1000 or more, or one whose size can't be read, is removed and the
// download starts at 0.
int32_t resumeOffsetOf(const DownloadInfo& download) {
    if (!file::isExists(file::stPersistentStorage, download.tempFile)) return 0;
    const int32_t size = file::getFileSize(file::stPersistentStorage, download.tempFile);
    if (size >= 0 && size < download.expectedSize) return size;
    file::remove(file::stPersistentStorage, download.tempFile);
    return 0;
}

namespace {

// Removing the broken file matters for the next attempt, which would otherwise find it on disk
// again.
bool validateOrRemove(const char* path) {
    if (file::validateZipFile(file::stPersistentStorage, path)) return true;
    ZEV_LOG_WARNING("Fail to validate file after download, trying to remove, file: '%s'\n", path);
    file::remove(file::stPersistentStorage, path);
    return false;
}

bool applyFullArchive(DownloadInfo& download) {
    ContentInfo& content = *download.content;
    // The path may include a folder from the configuration that doesn't exist yet:
    // "downloadable_content/maps/a.zip" needs "downloadable_content/maps" before the rename.
    const char* slash = std::strrchr(content.path, '/');
    if (slash) {
        SimpleString<256> folder(content.path.c_str(), static_cast<uint32_t>(slash - content.path.c_str()));
        const bool createPathResult = file::createDirectotyAtPath(file::stPersistentStorage, folder);
        ZEV_ASSERT(createPathResult);
    }
    // Must be tested before the rename, after which the file exists in either case. Only a
    // replaced archive can have left outdated textures in the cache.
    if (file::isExists(file::stPersistentStorage, content.path)) state().clearTextureCache = true;
    return file::rename(file::stPersistentStorage, download.tempFile, file::stPersistentStorage, content.path);
}

// The patch goes into a copy of the archive, which replaces the archive only once it validates.
bool applyPatch(DownloadInfo& download) {
    ContentInfo& content = *download.content;
    // Leaves room for the suffix: a path of up to 256 characters plus the 9 of ".patching" makes
    // 265.
    SimpleString<272> work;
    work.format("%s.patching", content.path.c_str());
    zip* target = nullptr;
    zip* patch = nullptr;
    if (file::isExists(file::stPersistentStorage, content.path) &&
        file::copy(file::stPersistentStorage, content.path, file::stPersistentStorage, work)) {
        target = file::zipOpen(file::stPersistentStorage, work, false);
        patch = target ? file::zipOpen(file::stPersistentStorage, download.tempFile, false) : nullptr;
    }
    // Reached with both handles null when the archive is missing or can't be copied, and with only
    // the target open when the patch won't open. The working copy goes, and the archive itself is
    // untouched.
    if (!target || !patch) {
        ZEV_LOG_WARNING("Downaloding complete, but couldn't open archive ('%s') for patch!\n", content.name.c_str());
        if (target) file::zipClose(target, false);
        file::remove(file::stPersistentStorage, work);
        return false;
    }
    const bool patched = file::zipApplyContentPatch(target, patch);
    // The close stands on the left of the && so that it runs even when patching failed; swapped, a
    // failed patch would leave the handle open.
    const bool committed = file::zipClose(target, patched) && patched;
    file::zipClose(patch, false);
    // The patch is used up whether or not it took effect, so a retry fetches it anew.
    file::remove(file::stPersistentStorage, download.tempFile);
    if (!committed) {
        ZEV_LOG_WARNING("Couldn't apply patch to archive ('%s')!\n", content.name.c_str());
        file::remove(file::stPersistentStorage, work);
        return false;
    }
    if (!validateOrRemove(work)) return false;
    state().clearTextureCache = true;
    return file::rename(file::stPersistentStorage, work, file::stPersistentStorage, content.path);
}

}  // namespace

// Checks a finished transfer from the cheapest test to the dearest, then installs it. The count
// covers this transfer only, without the bytes kept from an earlier one.
bool applyDownloadData(DownloadInfo& download, int64_t count) {
    ContentInfo& content = *download.content;
    // The file must not be swapped while a zip handle still reads from it.
    if (content.openCount > 0) {
        ZEV_LOG_WARNING("Couldn't patch target archive ('%s'), because it's open!\n", content.name.c_str());
        return false;
    }
    // Added in 64 bits, so a large count can't overflow. Resuming at 300 and receiving 700 gives
    // 1000, which must equal the expected size exactly. On a mismatch the temporary file stays,
    // and resumeOffsetOf decides later whether it is of use.
    const int64_t actual = download.resumeOffset + count;
    if (actual != download.expectedSize) {
        ZEV_LOG_WARNING("Couldn't process downloaded archive ('%s'), expected size (%d) does not match with actual (%d)!\n",
                        content.name.c_str(), download.expectedSize, static_cast<int32_t>(actual));
        return false;
    }
    // A broken download never takes the place of the archive on disk.
    if (!validateOrRemove(download.tempFile)) return false;
    return download.patch ? applyPatch(download) : applyFullArchive(download);
}

}  // namespace internal

using namespace internal;

ContentInfo* findContent(const char* name) {
    if (!name) return nullptr;
    // Callers such as addContentInfo already hold this lock, so the module relies on one that the
    // same thread can take again.
    CriticalSectionLock lock(state().lock);
    for (const auto& entry : state().contents) {
        // The comparison is case-sensitive. The returned pointer lasts only until the entry is
        // forgotten, which setup does to every archive that isn't open.
        if (std::strcmp(entry->name, name) == 0) return entry.get();
    }
    return nullptr;
}

ContentInfo* addContentInfo(const char* name, plist::Elem description) {
    CriticalSectionLock lock(state().lock);
    if (!name || !*name) {
        ZEV_LOG_ERROR("Couldn't add content, name is invalid!\n");
        return nullptr;
    }
    if (std::strlen(name) > ContentName::capacity()) {
        ZEV_LOG_ERROR("Content name '%s' is too long (max len is %u)!\n", name, ContentName::capacity());
        return nullptr;
    }
    if (!file::isPlainFileName(name)) {
        ZEV_LOG_ERROR("Couldn't add content, name '%s' is not a plain file name!\n", name);
        return nullptr;
    }
    // A known archive is returned as it is, and the new description is not read. The test comes
    // before the limit, so known names still resolve when the list is full.
    if (ContentInfo* known = findContent(name)) {
        ZEV_LOG_WARNING("Content with name '%s' already exists!\n", name);
        return known;
    }
    if (state().contents.size() >= ENGINE_CONTENT_MAX_NUM) {
        ZEV_LOG_ERROR("Couldn't add content '%s', the list is full!\n", name);
        return nullptr;
    }
    auto content = std::make_shared<ContentInfo>();
    content->name = name;
    content->require = description.getElem("require").getBool(false);
    const char* dir = description.getElem("dir").getString("");
    content->path = kContentFolder;
    content->path += "/";
    if (*dir) {
        // The folder comes from the configuration and is joined to the content folder, so it must
        // not climb out of it. Nothing has been registered yet, so returning here leaves the list
        // unchanged.
        if (!file::isSafeRelativePath(dir)) {
            ZEV_LOG_ERROR("Couldn't add content '%s', its folder '%s' leaves the content folder!\n", name, dir);
            return nullptr;
        }
        content->path += dir;
        content->path += "/";
    }
    content->path += name;
    content->path += ".zip";
    // Needs the finished path, and runs before the entry is listed so that md5Value is never empty
    // in the registry.
    updateMD5(*content);
    state().contents.push_back(content);
    return content.get();
}

// An archive added this way gets an empty description: it is not required and lies directly in the
// content folder. A null name passes through findContent and is refused by addContentInfo.
ContentInfo* getOrAddContent(const char* name) {
    CriticalSectionLock lock(state().lock);
    if (ContentInfo* known = findContent(name)) return known;
    return addContentInfo(name, plist::Elem());
}

bool hasContentFile(const char* name) {
    CriticalSectionLock lock(state().lock);
    if (!name || !*name) return false;
    // Asking about an unknown name registers it, which also computes its MD5 if the file exists.
    ContentInfo* content = getOrAddContent(name);
    return content && file::isExists(file::stPersistentStorage, content->path);
}

bool open(const char* name) {
    CriticalSectionLock lock(state().lock);
    if (!name || !*name) {
        ZEV_LOG_ERROR("Content name is invalid!\n");
        return false;
    }
    ContentInfo* content = getOrAddContent(name);
    if (!content) return false;
    // Opens are counted and share one zip handle. While the count is above 0, the archive is
    // neither patched, replaced nor deleted by an update, and setup keeps its entry.
    if (content->openCount > 0) {
        ++content->openCount;
        return true;
    }
    content->archive = file::zipOpen(file::stPersistentStorage, content->path, false);
    // The count is still 0 here, so a failed open needs no matching close.
    if (!content->archive) {
        ZEV_LOG_ERROR("Couldn't open content with name '%s', zip opening failed!\n", name);
        return false;
    }
    content->openCount = 1;
    return true;
}

void close(const char* name) {
    CriticalSectionLock lock(state().lock);
    if (!name || !*name) {
        ZEV_LOG_ERROR("Content name is invalid!\n");
        return;
    }
    ContentInfo* content = getOrAddContent(name);
    if (!content) {
        ZEV_LOG_ERROR("Couldn't close content with name '%s', because it's not exist!\n", name);
        return;
    }
    // A close without a matching open is ignored, so the count can't go below 0.
    if (content->openCount <= 0) return;
    if (--content->openCount == 0) {
        file::zipClose(content->archive, true);
        content->archive = nullptr;
    }
}

bool remove(const char* name) {
    CriticalSectionLock lock(state().lock);
    // Looks up without adding, as registering an unknown name only to forget it would be pointless
    // work.
    ContentInfo* content = findContent(name);
    if (!content) return false;
    if (content->openCount > 0) {
        // Folds all opens into one, so that the single close below releases the handle even if the
        // count was 3. The handle has to go before the file is deleted.
        content->openCount = 1;
        close(name);
    }
    if (file::isExists(file::stPersistentStorage, content->path)) file::remove(file::stPersistentStorage, content->path);
    forget(content);
    return true;
}

}  // namespace content

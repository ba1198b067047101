/*
 * Serves numbered read streams over two kinds of source, a disk file or an entry of a registered
 * archive, behind one set of calls. streamOpen tries the archives first for stData and falls back
 * to the disk, then stores a record that the other calls find by id under the file lock. Disk
 * streams seek directly; entry streams go through seekEntry, which reopens and reads forward.
 * initStreams has to run first, and streams over an archive must be closed before that archive is.
 */
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/file_internal.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace {

constexpr uint32_t kScratchSize = 128 * 1024;

// One open stream. After a successful open one of diskFile and entryFile is set and the other is
// null; archive and entryIndex are kept so that seekEntry can reopen the entry. position counts
// the bytes consumed and must move with the handle, because reads detect the end by comparing it
// with size.
struct Stream {
    int32_t id;
    FILE* diskFile;
    zip_file_t* entryFile;
    zip* archive;
    int32_t entryIndex;
    uint32_t position;
    int32_t size;
};

SimpleArray<Stream, file::kMaxStreams> gStreams;
// Counts up and is not tied to a slot in gStreams, because removal moves records to other slots.
int32_t gNextStreamId = 1;
// Target for bytes that seekEntry reads just to skip them. One buffer serves all streams, which
// works because seeks run under the file lock.
char* gScratch = nullptr;

// The pointer holds until the next removal, which may put another record in its place.
Stream* findStream(int32_t id) {
    for (Stream& stream : gStreams) {
        if (stream.id == id) return &stream;
    }
    return nullptr;
}

void closeHandles(Stream& stream) {
    if (stream.diskFile) std::fclose(stream.diskFile);
    if (stream.entryFile) zip_fclose(stream.entryFile);
    // Cleared so that a later close of the same record does not release a handle twice.
    stream.diskFile = nullptr;
    stream.entryFile = nullptr;
}

// The last record takes the removed one's place.
void removeStream(Stream& stream) {
    closeHandles(stream);
    // After this line the reference names the record that moved in, or no live record if it was
    // the last.
    gStreams.removeAtFast(static_cast<uint32_t>(&stream - gStreams.begin()));
}

bool openEntry(const char* path, Stream& stream) {
    file::ArchiveEntry entry;
    if (!file::findArchiveEntry(path, entry)) return false;
    zip_stat_t stat;
    if (!file::internal::statSizedEntry(entry.archive, static_cast<uint64_t>(entry.index), stat)) return false;
    stream.entryFile = zip_fopen_index(entry.archive, static_cast<uint64_t>(entry.index), 0);
    stream.archive = entry.archive;
    stream.entryIndex = static_cast<int32_t>(entry.index);
    // Fits, since statSizedEntry has refused sizes above 256 MiB.
    stream.size = static_cast<int32_t>(stat.size);
    return stream.entryFile != nullptr;
}

bool openDiskFile(const char* fullPath, Stream& stream) {
    stream.diskFile = std::fopen(fullPath, "rb");
    if (!stream.diskFile) return false;
    struct stat info;
    // Sizes and positions are handed out as int32_t, so a larger file is refused here instead of
    // being cut by the cast below.
    if (::fstat(fileno(stream.diskFile), &info) != 0 || info.st_size > INT32_MAX) {
        closeHandles(stream);
        return false;
    }
    stream.size = static_cast<int32_t>(info.st_size);
    return true;
}

// An archive entry cannot seek: a step back reopens it, then it is read forward to the target.
bool seekEntry(Stream& stream, uint32_t target) {
    // From position 300000 to 100000 the entry is reopened and 100000 bytes are skipped. From 0 to
    // 300000 the loop reads at most 131072, 131072 and 37856 bytes.
    if (target < stream.position) {
        zip_fclose(stream.entryFile);
        stream.entryFile = zip_fopen_index(stream.archive, static_cast<uint64_t>(stream.entryIndex), 0);
        stream.position = 0;
        // The old handle is already closed, so the record stays without one; streamRead and
        // closeHandles both check for that.
        if (!stream.entryFile) return false;
    }
    if (target > static_cast<uint32_t>(std::max(stream.size, 0)) || !gScratch) return false;
    while (stream.position < target) {
        uint32_t piece = std::min(kScratchSize, target - stream.position);
        zip_int64_t n = zip_fread(stream.entryFile, gScratch, piece);
        // Running out of data before the target is a failure. position has counted what was read,
        // so it still matches the handle.
        if (n <= 0) return false;
        stream.position += static_cast<uint32_t>(n);
    }
    return true;
}

}  // namespace

namespace file {

namespace internal {

void initStreams() {
    CriticalSectionLock lock(fileLock());
    gStreams.clear();
    if (!gScratch) gScratch = static_cast<char*>(zev_malloc(kScratchSize));
}

void shutdownStreams() {
    CriticalSectionLock lock(fileLock());
    // Streams still open at this point are a caller's mistake and assert; the loop below then
    // closes them anyway.
    ZEV_ASSERT(gStreams.empty());
    while (!gStreams.empty()) removeStream(gStreams[0]);
    zev_free(gScratch);
    gScratch = nullptr;
}

void closeStreamsOfArchive(zip* archive) {
    CriticalSectionLock lock(fileLock());
    // Runs from the back because removal fills the gap with the last record. Removing index 1 of 3
    // moves index 2 there, and that one has already been checked.
    for (int i = static_cast<int>(gStreams.size()) - 1; i >= 0; --i) {
        if (gStreams[i].archive != archive) continue;
        ZEV_LOG_WARNING("Stream %d closed: its zip archive is closing\n", gStreams[i].id);
        removeStream(gStreams[i]);
    }
}

}  // namespace internal

int32_t streamOpen(StorageType storage, const char* path, int32_t* size) {
    PathText fullPath;
    if (!getFullPath(storage, path, fullPath)) return 0;
    CriticalSectionLock lock(internal::fileLock());
    if (!gStreams.canAdd()) {
        ZEV_LOG_ERROR("Couldn't open stream at path '%s', limit reached (%d)\n", path, kMaxStreams);
        return 0;
    }
    Stream stream{0, nullptr, nullptr, nullptr, -1, 0, 0};
    if (!(storage == stData && openEntry(path, stream))) {
        // A failed openEntry may have left archive and entryIndex set. Without the reset,
        // closeStreamsOfArchive would close this disk stream along with an archive it does not
        // use.
        stream = Stream{0, nullptr, nullptr, nullptr, -1, 0, 0};
        if (!openDiskFile(fullPath, stream)) {
            ZEV_LOG_ERROR("Couldn't open stream at path '%s', file not found!\n", path);
            return 0;
        }
    }
    stream.id = gNextStreamId++;
    gStreams.add(stream);
    if (size) *size = stream.size;
    return stream.id;
}

int32_t streamRead(int32_t id, void* buffer, int32_t length) {
    CriticalSectionLock lock(internal::fileLock());
    Stream* stream = findStream(id);
    if (!stream) {
        ZEV_LOG_WARNING("Couldn't read stream next data, stream does not exists!\n");
        return -1;
    }
    if (!buffer || length <= 0) {
        ZEV_LOG_WARNING("Couldn't read stream next data, output buffer is not valid!\n");
        return 0;
    }
    // The regular end of data: 0 without a warning. An unknown id gives -1, and a read that yields
    // nothing before the end gives 0 with a warning.
    if (static_cast<int64_t>(stream->position) == stream->size) return 0;
    int64_t n = -1;
    if (stream->diskFile) {
        n = static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(length), stream->diskFile));
    } else if (stream->entryFile) {  // none after a failed reopen
        n = zip_fread(stream->entryFile, buffer, static_cast<zip_uint64_t>(length));
    }
    if (n <= 0) {
        ZEV_LOG_WARNING("Couldn't read stream data from %s, read error occured! Last stream pos is '%d'.\n",
                        stream->diskFile ? "file" : "zip", static_cast<int>(stream->position));
        return 0;
    }
    stream->position += static_cast<uint32_t>(n);
    return static_cast<int32_t>(n);
}

int32_t streamGetPosition(int32_t id, int32_t* size) {
    CriticalSectionLock lock(internal::fileLock());
    Stream* stream = findStream(id);
    if (!stream) {
        ZEV_LOG_WARNING("Couldn't get stream position, stream does not exists!\n");
        return -1;
    }
    if (size) *size = stream->size;
    return static_cast<int32_t>(stream->position);
}

bool streamSetPosition(int32_t id, int32_t position) {
    CriticalSectionLock lock(internal::fileLock());
    Stream* stream = findStream(id);
    if (!stream) {
        ZEV_LOG_WARNING("Couldn't rewind stream, stream does not exists!\n");
        return false;
    }
    // With a size of 100, position 150 becomes 100 and -5 becomes 0. For an empty source there is
    // no upper clamp, so a positive target goes on to the seek, where seekEntry refuses it.
    int32_t target = stream->size <= 0 ? position : std::clamp(position, 0, stream->size);
    if (target < 0) target = 0;
    if (static_cast<uint32_t>(target) == stream->position) return true;
    if (stream->diskFile) {
        int code = std::fseek(stream->diskFile, target, SEEK_SET);
        if (code != 0) {
            ZEV_LOG_WARNING("Couldn't set stream position, std file seek error! (code is '%d')\n", code);
            return false;
        }
        // Moved after the seek has succeeded, so a failed one leaves the old position recorded.
        stream->position = static_cast<uint32_t>(target);
        return true;
    }
    if (!seekEntry(*stream, static_cast<uint32_t>(target))) {
        ZEV_LOG_WARNING("Couldn't set stream position, zip file seek error!\n");
        return false;
    }
    return true;
}

bool streamClose(int32_t id) {
    CriticalSectionLock lock(internal::fileLock());
    Stream* stream = findStream(id);
    if (!stream) {
        ZEV_LOG_WARNING("Couldn't close stream, stream does not exists!\n");
        return false;
    }
    removeStream(*stream);
    return true;
}

}  // namespace file

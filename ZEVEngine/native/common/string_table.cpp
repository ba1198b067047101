/*
 * Turns "id;text" files into a lookup table backed by plain memory blocks. addFile copies both
 * strings of an entry into the file's own block, and insert puts pointers to them into an index
 * kept in strcmp order, which find searches by bisection. The index owns no text, so its pointers
 * hold until clear frees the blocks together.
 */
#include "ZEVEngine/native/common/string_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

namespace {

uint32_t alignUp4(uint32_t value) { return (value + 3u) & ~3u; }

// Copies the text, turning each backslash-n pair into a line feed; answers the bytes written with the NUL.
uint32_t copyText(char* out, const char* text, uint32_t length) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // The length check leaves a backslash in the last position as it is. A pair shrinks to one
        // character, so the output needs at most length + 1 bytes.
        if (text[i] == '\\' && i + 1 < length && text[i + 1] == 'n') {
            out[n++] = '\n';
            ++i;
        } else {
            out[n++] = text[i];
        }
    }
    out[n++] = 0;
    return n;
}

}  // namespace

StringTable::~StringTable() { clear(); }

void StringTable::clear() {
    mIndex.clear();
    for (uint32_t i = 0; i < mNumBlocks; ++i) zev_free(mBlocks[i]);
    mNumBlocks = 0;
}

bool StringTable::addFile(const char* data, uint32_t size, bool firstFile, const char* name) {
    if (!data || size < 4) {
        ZEV_LOG_ERROR("Strings file '%s' refused: %u bytes, fewer than 4\n", name, data ? size : 0);
        return false;
    }
    if (mNumBlocks >= kMaxFiles) return false;
    const char* end = data + size;
    if (const void* nul = std::memchr(data, 0, size)) {
        ZEV_LOG_ERROR("Strings file '%s' is damaged: a NUL byte at offset %u ends the text around it\n", name,
                      static_cast<uint32_t>(static_cast<const char*>(nul) - data));
    }
    uint32_t lines = static_cast<uint32_t>(std::count(data, end, '\n')) + 1;
    // Room for the worst case: a line gives at most one entry, and each of its two strings costs
    // up to 4 bytes beyond its characters (a NUL and 3 of padding), hence 8 per line.
    uint32_t blockSize = size + 8 * lines + 8;
    char* block = static_cast<char*>(zev_malloc(blockSize));
    if (!block) return false;
    std::memset(block, 0, blockSize);
    // Recorded before parsing, so clear frees the block whatever the file holds; a file without
    // entries still takes up a place.
    mBlocks[mNumBlocks++] = block;
    mIndex.reserve(mIndex.size() + lines);
    uint32_t entries = 0;

    // The id runs to the next ";", across line ends: a line without one joins the next line's id.
    uint32_t used = 0;
    const char* pos = data;
    while (pos < end) {
        const char* semicolon = static_cast<const char*>(std::memchr(pos, ';', static_cast<size_t>(end - pos)));
        if (!semicolon) {
            if (std::any_of(pos, end, [](char c) { return !std::isspace(static_cast<unsigned char>(c)); })) {
                ZEV_LOG_ERROR("Strings file '%s' is damaged: its last %u bytes hold no ';' and are dropped\n", name,
                              static_cast<uint32_t>(end - pos));
            }
            break;
        }
        const char* textBegin = semicolon + 1;
        const char* lineEnd =
            static_cast<const char*>(std::memchr(textBegin, '\n', static_cast<size_t>(end - textBegin)));
        if (!lineEnd) lineEnd = end;
        const char* textEnd = lineEnd > textBegin && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        const auto idLength = static_cast<uint32_t>(semicolon - pos);
        if (idLength > localization::kMaxIdLength) {
            ZEV_LOG_ERROR("String ids length is too long (%d)!\n", static_cast<int>(idLength));
            ZEV_ASSERT(!"ids length > 128");
        } else {
            char* id = block + used;
            // The memset above supplies the NUL after the id. For "ab;Hi" the id takes bytes 0 to
            // 2, the text starts at 4 and used ends at 8.
            std::memcpy(id, pos, idLength);
            used = alignUp4(used + idLength + 1);
            char* text = block + used;
            used = alignUp4(used + copyText(text, textBegin, static_cast<uint32_t>(textEnd - textBegin)));
            insert(id, text, firstFile);
            ++entries;
        }
        pos = lineEnd;
        while (pos < end && (*pos == '\r' || *pos == '\n')) ++pos;
    }
    if (entries == 0) ZEV_LOG_ERROR("Strings file '%s' holds no entry\n", name);
    return true;
}

bool StringTable::idLess(const Entry& entry, const char* id) { return std::strcmp(entry.id, id) < 0; }

// Keeps the index sorted and its ids unique. A replaced text leaves the id pointing into the older
// file's block, so one entry can span two blocks and they cannot be freed singly.
void StringTable::insert(const char* id, const char* text, bool firstFile) {
    auto it = std::lower_bound(mIndex.begin(), mIndex.end(), id, &idLess);
    if (it != mIndex.end() && std::strcmp(it->id, id) == 0) {
        if (firstFile)
            ZEV_LOG_WARNING("String with ids '%s' already exists!\n", id);
        else
            it->text = text;
        return;
    }
    mIndex.insert(it, Entry{id, text});
}

const char* StringTable::find(const char* id) const {
    if (!id || !*id) return nullptr;
    auto it = std::lower_bound(mIndex.begin(), mIndex.end(), id, &idLess);
    return it != mIndex.end() && std::strcmp(it->id, id) == 0 ? it->text : nullptr;
}

#include "ZEVEngine/native/common/string_table.h"

#include <algorithm>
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

bool isBlank(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p)
        if (*p != '\r') return false;
    return true;
}

}  // namespace

StringTable::~StringTable() { clear(); }

void StringTable::clear() {
    mIndex.clear();
    for (uint32_t i = 0; i < mNumBlocks; ++i) zev_free(mBlocks[i]);
    mNumBlocks = 0;
}

bool StringTable::addFile(const char* data, uint32_t size, bool firstFile) {
    if (!data || size < 4 || mNumBlocks >= kMaxFiles) return false;
    const char* end = data + size;
    uint32_t lines = static_cast<uint32_t>(std::count(data, end, '\n')) + 1;
    uint32_t blockSize = size + 8 * lines + 8;
    char* block = static_cast<char*>(zev_malloc(blockSize));
    if (!block) return false;
    std::memset(block, 0, blockSize);
    mBlocks[mNumBlocks++] = block;
    mIndex.reserve(mIndex.size() + lines);

    uint32_t used = 0;
    const char* line = data;
    while (line < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        if (!lineEnd) lineEnd = end;
        const char* textEnd = lineEnd > line && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        const char* semicolon = std::find(line, textEnd, ';');
        if (semicolon == textEnd) semicolon = nullptr;
        uint32_t idLength = semicolon ? static_cast<uint32_t>(semicolon - line) : 0;
        if (!semicolon) {
            // A line without an id separator is refused on its own; it never joins the next line.
            if (!isBlank(line, textEnd))
                ZEV_LOG_WARNING("String table line without ';' skipped: '%.*s'\n", static_cast<int>(textEnd - line),
                                line);
        } else if (idLength > localization::kMaxIdLength) {
            ZEV_LOG_ERROR("String ids length is too long (%d)!\n", static_cast<int>(idLength));
            ZEV_ASSERT(!"ids length > 128");
        } else {
            char* id = block + used;
            std::memcpy(id, line, idLength);
            used = alignUp4(used + idLength + 1);
            char* text = block + used;
            used = alignUp4(used + copyText(text, semicolon + 1, static_cast<uint32_t>(textEnd - semicolon - 1)));
            insert(id, text, firstFile);
        }
        line = lineEnd;
        while (line < end && (*line == '\r' || *line == '\n')) ++line;
    }
    return true;
}

bool StringTable::idLess(const Entry& entry, const char* id) { return std::strcmp(entry.id, id) < 0; }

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

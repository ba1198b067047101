/*
 * A mixed set of free helpers: checksums as text, generated names, bounded copies, transfer
 * statistics, wide/UTF-8 conversion, and copying, loading and saving of property lists. The text
 * conversions build on the UTF-8 routines, and the load and save functions pair the plist parser
 * and serialiser with file access. Several functions answer a pointer or reference to static
 * storage, which the next call overwrites, so callers copy what they keep and do not overlap calls
 * from several threads.
 */
#include "ZEVEngine/native/tools/tools.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/utf8.h"

uint32_t getCRC32(const void* data, int32_t length) {
    // The sign test comes before the cast to uInt, where a negative length would turn into a huge
    // one.
    if (!data || length <= 0) return 0;
    return static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

void getCRC32String(const void* data, int32_t length, char out[9]) {
    std::snprintf(out, 9, "%08x", getCRC32(data, length));
}

void getMD5String(const void* data, int32_t length, char out[33]) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    static const unsigned char kNothing = 0;
    // Null or negative input is hashed as zero bytes, so out still gets a full 32-digit digest;
    // kNothing gives the call a valid address.
    if (!data || length < 0) length = 0;
    EVP_Digest(length ? data : &kNothing, static_cast<size_t>(length), digest, &digestLength, EVP_md5(), nullptr);
    // Each step writes two digits and a terminator that the next step overwrites; the last one
    // lands on out[32].
    for (unsigned int i = 0; i < 16; ++i) std::snprintf(out + i * 2, 3, "%02x", digest[i]);
    out[32] = 0;
}

const char* generateUniqueName(const char* prefix) {
    static char name[48];  // a 30-character prefix and any counter fit
    static int counter = 0;
    // Both name forms draw on one counter: "a" then null give "a1" and "_noname_2".
    ++counter;
    if (!prefix || std::strlen(prefix) > 30)
        std::snprintf(name, sizeof(name), "_noname_%d", counter);
    else
        std::snprintf(name, sizeof(name), "%s%d", prefix, counter);
    return name;
}

const char* findLastDot(const char* text) {
    if (!text) return nullptr;
    // "a.b.c" gives ".c", while "abc" gives its own start, so a caller must check for '.' before
    // treating the result as a suffix.
    const char* last = std::strrchr(text, '.');
    return last ? last : text;
}

void safeStrncpy(char* destination, const char* source, size_t n) {
    if (!destination || !n) return;
    // strncpy leaves no terminator when the source has n or more characters, hence the next line:
    // n = 4 turns "abcdef" into "abc". A shorter source has the rest of the n characters filled
    // with zeros.
    std::strncpy(destination, source ? source : "", n);
    destination[n - 1] = 0;
}

const char* getPlatformName() { return "ios"; }

const char* getTabletPlatformName() { return "ios_ipad"; }

namespace {

// The attribute lets the compiler check the arguments against the format; 2 and 3 are the 1-based
// positions of the format and the first variable argument.
void appendFormat(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendFormat(char* out, const char* format, ...) {
    // Writing starts at the present terminator, so out must already hold a terminated text. What
    // does not fit in kNetworkStatsTextSize is cut.
    size_t used = std::strlen(out);
    if (used + 1 >= kNetworkStatsTextSize) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out + used, kNetworkStatsTextSize - used, format, args);
    va_end(args);
}

}  // namespace

void formatNetworkStats(char* out, int32_t result, int32_t networkCode, const TransferStats& stats) {
    appendFormat(out, "result|%d|", result);
    if (networkCode > 0) appendFormat(out, "network_code|%d|", networkCode);
    if (stats.present) {
        appendFormat(out, "ns_lookup|%d|ns_connect|%d|ns_app_connect|%d|ns_pre_transfer|%d|", stats.lookup,
                     stats.connect, stats.appConnect, stats.preTransfer);
        appendFormat(out, "ns_start_transfer|%d|ns_end_transfer|%d|ns_total|%d|ns_download|%d|ns_upload|%d|",
                     stats.startTransfer, stats.endTransfer, stats.total, stats.download, stats.upload);
    }
    // Each entry ends in '|', and the last one is dropped: an empty out, result 0, code 0 and no
    // statistics give "result|0". A cut text may end in another character, hence the test.
    size_t used = std::strlen(out);
    if (used && out[used - 1] == '|') out[used - 1] = 0;
}

const std::string& wstringToUtf8(const std::wstring& text, std::string* out) {
    static std::string shared;
    std::string& result = out ? *out : shared;
    // A caller's string is appended to; only the shared one starts empty.
    if (!out) result.clear();
    char bytes[4];
    // appendUtf8 is used, not utf8_encode, so surrogates are encoded as they are instead of being
    // replaced.
    for (wchar_t c : text) result.append(bytes, appendUtf8(static_cast<uint32_t>(c), bytes));
    return result;
}

const std::wstring& utf8ToWstring(const std::string& text, std::wstring* out) {
    static std::wstring shared;
    std::wstring& result = out ? *out : shared;
    if (!out) result.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t left = text.size();
    while (left) {
        uint32_t length = 0;
        // With bytes left, the decoder consumes at least one, so the loop ends even on malformed
        // input.
        uint32_t codePoint = utf8_decode(bytes, left, &length);
        result.push_back(static_cast<wchar_t>(codePoint));
        bytes += length;
        left -= length;
    }
    return result;
}

// Recursive: the root takes the given name, while children keep their own.
plist::Element* copyPlistElement(const plist::Element* elem, const char* name, plist::Allocator* allocator) {
    if (!elem) return nullptr;
    plist::Element* copy = plist::createElement(elem->getType(), name, allocator);
    if (!copy) return nullptr;
    switch (elem->getType()) {
        case plist::tBool:
            static_cast<plist::Bool*>(copy)->setValue(static_cast<const plist::Bool*>(elem)->getValue());
            break;
        case plist::tInt:
            static_cast<plist::Int*>(copy)->setValue(static_cast<const plist::Int*>(elem)->getValue());
            break;
        case plist::tFloat:
            static_cast<plist::Float*>(copy)->setValue(static_cast<const plist::Float*>(elem)->getValue());
            break;
        case plist::tData:
        case plist::tString: {
            // Strings are copied through the Data interface and dictionaries, below, through
            // Array, so these casts rely on that inheritance.
            auto* source = static_cast<const plist::Data*>(elem);
            static_cast<plist::Data*>(copy)->setData(source->getData(), source->getSize());
            break;
        }
        case plist::tArray:
        case plist::tDict: {
            auto* source = static_cast<const plist::Array*>(elem);
            auto* target = static_cast<plist::Array*>(copy);
            uint32_t count = source->getNumElems();
            if (!target->resize(count)) break;
            // In place, so that a dictionary keeps its order.
            for (uint32_t i = 0; i < count; ++i) {
                const plist::Element* child = source->getElem(i);
                // The qualified call runs Array's own set without virtual dispatch, even for a
                // dictionary.
                target->plist::Array::set(copyPlistElement(child, child ? child->getName() : nullptr, allocator), i);
            }
            break;
        }
        default:
            break;
    }
    return copy;
}

plist::Element* loadPlistFromFile(const char* path, file::StorageType storage, plist::Allocator* allocator) {
    uint32_t size = 0;
    char* data = file::readData(storage, path, &size);
    if (!data) return nullptr;
    plist::Element* root = plist::loadFromMemory(data, size, allocator);
    // The file buffer goes away here, so the tree must not refer to it.
    zev_free(data);
    return root;
}

bool savePlistToFile(const char* path, file::StorageType storage, const plist::Element* elem, bool binary,
                     AdmitFileWrite admitWrite) {
    uint32_t length = 0;
    uint8_t* data = plist::saveToMemory(elem, binary, &length);
    if (!data) {
        ZEV_LOG_INFO("Couldn't prepare plist for save to %s\n", path ? path : "");
        return false;
    }
    // admitWrite is asked first, and a refusal skips the write; the buffer is freed either way.
    bool written = (!admitWrite || admitWrite(storage, path, length)) &&
                   file::writeData(storage, path, data, length, true, false);
    zev_free(data);
    return written;
}

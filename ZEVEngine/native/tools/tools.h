#pragma once

#include <cstdint>
#include <string>

#include "ZEVEngine/native/core/file.h"

namespace plist {
class Allocator;
class Element;
}  // namespace plist

// Small shared helpers: checksums and digests as text, unique names, text copies, platform names,
// network statistics text and wide/UTF-8 conversion.

// Standard CRC-32 (IEEE 802.3, as zlib); 0 for an empty input.
uint32_t getCRC32(const void* data, int32_t length);
// The CRC-32 as 8 lower-case hex digits into a 9-character buffer.
void getCRC32String(const void* data, int32_t length, char out[9]);
// The MD5 digest as 32 lower-case hex digits into a 33-character buffer.
void getMD5String(const void* data, int32_t length, char out[33]);

// "<prefix><counter>", or "_noname_<counter>" for a null or over-long prefix. The text lives until the next call.
const char* generateUniqueName(const char* prefix);
// The last "." at or after `text`; `text` itself when none follows.
const char* findLastDot(const char* text);
// Copies at most n characters and always terminates at n - 1.
void safeStrncpy(char* destination, const char* source, size_t n);

const char* getPlatformName();
const char* getTabletPlatformName();

// Timings and sizes of one finished transfer.
struct TransferStats {
    bool present = false;
    int32_t lookup = -1;
    int32_t connect = -1;
    int32_t appConnect = -1;
    int32_t preTransfer = -1;
    int32_t startTransfer = -1;
    int32_t endTransfer = -1;
    int32_t total = -1;
    int32_t download = -1;
    int32_t upload = -1;
};
constexpr size_t kNetworkStatsTextSize = 256;
// Appends "result|%d|network_code|%d|ns_...|%d" entries to `out` (kNetworkStatsTextSize characters).
void formatNetworkStats(char* out, int32_t result, int32_t networkCode, const TransferStats& stats);

// Wide text to UTF-8 (no check of the values); without `out` the result lives in a static text.
const std::string& wstringToUtf8(const std::wstring& text, std::string* out = nullptr);
// UTF-8 to one wide character per code point; without `out` the result lives in a static text.
const std::wstring& utf8ToWstring(const std::string& text, std::wstring* out = nullptr);

// A deep copy of an element tree with the given name, made with the given allocator; null for null.
plist::Element* copyPlistElement(const plist::Element* elem, const char* name, plist::Allocator* allocator);

// Reads and parses a property-list file (either form) into new elements of `allocator` (a new arena when null);
// null when it is missing or no property list.
plist::Element* loadPlistFromFile(const char* path, file::StorageType storage, plist::Allocator* allocator = nullptr);
// Serialises the tree (binary or XML form) and writes it to the file; when `admitWrite` is given, only after it
// admitted the serialised length for that file.
using AdmitFileWrite = bool (*)(file::StorageType storage, const char* path, uint64_t bytes);
bool savePlistToFile(const char* path, file::StorageType storage, const plist::Element* elem, bool binary,
                     AdmitFileWrite admitWrite = nullptr);

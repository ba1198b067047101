/*
 * Null-tolerant wrappers over the C library's text functions, for use by the SimpleString
 * template. Searches and parses check for null first, comparisons substitute an empty text, and
 * the two formatters report what was really stored. The std:: qualifiers matter: an unqualified
 * strlen here would find the wrapper itself and recurse.
 */
#include "ZEVEngine/native/tools/simple_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simple_string_impl {

uint32_t strlen(const char* str) { return str ? static_cast<uint32_t>(std::strlen(str)) : 0; }

uint32_t strlen(const wchar_t* str) { return str ? static_cast<uint32_t>(std::wcslen(str)) : 0; }

// Null and "" compare equal.
int strcmp(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }

int strcmp(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a ? a : L"", b ? b : L""); }

const char* strstr(const char* str, const char* substr) {
    return str && substr ? std::strstr(str, substr) : nullptr;
}

const wchar_t* strstr(const wchar_t* str, const wchar_t* substr) {
    return str && substr ? std::wcsstr(str, substr) : nullptr;
}

const char* strchr(const char* str, int ch) { return str ? std::strchr(str, ch) : nullptr; }

const wchar_t* wcschr(const wchar_t* str, wchar_t ch) { return str ? std::wcschr(str, ch) : nullptr; }

int atoi(const char* str) { return str ? std::atoi(str) : 0; }

long atol(const char* str) { return str ? std::atol(str) : 0; }

uint32_t vsprintf(char* buffer, uint32_t bufLen, const char* format, va_list args) {
    if (!buffer || bufLen == 0) return 0;
    int written = std::vsnprintf(buffer, bufLen, format, args);
    if (written < 0) {
        buffer[0] = 0;
        return 0;
    }
    // vsnprintf answers the full length even when it cut the text: 10 characters into a buffer of
    // 8 give 10, but 7 are kept. SimpleString adds the result to mLength, so it must stay below
    // bufLen.
    uint32_t numChars = static_cast<uint32_t>(written);
    ZEV_ASSERT(numChars < bufLen);
    return numChars < bufLen ? numChars : bufLen - 1;
}

uint32_t vsprintf(wchar_t* buffer, uint32_t bufLen, const wchar_t* format, va_list args) {
    if (!buffer || bufLen == 0) return 0;
    // The wide formatter answers -1 for a result that does not fit, without its full length.
    int written = std::vswprintf(buffer, bufLen, format, args);
    uint32_t numChars = written < 0 ? bufLen : static_cast<uint32_t>(written);
    ZEV_ASSERT(numChars < bufLen);
    if (numChars < bufLen) return numChars;
    // The length is unknown here, so terminate the last cell and measure.
    buffer[bufLen - 1] = 0;
    return strlen(buffer);
}

}  // namespace simple_string_impl

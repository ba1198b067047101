#pragma once

#include <cstdarg>
#include <cstdint>
#include <cwchar>

#include "ZEVEngine/native/core/prerequisites.h"

// Text helpers with a char and, where the system has one, a wide-character form; null texts count as empty.
namespace simple_string_impl {

uint32_t strlen(const char* str);
uint32_t strlen(const wchar_t* str);
int strcmp(const char* a, const char* b);
int strcmp(const wchar_t* a, const wchar_t* b);
const char* strstr(const char* str, const char* substr);
const wchar_t* strstr(const wchar_t* str, const wchar_t* substr);
const char* strchr(const char* str, int ch);
const wchar_t* wcschr(const wchar_t* str, wchar_t ch);
int atoi(const char* str);
long atol(const char* str);

// Formats into buffer (bufLen characters, terminator included); a cut result raises "numChars < bufLen".
// Answers the number of characters kept.
uint32_t vsprintf(char* buffer, uint32_t bufLen, const char* format, va_list args);
uint32_t vsprintf(wchar_t* buffer, uint32_t bufLen, const wchar_t* format, va_list args);

// UTF-8 case mapping of a whole text; the result stays valid until the same function is called again.
const char* toLower(const char* text);
const char* toUpper(const char* text);

}  // namespace simple_string_impl

// Fixed-capacity, always NUL-terminated text of at most SIZE - 1 characters, kept inside its owner.
template <uint32_t SIZE, typename C = char>
class SimpleString {
    static_assert(SIZE > 0, "a SimpleString needs room for its terminator");

public:
    static constexpr uint32_t npos = UINT32_MAX;

    SimpleString() { clear(); }
    SimpleString(const C* v) { assign(v); }
    SimpleString(const C* str, uint32_t len) { assign(str, len); }
    SimpleString(const SimpleString&) = default;
    SimpleString& operator=(const SimpleString&) = default;
    SimpleString& operator=(const C* v) {
        assign(v);
        return *this;
    }

    // Copies up to SIZE - 1 characters; a longer text is cut ("!*p"), a null one gives "" ("v").
    void assign(const C* v) {
        clear();
        ZEV_ASSERT(v);
        if (v) appendChars(v, npos);
    }

    // Copies exactly len characters; a null text ("str") or a length beyond the capacity ("len < SIZE") is refused.
    void assign(const C* str, uint32_t len) {
        clear();
        ZEV_ASSERT(str);
        ZEV_ASSERT(len < SIZE);
        if (!str || len >= SIZE) return;
        for (uint32_t i = 0; i < len; ++i) mData[i] = str[i];
        mLength = len;
        mData[mLength] = 0;
    }

    // printf-style formatting; a cut result keeps what fits ("numChars < bufLen").
    uint32_t format(const C* format, ...) {
        va_list args;
        va_start(args, format);
        uint32_t n = vformat(format, args);
        va_end(args);
        return n;
    }
    uint32_t vformat(const C* format, va_list args) {
        clear();
        return vappendFormat(format, args);
    }
    uint32_t appendFormat(const C* format, ...) {
        va_list args;
        va_start(args, format);
        uint32_t n = vappendFormat(format, args);
        va_end(args);
        return n;
    }
    uint32_t vappendFormat(const C* format, va_list args) {
        ZEV_ASSERT(format);
        if (!format) return 0;
        uint32_t n = simple_string_impl::vsprintf(mData + mLength, SIZE - mLength, format, args);
        mLength += n;
        return n;
    }

    // Appends one character; refused when full.
    bool append(C ch) {
        ZEV_ASSERT(mLength+1 < SIZE);
        if (mLength + 1 >= SIZE) return false;
        mData[mLength++] = ch;
        mData[mLength] = 0;
        return true;
    }
    // Appends a text, cut at the capacity ("!*p").
    void append(const C* str) {
        ZEV_ASSERT(str);
        if (str) appendChars(str, npos);
    }
    SimpleString& operator+=(C ch) {
        append(ch);
        return *this;
    }
    SimpleString& operator+=(const C* str) {
        append(str);
        return *this;
    }

    // An index past the capacity answers a scratch character, so the text keeps its terminator.
    C& operator[](uint32_t index) {
        ZEV_ASSERT(index < SIZE);
        if (index < SIZE) return mData[index];
        thread_local C scratch;
        scratch = 0;
        return scratch;
    }
    C operator[](uint32_t index) const {
        ZEV_ASSERT(index < SIZE);
        return index < SIZE ? mData[index] : C(0);
    }

    // The characters fromPos to toPos, both included; a bad range gives "".
    SimpleString subString(uint32_t fromPos, uint32_t toPos) const {
        SimpleString result;
        ZEV_ASSERT(toPos >= fromPos);
        ZEV_ASSERT(toPos < mLength);
        if (toPos < fromPos || toPos >= mLength) return result;
        result.assign(mData + fromPos, toPos - fromPos + 1);
        return result;
    }

    // Removes count characters from fromPos; a range past the end is refused.
    bool erase(uint32_t fromPos, uint32_t count) {
        ZEV_ASSERT(fromPos+count <= mLength);
        if (fromPos > mLength || count > mLength - fromPos) return false;
        for (uint32_t i = fromPos; i + count <= mLength; ++i) mData[i] = mData[i + count];
        mLength -= count;
        return true;
    }

    // Position of the first occurrence of substr at or after fromPos, or npos.
    uint32_t find(const C* substr, uint32_t fromPos = 0) const {
        ZEV_ASSERT(substr);
        if (!substr || fromPos > mLength) return npos;
        const C* found = simple_string_impl::strstr(mData + fromPos, substr);
        return found ? static_cast<uint32_t>(found - mData) : npos;
    }

    // Replaces every occurrence of what with withStr; the result is cut at the capacity ("!*p").
    // Answers the number of replacements.
    uint32_t replace(const C* what, const C* withStr) {
        ZEV_ASSERT(what);
        ZEV_ASSERT(withStr);
        if (!what || !withStr || !*what) return 0;
        const uint32_t whatLen = simple_string_impl::strlen(what);
        SimpleString result;
        uint32_t count = 0;
        uint32_t pos = 0;
        for (uint32_t at = find(what); at != npos; at = find(what, pos)) {
            result.appendChars(mData + pos, at - pos);
            result.append(withStr);
            pos = at + whatLen;
            ++count;
        }
        if (count == 0) return 0;
        result.appendChars(mData + pos, mLength - pos);
        *this = result;
        return count;
    }

    // Removes the last num characters.
    bool removeLast(uint32_t num = 1) {
        ZEV_ASSERT(mLength >= num);
        if (mLength < num) return false;
        mLength -= num;
        mData[mLength] = 0;
        return true;
    }
    // The last character; 0 for an empty text.
    C last() const {
        ZEV_ASSERT(!empty());
        return empty() ? C(0) : mData[mLength - 1];
    }

    void clear() {
        mLength = 0;
        mData[0] = 0;
    }
    uint32_t length() const { return mLength; }
    bool empty() const { return mLength == 0; }
    static constexpr uint32_t capacity() { return SIZE - 1; }
    const C* c_str() const { return mData; }
    operator const C*() const { return mData; }

    int compare(const C* other) const { return simple_string_impl::strcmp(mData, other); }
    bool operator==(const C* other) const { return compare(other) == 0; }
    bool operator!=(const C* other) const { return compare(other) != 0; }
    bool operator<(const C* other) const { return compare(other) < 0; }
    bool operator==(const SimpleString& other) const { return compare(other.mData) == 0; }
    bool operator!=(const SimpleString& other) const { return compare(other.mData) != 0; }
    bool operator<(const SimpleString& other) const { return compare(other.mData) < 0; }

private:
    // Appends up to count characters of p (npos: up to its terminator); what does not fit is cut ("!*p").
    void appendChars(const C* p, uint32_t count) {
        for (; count && *p && mLength < SIZE - 1; --count) mData[mLength++] = *p++;
        mData[mLength] = 0;
        if (count) ZEV_ASSERT(!*p);
    }

    C mData[SIZE];
    uint32_t mLength;
};

#include "ZEVEngine/native/lua/sandbox/luaZevPatterns.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

namespace {

constexpr int kMaxCaptures = 32;
// Nested matcher calls one match may make: far more than any real pattern needs, far less than the C stack holds.
constexpr int kMaxDepth = 200;
// Matcher steps counted locally before they are charged to the call's limits.
constexpr int64_t kStepsPerCharge = 4096;
constexpr ptrdiff_t kCaptureOpen = -1;
constexpr ptrdiff_t kCapturePosition = -2;
constexpr char kEscape = '%';
constexpr const char kSpecials[] = "^$*+?.([%-";

// The character classes of the pattern letters, one bit each, per character: read once from the C library, so a
// class test is one lookup.
enum ClassBit : uint16_t {
    kAlpha = 1 << 0,
    kControl = 1 << 1,
    kDigit = 1 << 2,
    kLower = 1 << 3,
    kPunct = 1 << 4,
    kSpace = 1 << 5,
    kUpper = 1 << 6,
    kAlnum = 1 << 7,
    kHexDigit = 1 << 8,
    kZero = 1 << 9,
};

struct ClassTable {
    uint16_t bits[256];
    ClassTable() {
        for (int c = 0; c < 256; ++c) {
            bits[c] = static_cast<uint16_t>(
                (std::isalpha(c) ? kAlpha : 0) | (std::iscntrl(c) ? kControl : 0) | (std::isdigit(c) ? kDigit : 0) |
                (std::islower(c) ? kLower : 0) | (std::ispunct(c) ? kPunct : 0) | (std::isspace(c) ? kSpace : 0) |
                (std::isupper(c) ? kUpper : 0) | (std::isalnum(c) ? kAlnum : 0) | (std::isxdigit(c) ? kHexDigit : 0) |
                (c == 0 ? kZero : 0));
        }
    }
};

const ClassTable kClasses;

// The bit of a pattern class letter (either case), or 0 for any other character.
uint16_t classBit(unsigned char cls) {
    switch (kClasses.bits[cls] & kUpper ? cls + ('a' - 'A') : cls) {
        case 'a': return kAlpha;
        case 'c': return kControl;
        case 'd': return kDigit;
        case 'l': return kLower;
        case 'p': return kPunct;
        case 's': return kSpace;
        case 'u': return kUpper;
        case 'w': return kAlnum;
        case 'x': return kHexDigit;
        case 'z': return kZero;
        default: return 0;
    }
}

bool matchesClass(unsigned char c, unsigned char cls) {
    const uint16_t bit = classBit(cls);
    if (bit == 0) return cls == c;
    const bool result = (kClasses.bits[c] & bit) != 0;
    return (kClasses.bits[cls] & kUpper) ? !result : result;
}

// One match attempt over a subject; captures and counters live here. Patterns end at their first zero byte, as
// the library's own do (a zero byte is matched with %z).
class Matcher {
public:
    Matcher(lua_State* L, const char* subject, size_t length, const char* pattern)
        : L(L), mBegin(subject), mEnd(subject + length), mPatternEnd(pattern + std::strlen(pattern)) {}
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // The end of the match of pattern p at s, or null.
    const char* matchAt(const char* s, const char* p) {
        mLevel = 0;
        mDepth = 0;
        return match(s, p);
    }
    // Charges the steps not charged yet.
    void settle() {
        luaLimits::chargeWork(L, mSteps);
        mSteps = 0;
    }
    // Counts work of the match's own (a replacement walked, the bytes copied into it), charged with the steps.
    void count(int64_t units) {
        mSteps += units;
        if (mSteps >= kStepsPerCharge) settle();
    }
    // Pushes the captures of the match [s, e) (the whole match when the pattern has none); answers their count.
    int pushCaptures(const char* s, const char* e) {
        const int count = (mLevel == 0 && s) ? 1 : mLevel;
        luaL_checkstack(L, count, "too many captures");
        for (int i = 0; i < count; ++i) pushCapture(i, s, e);
        return count;
    }
    void pushCapture(int i, const char* s, const char* e) {
        if (i >= mLevel) {
            if (i != 0) luaL_error(L, "invalid capture index");
            lua_pushlstring(L, s, static_cast<size_t>(e - s));
            return;
        }
        const Capture& capture = mCaptures[i];
        if (capture.length == kCaptureOpen) luaL_error(L, "unfinished capture");
        if (capture.length == kCapturePosition)
            lua_pushinteger(L, capture.start - mBegin + 1);
        else
            lua_pushlstring(L, capture.start, static_cast<size_t>(capture.length));
    }

private:
    struct Capture {
        const char* start;
        ptrdiff_t length;
    };

    void step() { count(1); }

    // Past the single-character class that starts at p.
    const char* classEnd(const char* p) const {
        const char c = *p++;
        if (c == kEscape) {
            if (p == mPatternEnd) luaL_error(L, "malformed pattern (ends with '%%')");
            return p + 1;
        }
        if (c != '[') return p;
        if (*p == '^') ++p;
        // The first character of a set is itself even when it is ']'.
        do {
            if (p == mPatternEnd) luaL_error(L, "malformed pattern (missing ']')");
            if (*p++ == kEscape && p < mPatternEnd) ++p;
        } while (*p != ']');
        return p + 1;
    }

    // A set "[...]" from p (at '[') to its closing ']' at last.
    static bool matchesSet(unsigned char c, const char* p, const char* last) {
        bool included = true;
        if (*++p == '^') {
            included = false;
            ++p;
        }
        for (; p < last; ++p) {
            if (*p == kEscape) {
                ++p;
                if (matchesClass(c, static_cast<unsigned char>(*p))) return included;
            } else if (p[1] == '-' && p + 2 < last) {
                if (static_cast<unsigned char>(p[0]) <= c && c <= static_cast<unsigned char>(p[2])) return included;
                p += 2;
            } else if (static_cast<unsigned char>(*p) == c) {
                return included;
            }
        }
        return !included;
    }

    // Whether the subject character at s matches the class [p, classEnd).
    bool matchesOne(const char* s, const char* p, const char* classEnd) const {
        if (s >= mEnd) return false;
        const auto c = static_cast<unsigned char>(*s);
        switch (*p) {
            case '.': return true;
            case kEscape: return matchesClass(c, static_cast<unsigned char>(p[1]));
            case '[': return matchesSet(c, p, classEnd - 1);
            default: return static_cast<unsigned char>(*p) == c;
        }
    }

    const char* match(const char* s, const char* p) {
        if (++mDepth > kMaxDepth) luaL_error(L, "pattern too complex");
        const char* result = matchHere(s, p);
        --mDepth;
        return result;
    }

    const char* matchHere(const char* s, const char* p) {
        for (;;) {
            step();
            if (p == mPatternEnd) return s;
            switch (*p) {
                case '(':
                    if (p[1] == ')') return startCapture(s, p + 2, kCapturePosition);
                    return startCapture(s, p + 1, kCaptureOpen);
                case ')': return endCapture(s, p + 1);
                case '$':
                    if (p + 1 == mPatternEnd) return s == mEnd ? s : nullptr;
                    break;
                case kEscape:
                    if (p[1] == 'b') {
                        s = matchBalance(s, p + 2);
                        if (!s) return nullptr;
                        p += 4;
                        continue;
                    }
                    if (p[1] == 'f') {
                        p += 2;
                        if (*p != '[') luaL_error(L, "missing '[' after '%%f' in pattern");
                        const char* end = classEnd(p);
                        const auto before = static_cast<unsigned char>(s == mBegin ? 0 : s[-1]);
                        const auto here = static_cast<unsigned char>(s < mEnd ? *s : 0);
                        if (matchesSet(before, p, end - 1) || !matchesSet(here, p, end - 1)) return nullptr;
                        p = end;
                        continue;
                    }
                    if (kClasses.bits[static_cast<unsigned char>(p[1])] & kDigit) {
                        s = matchBackReference(s, p[1]);
                        if (!s) return nullptr;
                        p += 2;
                        continue;
                    }
                    break;
                default: break;
            }
            const char* end = classEnd(p);
            const bool matched = matchesOne(s, p, end);
            switch (*end) {
                case '?': {
                    if (matched) {
                        if (const char* result = match(s + 1, end + 1)) return result;
                    }
                    p = end + 1;
                    continue;
                }
                case '*': return longest(s, p, end);
                case '+': return matched ? longest(s + 1, p, end) : nullptr;
                case '-': return shortest(s, p, end);
                default:
                    if (!matched) return nullptr;
                    ++s;
                    p = end;
            }
        }
    }

    // The item [p, end) repeated as often as it matches, then given back one by one until the rest matches.
    const char* longest(const char* s, const char* p, const char* end) {
        ptrdiff_t count = 0;
        while (matchesOne(s + count, p, end)) {
            ++count;
            step();
        }
        for (; count >= 0; --count) {
            if (const char* result = match(s + count, end + 1)) return result;
        }
        return nullptr;
    }

    // The item [p, end) repeated as seldom as the rest allows.
    const char* shortest(const char* s, const char* p, const char* end) {
        for (;;) {
            if (const char* result = match(s, end + 1)) return result;
            if (!matchesOne(s, p, end)) return nullptr;
            ++s;
            step();
        }
    }

    const char* startCapture(const char* s, const char* p, ptrdiff_t kind) {
        if (mLevel >= kMaxCaptures) luaL_error(L, "too many captures");
        mCaptures[mLevel] = {s, kind};
        ++mLevel;
        const char* result = match(s, p);
        if (!result) --mLevel;
        return result;
    }

    const char* endCapture(const char* s, const char* p) {
        int open = mLevel - 1;
        while (open >= 0 && mCaptures[open].length != kCaptureOpen) --open;
        if (open < 0) luaL_error(L, "invalid pattern capture");
        mCaptures[open].length = s - mCaptures[open].start;
        const char* result = match(s, p);
        if (!result) mCaptures[open].length = kCaptureOpen;
        return result;
    }

    // "%bxy" from p (at x): a run from x to its balancing y.
    const char* matchBalance(const char* s, const char* p) {
        if (p >= mPatternEnd || p + 1 >= mPatternEnd) luaL_error(L, "unbalanced pattern");
        if (s >= mEnd || *s != p[0]) return nullptr;
        int open = 1;
        while (++s < mEnd) {
            step();
            if (*s == p[1]) {
                if (--open == 0) return s + 1;
            } else if (*s == p[0]) {
                ++open;
            }
        }
        return nullptr;
    }

    // "%1" to "%9": the text of that closed capture again.
    const char* matchBackReference(const char* s, char digit) {
        const int index = digit - '1';
        if (index < 0 || index >= mLevel || mCaptures[index].length == kCaptureOpen)
            luaL_error(L, "invalid capture index");
        const ptrdiff_t length = mCaptures[index].length;
        if (length < 0 || mEnd - s < length) return nullptr;
        count(length / luaLimits::kCopiedBytesPerUnit);
        return std::memcmp(mCaptures[index].start, s, static_cast<size_t>(length)) == 0 ? s + length : nullptr;
    }

    lua_State* L;
    const char* mBegin;
    const char* mEnd;
    const char* mPatternEnd;
    int mLevel = 0;
    int mDepth = 0;
    int64_t mSteps = 0;
    Capture mCaptures[kMaxCaptures];
};

// A start position as an offset: negative counts from the end; clamped to [0, length].
size_t startOffset(lua_Integer position, size_t length) {
    if (position < 0) position += static_cast<lua_Integer>(length) + 1;
    if (position <= 1) return 0;
    return static_cast<size_t>(position - 1) > length ? length : static_cast<size_t>(position - 1);
}

bool hasSpecials(const char* pattern) { return std::strpbrk(pattern, kSpecials) != nullptr; }

int findOrMatch(lua_State* L, bool find) {
    size_t length = 0;
    size_t patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const size_t start = startOffset(luaL_optinteger(L, 3, 1), length);
    if (find && (lua_toboolean(L, 4) || !hasSpecials(pattern))) {
        // A plain search: linear in the subject's length whatever the texts.
        const void* found = memmem(subject + start, length - start, pattern, patternLength);
        luaLimits::chargeCopy(L, static_cast<int64_t>(length - start));
        if (!found) {
            lua_pushnil(L);
            return 1;
        }
        const lua_Integer at = static_cast<const char*>(found) - subject;
        lua_pushinteger(L, at + 1);
        lua_pushinteger(L, at + static_cast<lua_Integer>(patternLength));
        return 2;
    }
    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    Matcher matcher(L, subject, length, pattern);
    const char* end = subject + length;
    for (const char* s = subject + start;; ++s) {
        if (const char* e = matcher.matchAt(s, pattern)) {
            matcher.settle();
            if (!find) return matcher.pushCaptures(s, e);
            lua_pushinteger(L, s - subject + 1);
            lua_pushinteger(L, e - subject);
            return matcher.pushCaptures(nullptr, nullptr) + 2;
        }
        if (s >= end || anchored) break;
    }
    matcher.settle();
    lua_pushnil(L);
    return 1;
}

// The iterator of gmatch; upvalues: subject, pattern, offset of the next search. A '^' is an ordinary character
// here, as in the library's own.
int gmatchStep(lua_State* L) {
    size_t length = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* pattern = lua_tostring(L, lua_upvalueindex(2));
    const lua_Integer offset = lua_tointeger(L, lua_upvalueindex(3));
    if (offset > static_cast<lua_Integer>(length)) return 0;
    Matcher matcher(L, subject, length, pattern);
    for (const char* s = subject + offset; s <= subject + length; ++s) {
        if (const char* e = matcher.matchAt(s, pattern)) {
            matcher.settle();
            // After an empty match the next search starts one further on.
            lua_pushinteger(L, (e - subject) + (e == s ? 1 : 0));
            lua_replace(L, lua_upvalueindex(3));
            return matcher.pushCaptures(s, e);
        }
    }
    matcher.settle();
    return 0;
}

// Appends the replacement text for the match [s, e): "%0" is the match, "%1" to "%9" its captures, and '%' before
// any other character stands for that character. The walk is charged before it is made, what it copies after.
void addReplacementText(Matcher& matcher, luaL_Buffer& buffer, const char* s, const char* e) {
    lua_State* L = buffer.L;
    size_t length = 0;
    const char* text = lua_tolstring(L, 3, &length);
    matcher.count(static_cast<int64_t>(length));
    int64_t copied = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != kEscape) {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        const char c = text[++i];  // a closing '%' takes the text's terminating zero, as the library does
        if (!(kClasses.bits[static_cast<unsigned char>(c)] & kDigit)) {
            luaL_addchar(&buffer, c);
        } else if (c == '0') {
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
            copied += e - s;
        } else {
            matcher.pushCapture(c - '1', s, e);
            copied += static_cast<int64_t>(lua_objlen(L, -1));
            luaL_addvalue(&buffer);
        }
    }
    matcher.count(copied / luaLimits::kCopiedBytesPerUnit);
}

void addReplacement(Matcher& matcher, luaL_Buffer& buffer, const char* s, const char* e) {
    lua_State* L = buffer.L;
    switch (lua_type(L, 3)) {
        case LUA_TNUMBER:
        case LUA_TSTRING: addReplacementText(matcher, buffer, s, e); return;
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            const int count = matcher.pushCaptures(s, e);
            lua_call(L, count, 1);
            break;
        }
        default:  // a table
            matcher.pushCapture(0, s, e);
            lua_gettable(L, 3);
            break;
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&buffer);
}

}  // namespace

int luaPatterns::find(lua_State* L) { return findOrMatch(L, true); }
int luaPatterns::match(lua_State* L) { return findOrMatch(L, false); }

int luaPatterns::gmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchStep, 3);
    return 1;
}

int luaPatterns::gsub(lua_State* L) {
    size_t length = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checkstring(L, 2);
    const int replacementType = lua_type(L, 3);
    const lua_Integer maxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(length) + 1);
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    Matcher matcher(L, subject, length, pattern);
    const char* end = subject + length;
    const char* s = subject;
    lua_Integer replaced = 0;
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    while (replaced < maxReplacements) {
        const char* e = matcher.matchAt(s, pattern);
        if (e) {
            ++replaced;
            addReplacement(matcher, buffer, s, e);
        }
        if (e && e > s)
            s = e;
        else if (s < end)
            luaL_addchar(&buffer, *s++);
        else
            break;
        if (anchored) break;
    }
    matcher.settle();
    luaL_addlstring(&buffer, s, static_cast<size_t>(end - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, replaced);
    return 2;
}

int luaPatterns::rep(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const lua_Integer count = luaL_checkinteger(L, 2);
    if (count <= 0 || length == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    if (static_cast<uint64_t>(count) > SIZE_MAX / length) return luaL_error(L, "resulting string too large");
    luaLimits::chargeCopy(L, static_cast<int64_t>(static_cast<uint64_t>(count) * length > INT64_MAX
                                                      ? INT64_MAX
                                                      : static_cast<uint64_t>(count) * length));
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (lua_Integer i = 0; i < count; ++i) luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

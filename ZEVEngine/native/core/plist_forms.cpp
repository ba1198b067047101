// The two serial forms of elements: the binary form (type byte, little-endian payload) and the XML text form.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/plist_internal.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/encoding/base64.h"

namespace plist {

// Output

void Output::put(const void* bytes, uint32_t count) {
    if (buffer && count) std::memcpy(buffer + length, bytes, count);
    length += count;
}

void Output::putText(const char* text) { put(text, static_cast<uint32_t>(std::strlen(text))); }

void Output::putU32(uint32_t value) {
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    put(bytes, 4);
}

void Output::putTabs(int depth) {
    for (int i = 0; i < depth; ++i) put('\t');
}

void Output::putEscaped(const char* text, uint32_t count) {
    const char* end = text + count;
    while (text < end) {
        const char* special = text;
        while (special < end && *special != '<' && *special != '&') ++special;
        put(text, static_cast<uint32_t>(special - text));
        if (special == end) break;
        putText(*special == '<' ? "&lt;" : "&amp;");
        text = special + 1;
    }
}

namespace {

// Reading helpers; every read stays inside [0, size). Damaged data is reported with the reader's assertion for it
// (once per run, as every assertion) and the read fails.
bool readFault(const char* expression) {
    __zev_assert(__FILE__, __LINE__, expression);
    return false;
}

constexpr const char* kNumberInside = "buf && bufPos+4 <= bufSize";
constexpr const char* kLengthInside = "buf && bufPos + 4 <= bufSize";
constexpr const char* kByteInside = "buf && bufPos < bufSize";

// A number (kNumberInside) or a length or count (kLengthInside).
bool readU32(const uint8_t* buffer, uint32_t& pos, uint32_t size, uint32_t& value, const char* inside) {
    if (!(buffer && uint64_t(pos) + 4 <= size)) return readFault(inside);
    value = loadU32(buffer + pos);
    pos += 4;
    return true;
}

const char* textAt(const uint8_t* buffer, uint32_t pos) { return reinterpret_cast<const char*>(buffer) + pos; }

bool startsWith(const uint8_t* buffer, uint32_t pos, uint32_t size, const char* literal, uint32_t literalLength) {
    return size - pos >= literalLength && std::memcmp(buffer + pos, literal, literalLength) == 0;
}

// Position of the literal at or after pos, or size when absent.
uint32_t findText(const uint8_t* buffer, uint32_t pos, uint32_t size, const char* literal, uint32_t literalLength) {
    const void* found = memmem(buffer + pos, size - pos, literal, literalLength);
    return found ? static_cast<uint32_t>(static_cast<const uint8_t*>(found) - buffer) : size;
}

// Moves pos to the next "<" at or after from; false when there is none.
bool toNextElement(const uint8_t* buffer, uint32_t from, uint32_t size, uint32_t& pos) {
    if (from >= size) return readFault("nextElem");
    const void* found = std::memchr(buffer + from, '<', size - from);
    if (!found) return readFault("nextElem");
    pos = static_cast<uint32_t>(static_cast<const uint8_t*>(found) - buffer);
    return true;
}

// Skips to the closing text at or after pos, then to the next "<" after it.
bool skipPast(const uint8_t* buffer, uint32_t& pos, uint32_t size, const char* closing, uint32_t closingLength) {
    uint32_t at = findText(buffer, pos, size, closing, closingLength);
    if (at == size) return readFault("nextElem");
    return toNextElement(buffer, at + closingLength, size, pos);
}

// Decodes the five standard entities; any other "&" stays as it is. Answers the decoded length, or
// UINT32_MAX when it would exceed capacity.
uint32_t decodeEntities(const char* text, uint32_t count, char* out, uint32_t capacity) {
    static const struct {
        const char* entity;
        uint32_t length;
        char value;
    } kEntities[] = {{"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
    uint32_t written = 0;
    const char* end = text + count;
    while (text < end) {
        const char* amp = static_cast<const char*>(std::memchr(text, '&', end - text));
        uint32_t plain = static_cast<uint32_t>((amp ? amp : end) - text);
        if (written + plain > capacity) return UINT32_MAX;
        std::memcpy(out + written, text, plain);
        written += plain;
        if (!amp) break;
        char value = '&';
        uint32_t consumed = 1;
        for (const auto& e : kEntities) {
            if (uint32_t(end - amp) >= e.length && std::memcmp(amp, e.entity, e.length) == 0) {
                value = e.value;
                consumed = e.length;
                break;
            }
        }
        if (written + 1 > capacity) return UINT32_MAX;
        out[written++] = value;
        text = amp + consumed;
    }
    return written;
}

// The element's text up to the next "<" (or the end of the buffer), with a terminator, for the C library.
std::string textUpToTag(const uint8_t* buffer, uint32_t pos, uint32_t size) {
    const void* tag = pos < size ? std::memchr(buffer + pos, '<', size - pos) : nullptr;
    const uint32_t end = tag ? static_cast<uint32_t>(static_cast<const uint8_t*>(tag) - buffer) : size;
    return std::string(textAt(buffer, pos), textAt(buffer, std::max(pos, end)));
}

// True when the text from pos is an optional "-" and up to `maxDigits` digits (with one "." when `point`),
// directly followed by "<": text the C library and the quick scan below read alike.
bool isPlainNumber(const uint8_t* buffer, uint32_t pos, uint32_t size, uint32_t maxDigits, bool point,
                   uint32_t& end) {
    if (pos < size && buffer[pos] == '-') ++pos;
    uint32_t digits = 0;
    bool seenPoint = false;
    for (; pos < size; ++pos) {
        const uint8_t c = buffer[pos];
        if (c >= '0' && c <= '9') {
            if (++digits > maxDigits) return false;
        } else if (c == '.' && point && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    end = pos;
    return digits > 0 && pos < size && buffer[pos] == '<';
}

// atoi of the text, as the C library reads it; a short plain number is read here directly.
int32_t parseInt(const uint8_t* buffer, uint32_t pos, uint32_t size) {
    uint32_t end = 0;
    if (!isPlainNumber(buffer, pos, size, 9, false, end)) return std::atoi(textUpToTag(buffer, pos, size).c_str());
    const bool negative = buffer[pos] == '-';
    int32_t value = 0;
    for (uint32_t i = pos + (negative ? 1 : 0); i < end; ++i) value = value * 10 + (buffer[i] - '0');
    return negative ? -value : value;
}

// atof of the text, as the C library reads it; a plain decimal number is read here directly, with the same
// correctly rounded result.
float parseFloat(const uint8_t* buffer, uint32_t pos, uint32_t size) {
    uint32_t end = 0;
    if (!isPlainNumber(buffer, pos, size, 64, true, end)) {
        return static_cast<float>(std::atof(textUpToTag(buffer, pos, size).c_str()));
    }
    double value = 0;
    std::from_chars(textAt(buffer, pos), textAt(buffer, end), value);
    return static_cast<float>(value);
}

uint32_t writeNumberText(Output& out, const char* begin, const char* end) {
    out.put(begin, static_cast<uint32_t>(end - begin));
    return out.length;
}

// Set when a binary write met a dictionary child without a name; read under the plist lock.
bool gNamelessChildMet = false;

}  // namespace

bool _takeNamelessChildMet() {
    const bool met = gNamelessChildMet;
    gNamelessChildMet = false;
    return met;
}

// Bool, Int, Float

uint32_t Bool::write(uint8_t* buffer, bool binary, int) const {
    Output out{buffer};
    if (binary) out.put(static_cast<char>(mValue.b ? 1 : 0));
    return out.length;
}

bool Bool::read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int) {
    if (!binary) return skipPast(buffer, pos, size, "/>", 2);
    if (!(buffer && pos < size)) return readFault(kByteInside);
    mValue.b = buffer[pos++] != 0;
    return true;
}

uint32_t Int::write(uint8_t* buffer, bool binary, int) const {
    Output out{buffer};
    if (binary) {
        out.putU32(static_cast<uint32_t>(mValue.i));
        return out.length;
    }
    char text[16];
    return writeNumberText(out, text, std::to_chars(text, text + sizeof(text), mValue.i).ptr);
}

bool Int::read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int) {
    if (binary) {
        uint32_t value = 0;
        if (!readU32(buffer, pos, size, value, kNumberInside)) return false;
        mValue.i = static_cast<int32_t>(value);
        return true;
    }
    mValue.i = parseInt(buffer, pos, size);
    return skipPast(buffer, pos, size, "</integer>", 10);
}

uint32_t Float::write(uint8_t* buffer, bool binary, int) const {
    Output out{buffer};
    if (binary) {
        uint32_t bits;
        std::memcpy(&bits, &mValue.f, 4);
        out.putU32(bits);
        return out.length;
    }
    char text[64];
    auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(mValue.f), std::chars_format::fixed, 6);
    return writeNumberText(out, text, result.ptr);
}

bool Float::read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int) {
    if (binary) {
        uint32_t bits = 0;
        if (!readU32(buffer, pos, size, bits, kNumberInside)) return false;
        std::memcpy(&mValue.f, &bits, 4);
        return true;
    }
    mValue.f = parseFloat(buffer, pos, size);
    return skipPast(buffer, pos, size, "</real>", 7);
}

// Data and String

uint32_t Data::write(uint8_t* buffer, bool binary, int) const {
    Output out{buffer};
    bool isString = getType() == tString;
    uint32_t length = getSize();
    if (isString && length) --length;
    if (binary) {
        out.putU32(length);
        out.put(getData(), length);
    } else if (isString) {
        out.putEscaped(reinterpret_cast<const char*>(getData()), length);
    } else if (length) {
        uint32_t encoded = base64::getEncodedLength(length);
        if (buffer) base64::encode(getData(), length, reinterpret_cast<char*>(buffer), encoded);
        out.length += encoded;
    }
    return out.length;
}

bool Data::read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int) {
    bool isString = getType() == tString;
    if (binary) {
        uint32_t length = 0;
        if (!readU32(buffer, pos, size, length, kLengthInside)) return false;
        if (uint64_t(pos) + length > size) return readFault("bufPos + dataSize <= bufSize");
        if (isString)
            setString(textAt(buffer, pos), static_cast<int32_t>(length));
        else
            setData(buffer + pos, length);
        pos += length;
        return true;
    }
    uint32_t end = findText(buffer, pos, size, "</", 2);
    if (end == size) return readFault("nextElem");
    uint32_t length = end - pos;
    if (isString) {
        if (!setSize(length + 1, false)) return false;
        uint32_t decoded = decodeEntities(textAt(buffer, pos), length, reinterpret_cast<char*>(getData()), length);
        getData()[decoded] = 0;
        setSize(decoded + 1, false);
    } else if (const uint32_t decodedLength = base64::getDecodedLength(length)) {  // a cut length is raised there
        if (!setSize(decodedLength, false)) return false;
        setSize(base64::decode(textAt(buffer, pos), length, getData(), decodedLength), false);
    } else {
        setSize(0, false);
    }
    return toNextElement(buffer, end + 2, size, pos);
}

// Array and Dict

uint32_t Array::write(uint8_t* buffer, bool binary, int depth) const {
    Output out{buffer};
    uint32_t count = getNumElems();
    if (binary) out.putU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        out.length += _writeElement(_at(i), out.cursor(), binary, depth + 1);
        if (!binary) out.put('\n');
    }
    return out.length;
}

uint32_t Dict::write(uint8_t* buffer, bool binary, int depth) const {
    Output out{buffer};
    uint32_t count = getNumElems();
    if (binary) {
        // A child without a name cannot be written: the save that asked for it refuses the document.
        for (uint32_t i = 0; i < count; ++i) {
            if (!_at(i) || !_at(i)->getName()) {
                __zev_assert(__FILE__, __LINE__, "elemName");
                gNamelessChildMet = true;
                return 0;
            }
        }
        out.putU32(count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const Element* child = _at(i);
        const char* elemName = child ? child->getName() : nullptr;
        uint32_t nameLength = elemName ? static_cast<uint32_t>(std::strlen(elemName)) : 0;
        if (binary) {
            out.put(static_cast<char>(nameLength));
            out.put(elemName, nameLength);
            out.length += _writeElement(child, out.cursor(), true, depth + 1);
            continue;
        }
        out.putTabs(depth + 1);
        out.put("<key>", 5);
        out.putEscaped(elemName ? elemName : "", nameLength);
        out.put("</key>\n", 7);
        out.length += _writeElement(child, out.cursor(), false, depth + 1);
        out.put('\n');
    }
    return out.length;
}

bool Array::read(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, int depth) {
    bool inDict = getType() == tDict;
    if (binary) {
        uint32_t count = 0;
        if (!readU32(buffer, pos, size, count, kLengthInside)) return false;
        if (count == 0) return true;
        // Every child takes at least two bytes, so a larger count cannot be real.
        if (count > (size - pos) / 2) return _readFailed("element count beyond the data", pos);
        if (!reserve(count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            Element* child = _readElement(buffer, pos, size, true, inDict, mAllocator, depth + 1);
            if (!child) return readFault("elems[i]");
            if (inDict) {
                add(child);  // as in the text form: a child without a name is refused and reported
                continue;
            }
            _put(i, child);
            _setCount(i + 1);
        }
        return true;
    }
    const char* closing = inDict ? "</dict>" : "</array>";
    uint32_t closingLength = inDict ? 7 : 8;
    if (!toNextElement(buffer, pos, size, pos)) return false;
    while (!startsWith(buffer, pos, size, closing, closingLength)) {
        Element* child = _readElement(buffer, pos, size, false, inDict, mAllocator, depth + 1);
        if (!child) return readFault("elem");
        add(child);  // a dictionary refuses a child without a key, which it reports
    }
    return toNextElement(buffer, pos + closingLength, size, pos);
}

// Whole elements

uint32_t _writeElement(const Element* elem, uint8_t* buffer, bool binary, int depth) {
    if (!elem) {
        __zev_assert(__FILE__, __LINE__, "elem");
        return 0;
    }
    Output out{buffer};
    ElementType type = elem->getType();
    if (binary) {
        out.put(static_cast<char>(type));
        out.length += elem->write(out.cursor(), true, depth);
        return out.length;
    }
    static const char* const kOpen[] = {nullptr, "<integer>", "<real>", "<data>", "<string>", "<array>\n", "<dict>\n"};
    static const char* const kClose[] = {nullptr, "</integer>", "</real>", "</data>", "</string>", "</array>", "</dict>"};
    out.putTabs(depth);
    if (type == tBool) {
        out.putText(static_cast<const Bool*>(elem)->getValue() ? "<true/>" : "<false/>");
        return out.length;
    }
    out.putText(kOpen[type]);
    out.length += elem->write(out.cursor(), false, depth);
    if (type == tArray || type == tDict) out.putTabs(depth);
    out.putText(kClose[type]);
    return out.length;
}

namespace {

struct TextTag {
    const char* text;
    uint32_t length;
    ElementType type;
};

// The opening tags in the order they are tried.
constexpr TextTag kTextTags[] = {
    {"<true", 5, tBool},      {"<false", 6, tBool},     {"<integer>", 9, tInt}, {"<real>", 6, tFloat},
    {"<data>", 6, tData},     {"<string>", 8, tString}, {"<ustring>", 9, tString}, {"<array>", 7, tArray},
    {"<dict>", 6, tDict},
};

// Reads the optional key and the opening tag of a text element; the position ends after the tag.
// `empty` is set for "<array/>" and "<dict/>".
bool readTextHead(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool inDict, char* name, uint32_t& nameLength,
                  int& type, bool& isTrue, bool& empty) {
    if (inDict && startsWith(buffer, pos, size, "<key>", 5)) {
        uint32_t start = pos + 5;
        uint32_t end = findText(buffer, start, size, "</key>", 6);
        if (end != size) {
            nameLength = decodeEntities(textAt(buffer, start), end - start, name, kMaxNameLength);
            if (nameLength == UINT32_MAX) return readFault("strLen < (sizeof(name)/sizeof(name[0]))");
            if (!toNextElement(buffer, end + 6, size, pos)) return false;
        }
    }
    for (const TextTag& tag : kTextTags) {
        if (startsWith(buffer, pos, size, tag.text, tag.length)) {
            type = tag.type;
            isTrue = tag.text[1] == 't';
            pos += tag.length;
            return true;
        }
    }
    for (ElementType emptyType : {tArray, tDict}) {
        const char* text = emptyType == tArray ? "<array/>" : "<dict/>";
        uint32_t length = emptyType == tArray ? 8 : 7;
        if (startsWith(buffer, pos, size, text, length)) {
            type = emptyType;
            empty = true;
            return toNextElement(buffer, pos + length, size, pos);
        }
    }
    return readFault("elemType < tNum");
}

}  // namespace

Element* _readElement(const uint8_t* buffer, uint32_t& pos, uint32_t size, bool binary, bool inDict,
                      Allocator* allocator, int depth) {
    if (depth > kMaxReadDepth) {
        _readFailed("elements nested too deeply", pos);
        return nullptr;
    }
    char name[kMaxNameLength + 1];
    const char* namePtr = nullptr;
    uint32_t nameLength = 0;
    int type = tNum;
    bool isTrue = false;
    bool empty = false;
    if (binary) {
        if (inDict) {
            if (!(buffer && pos < size)) {
                readFault(kByteInside);
                return nullptr;
            }
            nameLength = buffer[pos++];
            if (uint64_t(pos) + nameLength >= size) {
                readFault("bufPos + nameLen < bufSize");
                return nullptr;
            }
            // A name of length 0 is no name.
            namePtr = nameLength ? textAt(buffer, pos) : nullptr;
            pos += nameLength;
        }
        if (!(buffer && pos < size)) {
            readFault(kByteInside);
            return nullptr;
        }
        type = buffer[pos];
        if (type >= tNum) {
            readFault("elemType < tNum");
            return nullptr;
        }
        ++pos;
    } else {
        if (!readTextHead(buffer, pos, size, inDict, name, nameLength, type, isTrue, empty)) return nullptr;
        namePtr = name;
    }
    Element* elem = _createElement(type, namePtr, nameLength, allocator);
    if (!elem) {
        _readFailed("no element left in the pool", pos);
        return nullptr;
    }
    if (type == tBool) static_cast<Bool*>(elem)->setValue(isTrue);
    if (!empty && !elem->read(buffer, pos, size, binary, depth)) {
        _releaseElement(elem);
        return nullptr;
    }
    return elem;
}

}  // namespace plist

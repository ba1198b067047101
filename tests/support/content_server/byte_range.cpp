/*
 * Turns a Range header into an offset and length within a file, or into a verdict that the whole
 * file or nothing can be served. Malformed headers fall back to the whole file, while well-formed
 * ones that select no byte are unsatisfiable.
 */
#include "tests/support/content_server/byte_range.h"

#include <charconv>
#include <optional>

namespace support {

namespace {

// The whole text must be digits: an empty string, "12x", a sign or a number too large for size_t
// gives nullopt.
std::optional<size_t> parseNumber(const std::string& text) {
    size_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

ByteRange parseByteRange(const std::string& header, size_t size) {
    const std::string unit = "bytes=";
    if (!header.starts_with(unit) || header.find(',') != std::string::npos) {
        return {};
    }
    const std::string bounds = header.substr(unit.size());
    const size_t dash = bounds.find('-');
    if (dash == std::string::npos) {
        return {};
    }
    const std::string first = bounds.substr(0, dash);
    const std::string last = bounds.substr(dash + 1);
    if (first.empty()) {  // "-n": the last n bytes
        const std::optional<size_t> suffix = parseNumber(last);
        if (!suffix) {
            return {};
        }
        if (*suffix == 0 || size == 0) {
            return {ByteRange::unsatisfiable};
        }
        // A suffix longer than the file means all of it. For 1000 bytes, "-300" gives offset 700
        // and length 300.
        const size_t length = std::min(*suffix, size);
        return {ByteRange::part, size - length, length};
    }
    const std::optional<size_t> from = parseNumber(first);
    // For an empty file size - 1 wraps to the largest value, but any start then fails the size
    // check below.
    const std::optional<size_t> to = last.empty() ? std::optional<size_t>(size - 1) : parseNumber(last);
    if (!from || !to || (!last.empty() && *to < *from)) {
        return {};
    }
    if (*from >= size) {
        return {ByteRange::unsatisfiable};
    }
    // The end is inclusive and cut to the last byte: "900-5000" of 1000 bytes gives 900 to 999,
    // length 100.
    const size_t end = std::min(*to, size - 1);
    return {ByteRange::part, *from, end - *from + 1};
}

}  // namespace support

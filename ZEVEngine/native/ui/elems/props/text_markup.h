#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Material;

// Inline pictures and boxes of interface texts: "[img:name;sz:(w,h);off:d]" and "[ui:(w,h);off:d]" become the
// renderer's box commands "<rct:(w,h)>" or "<rct:(w,h,d)>", one record per box in text order.
namespace text_markup {

struct Record {
    Material* material;  // null for an empty box
};

// Rewrites the tags of a UTF-8 text into out; false, with out and records empty, when the text has no tag.
// A picture whose material is unknown asserts and its tag is dropped; an unterminated tag ends the pass there.
bool rewrite(const char* text, std::string& out, std::vector<Record>& records);

// Zero-terminated code points to UTF-8.
std::string toUtf8(const uint32_t* text);

}  // namespace text_markup

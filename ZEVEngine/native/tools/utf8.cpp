/*
 * Decodes and encodes UTF-8 and maps letters to upper, lower or title case one code point at a
 * time. Whole-text mapping walks the input with utf8_decode, converts each code point by a binary
 * search in a sorted range table, and encodes the result again. Decoding is strict and answers
 * kReplacementCharacter for malformed bytes, while encoding comes in a raw and a checking form.
 * toLower and toUpper keep their results in static strings, one for each function.
 */
#include "ZEVEngine/native/tools/utf8.h"

#include <string>

#include "ZEVEngine/native/tools/simple_string.h"

namespace {

// One run of code points, both ends included, that share their mapping. A delta is added to the
// code point and 0 means no change: 'A' is 0x41, and lower delta 32 gives 0x61. The title delta is
// separate because a few letters have a third form: 0x01C4 goes to 0x01C6 in lower case but to
// 0x01C5 in title case. Table entries must stay in ascending order without overlap, since the
// lookup is a binary search.
struct CaseRange {
    uint32_t first;
    uint32_t last;
    int32_t upperDelta;
    int32_t lowerDelta;
    int32_t titleDelta;

    // Every number other than ucUpper and ucLower falls to the title delta; unicode_convertCase
    // rejects bad numbers before it gets here.
    int32_t delta(int caseNumber) const {
        return caseNumber == ucUpper ? upperDelta : (caseNumber == ucLower ? lowerDelta : titleDelta);
    }
};

// Marks a run in which upper- and lower-case letters alternate, starting with an upper-case one.
constexpr int32_t kAlternate = 0x110000;

// 328 ranges {first, last, upper delta, lower delta, title delta}, Unicode 14.0.0 simple case mapping.
constexpr CaseRange kCaseRanges[] = {
    {0x0041, 0x005A, 0, 32, 0},
    {0x0061, 0x007A, -32, 0, -32},
    {0x00B5, 0x00B5, 743, 0, 743},
    {0x00C0, 0x00D6, 0, 32, 0},
    {0x00D8, 0x00DE, 0, 32, 0},
    {0x00E0, 0x00F6, -32, 0, -32},
    {0x00F8, 0x00FE, -32, 0, -32},
    {0x00FF, 0x00FF, 121, 0, 121},
    {0x0100, 0x012F, kAlternate, kAlternate, kAlternate},
    {0x0130, 0x0130, 0, -199, 0},
    {0x0131, 0x0131, -232, 0, -232},
    {0x0132, 0x0137, kAlternate, kAlternate, kAlternate},
    {0x0139, 0x0148, kAlternate, kAlternate, kAlternate},
    {0x014A, 0x0177, kAlternate, kAlternate, kAlternate},
    {0x0178, 0x0178, 0, -121, 0},
    {0x0179, 0x017E, kAlternate, kAlternate, kAlternate},
    {0x017F, 0x017F, -300, 0, -300},
    {0x0180, 0x0180, 195, 0, 195},
    {0x0181, 0x0181, 0, 210, 0},
    {0x0182, 0x0185, kAlternate, kAlternate, kAlternate},
    {0x0186, 0x0186, 0, 206, 0},
    {0x0187, 0x0188, kAlternate, kAlternate, kAlternate},
    {0x0189, 0x018A, 0, 205, 0},
    {0x018B, 0x018C, kAlternate, kAlternate, kAlternate},
    {0x018E, 0x018E, 0, 79, 0},
    {0x018F, 0x018F, 0, 202, 0},
    {0x0190, 0x0190, 0, 203, 0},
    {0x0191, 0x0192, kAlternate, kAlternate, kAlternate},
    {0x0193, 0x0193, 0, 205, 0},
    {0x0194, 0x0194, 0, 207, 0},
    {0x0195, 0x0195, 97, 0, 97},
    {0x0196, 0x0196, 0, 211, 0},
    {0x0197, 0x0197, 0, 209, 0},
    {0x0198, 0x0199, kAlternate, kAlternate, kAlternate},
    {0x019A, 0x019A, 163, 0, 163},
    {0x019C, 0x019C, 0, 211, 0},
    {0x019D, 0x019D, 0, 213, 0},
    {0x019E, 0x019E, 130, 0, 130},
    {0x019F, 0x019F, 0, 214, 0},
    {0x01A0, 0x01A5, kAlternate, kAlternate, kAlternate},
    {0x01A6, 0x01A6, 0, 218, 0},
    {0x01A7, 0x01A8, kAlternate, kAlternate, kAlternate},
    {0x01A9, 0x01A9, 0, 218, 0},
    {0x01AC, 0x01AD, kAlternate, kAlternate, kAlternate},
    {0x01AE, 0x01AE, 0, 218, 0},
    {0x01AF, 0x01B0, kAlternate, kAlternate, kAlternate},
    {0x01B1, 0x01B2, 0, 217, 0},
    {0x01B3, 0x01B6, kAlternate, kAlternate, kAlternate},
    {0x01B7, 0x01B7, 0, 219, 0},
    {0x01B8, 0x01B9, kAlternate, kAlternate, kAlternate},
    {0x01BC, 0x01BD, kAlternate, kAlternate, kAlternate},
    {0x01BF, 0x01BF, 56, 0, 56},
    {0x01C4, 0x01C4, 0, 2, 1},
    {0x01C5, 0x01C5, -1, 1, 0},
    {0x01C6, 0x01C6, -2, 0, -1},
    {0x01C7, 0x01C7, 0, 2, 1},
    {0x01C8, 0x01C8, -1, 1, 0},
    {0x01C9, 0x01C9, -2, 0, -1},
    {0x01CA, 0x01CA, 0, 2, 1},
    {0x01CB, 0x01CB, -1, 1, 0},
    {0x01CC, 0x01CC, -2, 0, -1},
    {0x01CD, 0x01DC, kAlternate, kAlternate, kAlternate},
    {0x01DD, 0x01DD, -79, 0, -79},
    {0x01DE, 0x01EF, kAlternate, kAlternate, kAlternate},
    {0x01F1, 0x01F1, 0, 2, 1},
    {0x01F2, 0x01F2, -1, 1, 0},
    {0x01F3, 0x01F3, -2, 0, -1},
    {0x01F4, 0x01F5, kAlternate, kAlternate, kAlternate},
    {0x01F6, 0x01F6, 0, -97, 0},
    {0x01F7, 0x01F7, 0, -56, 0},
    {0x01F8, 0x021F, kAlternate, kAlternate, kAlternate},
    {0x0220, 0x0220, 0, -130, 0},
    {0x0222, 0x0233, kAlternate, kAlternate, kAlternate},
    {0x023A, 0x023A, 0, 10795, 0},
    {0x023B, 0x023C, kAlternate, kAlternate, kAlternate},
    {0x023D, 0x023D, 0, -163, 0},
    {0x023E, 0x023E, 0, 10792, 0},
    {0x023F, 0x0240, 10815, 0, 10815},
    {0x0241, 0x0242, kAlternate, kAlternate, kAlternate},
    {0x0243, 0x0243, 0, -195, 0},
    {0x0244, 0x0244, 0, 69, 0},
    {0x0245, 0x0245, 0, 71, 0},
    {0x0246, 0x024F, kAlternate, kAlternate, kAlternate},
    {0x0250, 0x0250, 10783, 0, 10783},
    {0x0251, 0x0251, 10780, 0, 10780},
    {0x0252, 0x0252, 10782, 0, 10782},
    {0x0253, 0x0253, -210, 0, -210},
    {0x0254, 0x0254, -206, 0, -206},
    {0x0256, 0x0257, -205, 0, -205},
    {0x0259, 0x0259, -202, 0, -202},
    {0x025B, 0x025B, -203, 0, -203},
    {0x025C, 0x025C, 42319, 0, 42319},
    {0x0260, 0x0260, -205, 0, -205},
    {0x0261, 0x0261, 42315, 0, 42315},
    {0x0263, 0x0263, -207, 0, -207},
    {0x0265, 0x0265, 42280, 0, 42280},
    {0x0266, 0x0266, 42308, 0, 42308},
    {0x0268, 0x0268, -209, 0, -209},
    {0x0269, 0x0269, -211, 0, -211},
    {0x026A, 0x026A, 42308, 0, 42308},
    {0x026B, 0x026B, 10743, 0, 10743},
    {0x026C, 0x026C, 42305, 0, 42305},
    {0x026F, 0x026F, -211, 0, -211},
    {0x0271, 0x0271, 10749, 0, 10749},
    {0x0272, 0x0272, -213, 0, -213},
    {0x0275, 0x0275, -214, 0, -214},
    {0x027D, 0x027D, 10727, 0, 10727},
    {0x0280, 0x0280, -218, 0, -218},
    {0x0282, 0x0282, 42307, 0, 42307},
    {0x0283, 0x0283, -218, 0, -218},
    {0x0287, 0x0287, 42282, 0, 42282},
    {0x0288, 0x0288, -218, 0, -218},
    {0x0289, 0x0289, -69, 0, -69},
    {0x028A, 0x028B, -217, 0, -217},
    {0x028C, 0x028C, -71, 0, -71},
    {0x0292, 0x0292, -219, 0, -219},
    {0x029D, 0x029D, 42261, 0, 42261},
    {0x029E, 0x029E, 42258, 0, 42258},
    {0x0345, 0x0345, 84, 0, 84},
    {0x0370, 0x0373, kAlternate, kAlternate, kAlternate},
    {0x0376, 0x0377, kAlternate, kAlternate, kAlternate},
    {0x037B, 0x037D, 130, 0, 130},
    {0x037F, 0x037F, 0, 116, 0},
    {0x0386, 0x0386, 0, 38, 0},
    {0x0388, 0x038A, 0, 37, 0},
    {0x038C, 0x038C, 0, 64, 0},
    {0x038E, 0x038F, 0, 63, 0},
    {0x0391, 0x03A1, 0, 32, 0},
    {0x03A3, 0x03AB, 0, 32, 0},
    {0x03AC, 0x03AC, -38, 0, -38},
    {0x03AD, 0x03AF, -37, 0, -37},
    {0x03B1, 0x03C1, -32, 0, -32},
    {0x03C2, 0x03C2, -31, 0, -31},
    {0x03C3, 0x03CB, -32, 0, -32},
    {0x03CC, 0x03CC, -64, 0, -64},
    {0x03CD, 0x03CE, -63, 0, -63},
    {0x03CF, 0x03CF, 0, 8, 0},
    {0x03D0, 0x03D0, -62, 0, -62},
    {0x03D1, 0x03D1, -57, 0, -57},
    {0x03D5, 0x03D5, -47, 0, -47},
    {0x03D6, 0x03D6, -54, 0, -54},
    {0x03D7, 0x03D7, -8, 0, -8},
    {0x03D8, 0x03EF, kAlternate, kAlternate, kAlternate},
    {0x03F0, 0x03F0, -86, 0, -86},
    {0x03F1, 0x03F1, -80, 0, -80},
    {0x03F2, 0x03F2, 7, 0, 7},
    {0x03F3, 0x03F3, -116, 0, -116},
    {0x03F4, 0x03F4, 0, -60, 0},
    {0x03F5, 0x03F5, -96, 0, -96},
    {0x03F7, 0x03F8, kAlternate, kAlternate, kAlternate},
    {0x03F9, 0x03F9, 0, -7, 0},
    {0x03FA, 0x03FB, kAlternate, kAlternate, kAlternate},
    {0x03FD, 0x03FF, 0, -130, 0},
    {0x0400, 0x040F, 0, 80, 0},
    {0x0410, 0x042F, 0, 32, 0},
    {0x0430, 0x044F, -32, 0, -32},
    {0x0450, 0x045F, -80, 0, -80},
    {0x0460, 0x0481, kAlternate, kAlternate, kAlternate},
    {0x048A, 0x04BF, kAlternate, kAlternate, kAlternate},
    {0x04C0, 0x04C0, 0, 15, 0},
    {0x04C1, 0x04CE, kAlternate, kAlternate, kAlternate},
    {0x04CF, 0x04CF, -15, 0, -15},
    {0x04D0, 0x052F, kAlternate, kAlternate, kAlternate},
    {0x0531, 0x0556, 0, 48, 0},
    {0x0561, 0x0586, -48, 0, -48},
    {0x10A0, 0x10C5, 0, 7264, 0},
    {0x10C7, 0x10C7, 0, 7264, 0},
    {0x10CD, 0x10CD, 0, 7264, 0},
    {0x10D0, 0x10FA, 3008, 0, 0},
    {0x10FD, 0x10FF, 3008, 0, 0},
    {0x13A0, 0x13EF, 0, 38864, 0},
    {0x13F0, 0x13F5, 0, 8, 0},
    {0x13F8, 0x13FD, -8, 0, -8},
    {0x1C80, 0x1C80, -6254, 0, -6254},
    {0x1C81, 0x1C81, -6253, 0, -6253},
    {0x1C82, 0x1C82, -6244, 0, -6244},
    {0x1C83, 0x1C84, -6242, 0, -6242},
    {0x1C85, 0x1C85, -6243, 0, -6243},
    {0x1C86, 0x1C86, -6236, 0, -6236},
    {0x1C87, 0x1C87, -6181, 0, -6181},
    {0x1C88, 0x1C88, 35266, 0, 35266},
    {0x1C90, 0x1CBA, 0, -3008, 0},
    {0x1CBD, 0x1CBF, 0, -3008, 0},
    {0x1D79, 0x1D79, 35332, 0, 35332},
    {0x1D7D, 0x1D7D, 3814, 0, 3814},
    {0x1D8E, 0x1D8E, 35384, 0, 35384},
    {0x1E00, 0x1E95, kAlternate, kAlternate, kAlternate},
    {0x1E9B, 0x1E9B, -59, 0, -59},
    {0x1E9E, 0x1E9E, 0, -7615, 0},
    {0x1EA0, 0x1EFF, kAlternate, kAlternate, kAlternate},
    {0x1F00, 0x1F07, 8, 0, 8},
    {0x1F08, 0x1F0F, 0, -8, 0},
    {0x1F10, 0x1F15, 8, 0, 8},
    {0x1F18, 0x1F1D, 0, -8, 0},
    {0x1F20, 0x1F27, 8, 0, 8},
    {0x1F28, 0x1F2F, 0, -8, 0},
    {0x1F30, 0x1F37, 8, 0, 8},
    {0x1F38, 0x1F3F, 0, -8, 0},
    {0x1F40, 0x1F45, 8, 0, 8},
    {0x1F48, 0x1F4D, 0, -8, 0},
    {0x1F51, 0x1F51, 8, 0, 8},
    {0x1F53, 0x1F53, 8, 0, 8},
    {0x1F55, 0x1F55, 8, 0, 8},
    {0x1F57, 0x1F57, 8, 0, 8},
    {0x1F59, 0x1F59, 0, -8, 0},
    {0x1F5B, 0x1F5B, 0, -8, 0},
    {0x1F5D, 0x1F5D, 0, -8, 0},
    {0x1F5F, 0x1F5F, 0, -8, 0},
    {0x1F60, 0x1F67, 8, 0, 8},
    {0x1F68, 0x1F6F, 0, -8, 0},
    {0x1F70, 0x1F71, 74, 0, 74},
    {0x1F72, 0x1F75, 86, 0, 86},
    {0x1F76, 0x1F77, 100, 0, 100},
    {0x1F78, 0x1F79, 128, 0, 128},
    {0x1F7A, 0x1F7B, 112, 0, 112},
    {0x1F7C, 0x1F7D, 126, 0, 126},
    {0x1F80, 0x1F87, 8, 0, 8},
    {0x1F88, 0x1F8F, 0, -8, 0},
    {0x1F90, 0x1F97, 8, 0, 8},
    {0x1F98, 0x1F9F, 0, -8, 0},
    {0x1FA0, 0x1FA7, 8, 0, 8},
    {0x1FA8, 0x1FAF, 0, -8, 0},
    {0x1FB0, 0x1FB1, 8, 0, 8},
    {0x1FB3, 0x1FB3, 9, 0, 9},
    {0x1FB8, 0x1FB9, 0, -8, 0},
    {0x1FBA, 0x1FBB, 0, -74, 0},
    {0x1FBC, 0x1FBC, 0, -9, 0},
    {0x1FBE, 0x1FBE, -7205, 0, -7205},
    {0x1FC3, 0x1FC3, 9, 0, 9},
    {0x1FC8, 0x1FCB, 0, -86, 0},
    {0x1FCC, 0x1FCC, 0, -9, 0},
    {0x1FD0, 0x1FD1, 8, 0, 8},
    {0x1FD8, 0x1FD9, 0, -8, 0},
    {0x1FDA, 0x1FDB, 0, -100, 0},
    {0x1FE0, 0x1FE1, 8, 0, 8},
    {0x1FE5, 0x1FE5, 7, 0, 7},
    {0x1FE8, 0x1FE9, 0, -8, 0},
    {0x1FEA, 0x1FEB, 0, -112, 0},
    {0x1FEC, 0x1FEC, 0, -7, 0},
    {0x1FF3, 0x1FF3, 9, 0, 9},
    {0x1FF8, 0x1FF9, 0, -128, 0},
    {0x1FFA, 0x1FFB, 0, -126, 0},
    {0x1FFC, 0x1FFC, 0, -9, 0},
    {0x2126, 0x2126, 0, -7517, 0},
    {0x212A, 0x212A, 0, -8383, 0},
    {0x212B, 0x212B, 0, -8262, 0},
    {0x2132, 0x2132, 0, 28, 0},
    {0x214E, 0x214E, -28, 0, -28},
    {0x2160, 0x216F, 0, 16, 0},
    {0x2170, 0x217F, -16, 0, -16},
    {0x2183, 0x2184, kAlternate, kAlternate, kAlternate},
    {0x24B6, 0x24CF, 0, 26, 0},
    {0x24D0, 0x24E9, -26, 0, -26},
    {0x2C00, 0x2C2F, 0, 48, 0},
    {0x2C30, 0x2C5F, -48, 0, -48},
    {0x2C60, 0x2C61, kAlternate, kAlternate, kAlternate},
    {0x2C62, 0x2C62, 0, -10743, 0},
    {0x2C63, 0x2C63, 0, -3814, 0},
    {0x2C64, 0x2C64, 0, -10727, 0},
    {0x2C65, 0x2C65, -10795, 0, -10795},
    {0x2C66, 0x2C66, -10792, 0, -10792},
    {0x2C67, 0x2C6C, kAlternate, kAlternate, kAlternate},
    {0x2C6D, 0x2C6D, 0, -10780, 0},
    {0x2C6E, 0x2C6E, 0, -10749, 0},
    {0x2C6F, 0x2C6F, 0, -10783, 0},
    {0x2C70, 0x2C70, 0, -10782, 0},
    {0x2C72, 0x2C73, kAlternate, kAlternate, kAlternate},
    {0x2C75, 0x2C76, kAlternate, kAlternate, kAlternate},
    {0x2C7E, 0x2C7F, 0, -10815, 0},
    {0x2C80, 0x2CE3, kAlternate, kAlternate, kAlternate},
    {0x2CEB, 0x2CEE, kAlternate, kAlternate, kAlternate},
    {0x2CF2, 0x2CF3, kAlternate, kAlternate, kAlternate},
    {0x2D00, 0x2D25, -7264, 0, -7264},
    {0x2D27, 0x2D27, -7264, 0, -7264},
    {0x2D2D, 0x2D2D, -7264, 0, -7264},
    {0xA640, 0xA66D, kAlternate, kAlternate, kAlternate},
    {0xA680, 0xA69B, kAlternate, kAlternate, kAlternate},
    {0xA722, 0xA72F, kAlternate, kAlternate, kAlternate},
    {0xA732, 0xA76F, kAlternate, kAlternate, kAlternate},
    {0xA779, 0xA77C, kAlternate, kAlternate, kAlternate},
    {0xA77D, 0xA77D, 0, -35332, 0},
    {0xA77E, 0xA787, kAlternate, kAlternate, kAlternate},
    {0xA78B, 0xA78C, kAlternate, kAlternate, kAlternate},
    {0xA78D, 0xA78D, 0, -42280, 0},
    {0xA790, 0xA793, kAlternate, kAlternate, kAlternate},
    {0xA794, 0xA794, 48, 0, 48},
    {0xA796, 0xA7A9, kAlternate, kAlternate, kAlternate},
    {0xA7AA, 0xA7AA, 0, -42308, 0},
    {0xA7AB, 0xA7AB, 0, -42319, 0},
    {0xA7AC, 0xA7AC, 0, -42315, 0},
    {0xA7AD, 0xA7AD, 0, -42305, 0},
    {0xA7AE, 0xA7AE, 0, -42308, 0},
    {0xA7B0, 0xA7B0, 0, -42258, 0},
    {0xA7B1, 0xA7B1, 0, -42282, 0},
    {0xA7B2, 0xA7B2, 0, -42261, 0},
    {0xA7B3, 0xA7B3, 0, 928, 0},
    {0xA7B4, 0xA7C3, kAlternate, kAlternate, kAlternate},
    {0xA7C4, 0xA7C4, 0, -48, 0},
    {0xA7C5, 0xA7C5, 0, -42307, 0},
    {0xA7C6, 0xA7C6, 0, -35384, 0},
    {0xA7C7, 0xA7CA, kAlternate, kAlternate, kAlternate},
    {0xA7D0, 0xA7D1, kAlternate, kAlternate, kAlternate},
    {0xA7D6, 0xA7D9, kAlternate, kAlternate, kAlternate},
    {0xA7F5, 0xA7F6, kAlternate, kAlternate, kAlternate},
    {0xAB53, 0xAB53, -928, 0, -928},
    {0xAB70, 0xABBF, -38864, 0, -38864},
    {0xFF21, 0xFF3A, 0, 32, 0},
    {0xFF41, 0xFF5A, -32, 0, -32},
    {0x10400, 0x10427, 0, 40, 0},
    {0x10428, 0x1044F, -40, 0, -40},
    {0x104B0, 0x104D3, 0, 40, 0},
    {0x104D8, 0x104FB, -40, 0, -40},
    {0x10570, 0x1057A, 0, 39, 0},
    {0x1057C, 0x1058A, 0, 39, 0},
    {0x1058C, 0x10592, 0, 39, 0},
    {0x10594, 0x10595, 0, 39, 0},
    {0x10597, 0x105A1, -39, 0, -39},
    {0x105A3, 0x105B1, -39, 0, -39},
    {0x105B3, 0x105B9, -39, 0, -39},
    {0x105BB, 0x105BC, -39, 0, -39},
    {0x10C80, 0x10CB2, 0, 64, 0},
    {0x10CC0, 0x10CF2, -64, 0, -64},
    {0x118A0, 0x118BF, 0, 32, 0},
    {0x118C0, 0x118DF, -32, 0, -32},
    {0x16E40, 0x16E5F, 0, 32, 0},
    {0x16E60, 0x16E7F, -32, 0, -32},
    {0x1E900, 0x1E921, 0, 34, 0},
    {0x1E922, 0x1E943, -34, 0, -34},
};

// Bytes after the lead have the top bits 10: 0xA9 & 0xC0 is 0x80, whereas the lead 0xC3 gives
// 0xC0.
bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Maps a terminated text and answers it as a new string; null gives an empty one. Nothing is
// encoded until the first character that really changes, so a text already in the wanted case is
// copied once as it stands.
std::string caseMapped(const char* text, int caseNumber) {
    std::string result;
    if (!text) return result;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t left = std::char_traits<char>::length(text);
    const uint8_t* start = bytes;
    bool changed = false;
    char encoded[4];
    while (left) {
        uint32_t length = 0;
        uint32_t codePoint = utf8_decode(bytes, left, &length);
        uint32_t mapped;
        // ASCII letters skip the table search, with the same result as the table gives. Only
        // ucLower and ucUpper are handled here, which are the two cases that toLower and toUpper
        // pass.
        if (codePoint < 0x80) {
            mapped = codePoint;
            if (caseNumber == ucLower && codePoint >= 'A' && codePoint <= 'Z') mapped += 32;
            if (caseNumber == ucUpper && codePoint >= 'a' && codePoint <= 'z') mapped -= 32;
        } else {
            mapped = unicode_convertCase(caseNumber, codePoint);
        }
        // At the first change, take over the unchanged bytes before it. Lowering "abC" reaches 'C'
        // with the result still empty, assigns "ab" and then appends 'c'. From then on every
        // character is appended, changed or not.
        if (!changed && mapped != codePoint) {
            changed = true;
            result.assign(reinterpret_cast<const char*>(start), bytes - start);
        }
        // The encoded length may differ from the one read: 0x0250 takes two bytes, but its
        // upper-case form 0x2C6F takes three. The output therefore cannot be written over the
        // input, and bytes advances by the decoded length.
        if (changed) result.append(encoded, utf8_encode(mapped, encoded));
        bytes += length;
        left -= length;
    }
    // Without a change the original bytes are returned untouched, malformed ones included.
    if (!changed) result.assign(text);
    return result;
}

}  // namespace

// Reads one character from at most bytesLeft bytes and stores the number of bytes it used in
// length, which may be null. Empty or null input uses 0 bytes, so a caller's loop must stop on its
// own count. Malformed input uses exactly 1.
uint32_t utf8_decode(const uint8_t* bytes, size_t bytesLeft, uint32_t* length) {
    uint32_t size = 0;
    uint32_t codePoint = kReplacementCharacter;
    if (bytesLeft == 0 || !bytes) {
        if (length) *length = 0;
        return kReplacementCharacter;
    }
    uint8_t lead = bytes[0];
    // The smallest code point that needs this many bytes. It exposes overlong forms: C0 80 has a
    // two-byte lead but yields 0, below 0x80, and is rejected.
    uint32_t minimum = 0;
    if (lead < 0x80) {
        size = 1;
        codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        size = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    }
    // A size still 0 means the first byte cannot start a character: a stray continuation byte or
    // 0xF8 and above. Comparing with bytesLeft before the loop keeps the reads inside the input;
    // E2 82 at the very end needs three bytes, has two, and is malformed.
    bool valid = size != 0 && size <= bytesLeft;
    // Each following byte adds six bits. C3 A9 starts with 3 from the lead; 3 << 6 is 0xC0, and
    // adding 0x29 gives 0xE9.
    for (uint32_t i = 1; valid && i < size; ++i) {
        if (!isContinuation(bytes[i])) valid = false;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    // Well-formed bit patterns can still hold values that UTF-8 excludes: overlong forms,
    // surrogates and anything above 0x10FFFF, such as F4 90 80 80, which gives 0x110000.
    if (valid && size > 1 &&
        (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)))
        valid = false;
    // Skipping a single byte after an error lets decoding resume at the next possible lead. E2 28
    // A1 gives a replacement, then '(', then another replacement, so the valid '(' is not
    // swallowed.
    if (length) *length = valid ? size : 1;
    return valid ? codePoint : kReplacementCharacter;
}

// Writes 1 to 4 bytes without a terminator and answers their number, so callers must use that
// count. Values are not checked: the surrogate 0xD800 becomes ED A0 80, which utf8_decode would
// refuse. Use utf8_encode where the output has to be valid.
uint32_t appendUtf8(uint32_t codePoint, char out[4]) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    // Two bytes hold 11 bits, 5 in the lead and 6 after it: 0xE9 gives 0xC0 | 3 = C3 and 0x80 |
    // 0x29 = A9.
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    // Three bytes hold 4 + 6 + 6 bits: 0x20AC gives E2 82 AC.
    if (codePoint <= 0xFFFF) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    // The mask keeps the lead within F0 to F7, so bits above the 21st are lost for larger values.
    // 0x1F600 gives F0 9F 98 80.
    out[0] = static_cast<char>(0xF0 | ((codePoint >> 18) & 0x07));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

uint32_t utf8_encode(uint32_t codePoint, char out[4]) {
    // Surrogates and values past 0x10FFFF are swapped before encoding, as they have no valid UTF-8
    // form.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = kReplacementCharacter;
    return appendUtf8(codePoint, out);
}

// Maps one code point by binary search in kCaseRanges. A code point outside the ranges is answered
// unchanged, but an unknown case number gives kReplacementCharacter, so the two outcomes can be
// told apart.
uint32_t unicode_convertCase(int caseNumber, uint32_t codePoint) {
    if (caseNumber < 0 || caseNumber > ucTitle) return kReplacementCharacter;
    size_t low = 0;
    // The search keeps the half-open span from low to high. The count comes from the array itself,
    // so added ranges are picked up without a second edit.
    size_t high = sizeof(kCaseRanges) / sizeof(kCaseRanges[0]);
    while (low < high) {
        size_t middle = (low + high) / 2;
        const CaseRange& range = kCaseRanges[middle];
        if (codePoint < range.first) {
            high = middle;
        } else if (codePoint > range.last) {
            low = middle + 1;
        } else {
            int32_t delta = range.delta(caseNumber);
            // In an alternating run, pairs are counted from range.first, not from even code
            // points, because some runs start on an odd one. For 0x013A in the run from 0x0139 the
            // offset 1 is rounded down to 0, and upper case gives 0x0139. Bit 0 of the case number
            // then selects the letter of the pair, so ucLower must be odd, and ucUpper and ucTitle
            // even. The marker 0x110000 lies past the last code point and so cannot clash with a
            // real delta.
            if (delta == kAlternate) return range.first + (((codePoint - range.first) & ~1u) | (caseNumber & 1));
            // Computed as signed because many deltas are negative: 0x00E9 with upper delta -32
            // gives 0x00C9.
            return static_cast<uint32_t>(static_cast<int32_t>(codePoint) + delta);
        }
    }
    // Reached for gaps between ranges, such as 0x0138, which lies between the runs ending at
    // 0x0137 and starting at 0x0139.
    return codePoint;
}

namespace simple_string_impl {

// The mapped text is complete before the static string is replaced, so passing in the previous
// result works. All threads share that string, so calls must not overlap.
const char* toLower(const char* text) {
    static std::string result;
    result = caseMapped(text, ucLower);
    return result.c_str();
}

// Has its own static string, so a toLower result stays valid across this call.
const char* toUpper(const char* text) {
    static std::string result;
    result = caseMapped(text, ucUpper);
    return result.c_str();
}

}  // namespace simple_string_impl

// Answers how many bytes of text can be kept within maxBytes without splitting a character; the
// text itself is not changed. For 61 C3 A9 with length 3 and maxBytes 2, the cut falls on A9,
// steps back to C3 and answers 1. If only continuation bytes precede the cut, the answer is 0.
uint32_t utf8PrefixLength(const char* text, uint32_t length, uint32_t maxBytes) {
    if (length <= maxBytes) return length;
    // Here maxBytes is below length, so text[cut] is inside the text. It is the first byte
    // dropped, and a cut is clean when that byte starts a character.
    uint32_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character the cut falls into.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

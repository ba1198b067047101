/*
 * Tests a value holder with a fixed byte buffer, a type tag and the size of the data in use. Text
 * is stored with its terminator and is rejected as a whole if both do not fit, which is logged
 * rather than asserted. Typed reads check the stored size, and a read of too little data raises an
 * assertion.
 */
#include "ZEVEngine/native/tools/uni_param.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/assertion_capture.h"

namespace {

using UniParamTest = support::AssertionTest;

TEST_F(UniParamTest, TextUpToTheCapacity) {
    UniParam<40> param;
    const std::string fits(39, 'x');
    param.createFromString(fits.c_str());
    // The tag is set by hand here, before the text is read back.
    param.type = uptString;
    EXPECT_EQ(param.dataSize, 40u);
    EXPECT_EQ(param.getString(), fits);

    const std::string tooLong(40, 'y');
    logCapture.start();
    // 40 characters need 41 bytes. The earlier text is not kept: the size drops to 0 and the text
    // reads as empty.
    param.createFromString(tooLong.c_str());
    std::string out = logCapture.take();
    EXPECT_NE(out.find("[!!!ERROR!!!]"), std::string::npos) << out;
    EXPECT_NE(out.find("String for UniParam is too long (40), max len is 39"), std::string::npos) << out;
    EXPECT_EQ(param.dataSize, 0u);
    EXPECT_STREQ(param.getString(), "");

    // Three characters plus the terminator make 4 bytes. Null and empty text below store nothing,
    // not even a terminator.
    param.createFromString("abcdef", 3);
    EXPECT_EQ(param.dataSize, 4u);
    EXPECT_STREQ(param.getString(), "abc");
    param.createFromString(nullptr);
    EXPECT_EQ(param.dataSize, 0u);
    param.createFromString("");
    EXPECT_EQ(param.dataSize, 0u);

    UniParam<1024> page;
    page.setString(std::string(1023, 'p').c_str());
    EXPECT_EQ(page.dataSize, 1024u);
    EXPECT_TRUE(asserts.take().empty());
}

TEST_F(UniParamTest, WideText) {
    UniParam<40> param;
    param.createFromWString(L"wide");
    param.type = uptWString;
    // The size is in bytes and covers four characters and the terminator.
    EXPECT_EQ(param.dataSize, 5 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(param.getWString()), L"wide");
    logCapture.start();
    // These characters fill the 40 bytes completely, which leaves no room for the terminator.
    param.createFromWString(std::wstring(40 / sizeof(wchar_t), L'w').c_str());
    logCapture.take();
    EXPECT_EQ(param.dataSize, 0u);
    EXPECT_EQ(std::wstring(param.getWString()), L"");
}

TEST_F(UniParamTest, TypedValues) {
    UniParam<40> param;
    param.setInt(-7);
    EXPECT_EQ(param.type, uptInt);
    EXPECT_EQ(param.getInt(), -7);
    param.setFloat(1.5f);
    EXPECT_EQ(param.type, uptFloat);
    EXPECT_EQ(param.getFloat(), 1.5f);
    param.setDouble(2.25);
    EXPECT_EQ(param.type, uptDouble);
    EXPECT_EQ(param.dataSize, 8u);
    EXPECT_EQ(param.getDouble(), 2.25);
    param.setBool(true);
    EXPECT_EQ(param.type, uptBool);
    EXPECT_EQ(param.dataSize, 1u);
    EXPECT_TRUE(param.getBool());
    EXPECT_TRUE(asserts.take().empty());

    // A value too small for the type read answers 0.
    EXPECT_EQ(param.getInt(), 0);
    param.dataSize = 0;
    EXPECT_FALSE(param.getBool());
    EXPECT_EQ(asserts.take(), (Texts{"!\"Data size invalid!\"", "!\"Data size invalid!\""}));
}

TEST_F(UniParamTest, RecordsAreReadEvenWhenShort) {
    struct Point {
        int32_t x, y;
    };
    UniParam<40> param;
    // The caller chooses the tag, and the record's own size becomes the data size.
    param.setRecord(9, Point{3, 4});
    EXPECT_EQ(param.type, 9);
    Point p = param.getRecord<Point>();
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    EXPECT_TRUE(asserts.take().empty());

    // With half of the 8 bytes declared, the read is reported but still carried out. Only x, which
    // lies within the 4 bytes, is checked.
    param.dataSize = 4;
    p = param.getRecord<Point>();
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(asserts.take(), Texts{"ds >= sizeof(T)"});
}

}  // namespace

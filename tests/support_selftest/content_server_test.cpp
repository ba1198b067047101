/*
 * Checks the tests' ContentServer with real HTTP requests sent through perform(). The fixture
 * starts a server for each test and gives it a 100-byte file held under "packs/a.bin"; a table of
 * ranges and the single tests then read, replace or cut off content. The last test works without
 * the fixture, because its server needs a folder on disk.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

#include "tests/support_selftest/curl_client.h"
#include "tests/support/content_server/content_server.h"

namespace {

// Byte i is the digit i % 10, so the last five bytes are "56789".
std::string sampleBytes() {
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        bytes += static_cast<char>('0' + i % 10);
    }
    return bytes;
}

class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.setFile("packs/a.bin", sampleBytes());
    }

    // An empty range sends no Range header at all, which the "NoRange" case relies on.
    CurlResult get(const std::string& path, const std::string& range = {}) {
        CurlCall call{server.url(false) + path};
        if (!range.empty()) {
            call.headers.push_back("Range:" + range);
        }
        return perform(call);
    }

    support::ContentServer server;
};

// offset and length pick the expected body out of sampleBytes(); a length of 0 means an empty
// body.
struct RangeCase {
    const char* name;
    const char* range;
    long httpCode;
    const char* contentRange;   // expected header line, empty for none
    size_t offset;
    size_t length;
};

// GoogleTest prints the parameter with this operator in its messages, so a failing case shows its
// name.
std::ostream& operator<<(std::ostream& out, const RangeCase& c) { return out << c.name; }

class ContentRangeTest : public ContentServerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ContentRangeTest, AnswersTheRangeAsked) {
    const RangeCase& c = GetParam();
    const CurlResult result = get("packs/a.bin", c.range);
    ASSERT_EQ(result.code, CURLE_OK);
    EXPECT_EQ(result.httpCode, c.httpCode);
    if (*c.contentRange) {
        // hasHeader() matches up to the line's end, so nothing may follow the expected value.
        EXPECT_TRUE(result.hasHeader(std::string("Content-Range: ") + c.contentRange)) << result.headers;
    } else {
        EXPECT_FALSE(result.hasHeader("Content-Range")) << result.headers;
    }
    EXPECT_EQ(result.body, sampleBytes().substr(c.offset, c.length));
}

// Both ends of a range are inclusive, so 10-19 is 10 bytes. A suffix of 5 starts at 100 - 5 = 95,
// and an end of 200 is cut to 99. Offset 100 is the first one past the end and gives 416, as does
// a reversed range, while several ranges at once get the whole file with 200. The names become
// part of the test names, where GoogleTest allows no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentRangeTest,
    ::testing::Values(RangeCase{"NoRange", "", 200, "", 0, 100},
                      RangeCase{"Closed", "bytes=10-19", 206, "bytes 10-19/100", 10, 10},
                      RangeCase{"ResumeFromOffset", "bytes=90-", 206, "bytes 90-99/100", 90, 10},
                      RangeCase{"Suffix", "bytes=-5", 206, "bytes 95-99/100", 95, 5},
                      RangeCase{"EndBeyondFile", "bytes=95-200", 206, "bytes 95-99/100", 95, 5},
                      RangeCase{"StartBeyondFile", "bytes=100-", 416, "bytes */100", 0, 0},
                      RangeCase{"Malformed", "bytes=5-2", 416, "", 0, 0},
                      RangeCase{"Several", "bytes=0-1,5-6", 200, "", 0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// A client that asks to resume must be able to meet a 200 with the full body instead of a 206.
TEST_F(ContentServerTest, IgnoringRangeAnswersTheWholeFile) {
    server.setIgnoreRange(true);
    const CurlResult result = get("packs/a.bin", "bytes=10-");
    EXPECT_EQ(result.httpCode, 200);
    EXPECT_EQ(result.body, sampleBytes());
}

TEST_F(ContentServerTest, HeadAnnouncesTheLength) {
    CurlCall call{server.url(false) + "packs/a.bin", "HEAD"};
    const CurlResult found = perform(call);
    EXPECT_EQ(found.httpCode, 200);
    // The length is announced as for GET although no body follows.
    EXPECT_EQ(found.contentLength, 100);
    EXPECT_TRUE(found.body.empty());

    call.url = server.url(false) + "packs/missing.bin";
    EXPECT_EQ(perform(call).httpCode, 404);
}

TEST_F(ContentServerTest, PutStoresTheBody) {
    CurlCall put{server.url(false) + "uploads/log.txt", "PUT", "uploaded bytes"};
    // Storing under a new path answers 201; replacing the same path below answers 204.
    EXPECT_EQ(perform(put).httpCode, 201);
    EXPECT_EQ(server.file("uploads/log.txt"), "uploaded bytes");
    put.body = "replaced";
    EXPECT_EQ(perform(put).httpCode, 204);
    EXPECT_EQ(get("uploads/log.txt").body, "replaced");
}

TEST_F(ContentServerTest, DropAfterBytesCutsTheBody) {
    // The limit counts body bytes sent, not positions in the file. The range from 50 would be 50
    // bytes long, so its cut body holds file bytes 50 to 89. libcurl reports a partial file
    // because fewer bytes came than were announced.
    server.setDropAfter(40);
    const CurlResult whole = get("packs/a.bin");
    EXPECT_EQ(whole.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(whole.body, sampleBytes().substr(0, 40));

    const CurlResult part = get("packs/a.bin", "bytes=50-");
    EXPECT_EQ(part.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(part.httpCode, 206);
    EXPECT_EQ(part.body, sampleBytes().substr(50, 40));
}

TEST(ContentServerFolderTest, ServesFilesOfItsFolderAndNothingOutside) {
    // The process id keeps test programs running at the same time out of each other's folders.
    const auto root = std::filesystem::temp_directory_path() / ("zev_content_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "served" / "sub");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server reads it.
    std::ofstream(root / "served" / "sub" / "file.bin") << "inside";
    std::ofstream(root / "outside.bin") << "outside";
    {
        support::ContentServer server({{}, root / "served"});
        ASSERT_TRUE(server.start());
        EXPECT_EQ(perform({server.url(false) + "sub/file.bin"}).body, "inside");
        // "%2e%2e" is ".." percent-encoded. outside.bin does exist next to the served folder, so a
        // server that followed the decoded path would find it.
        EXPECT_EQ(perform({server.url(false) + "%2e%2e/outside.bin"}).httpCode, 404);
        // A folder is not a file to serve, so it answers 404 as well.
        EXPECT_EQ(perform({server.url(false) + "sub"}).httpCode, 404);
    }
    std::filesystem::remove_all(root);
}

}  // namespace

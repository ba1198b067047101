/*
 * Checks the test certificate authority's files and then uses its certificates in real HTTPS
 * requests to a local content server. The parameterised test varies which certificate the server
 * presents and whether the client is given the authority's file. Only a matching name together
 * with a known authority may let the request through.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>

#include "tests/support_selftest/curl_client.h"
#include "tests/support/tls/rig_certificates.h"
#include "tests/support/content_server/content_server.h"

namespace {

TEST(TestCertificateAuthorityTest, WritesPemFilesIntoItsOwnFolderAndRemovesThem) {
    // Declared outside the block so the path is still known after the authority, whose destruction
    // removes the folder, has gone.
    std::string folder;
    {
        auto ca = support::TestCertificateAuthority::create();
        ASSERT_TRUE(ca);
        const support::TlsFiles files = ca->issueServerCertificate("server", {"localhost"}, {"127.0.0.1"});
        ASSERT_FALSE(files.certificatePath.empty());
        folder = ca->folder();
        for (const std::string& path : {ca->caFilePath(), files.certificatePath, files.privateKeyPath}) {
            EXPECT_EQ(std::filesystem::path(path).parent_path(), folder);
            EXPECT_GT(std::filesystem::file_size(path), 0u);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// With otherNameCertificate the authority is known but the host name does not match; without
// useTestCa the name matches but the issuer is unknown.
struct TlsCase {
    const char* name;
    bool otherNameCertificate;
    bool useTestCa;
    CURLcode expected;
};

std::ostream& operator<<(std::ostream& out, const TlsCase& c) { return out << c.name; }

class TlsVerificationTest : public ::testing::TestWithParam<TlsCase> {};

TEST_P(TlsVerificationTest, ClientVerifiesServerAgainstTestCa) {
    const RigCertificates& certificates = rigCertificates();
    ASSERT_TRUE(certificates.ca);
    support::ContentServer server(
        {GetParam().otherNameCertificate ? certificates.otherName : certificates.loopback, {}});
    ASSERT_TRUE(server.start());
    server.setFile("hello.txt", "hello");

    CurlCall call{server.url(true) + "hello.txt"};
    // Left empty, the client is not told of the test authority, so the server's chain has no known
    // root.
    call.caFile = GetParam().useTestCa ? certificates.ca->caFilePath() : std::string();
    const CurlResult result = perform(call);
    EXPECT_EQ(result.code, GetParam().expected) << curl_easy_strerror(result.code);
    // A failed handshake brings no HTTP answer, so status and body are checked only on success.
    if (GetParam().expected == CURLE_OK) {
        EXPECT_EQ(result.httpCode, 200);
        EXPECT_EQ(result.body, "hello");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TlsVerificationTest,
                         ::testing::Values(TlsCase{"LoopbackCertificate", false, true, CURLE_OK},
                                           TlsCase{"CertificateForAnotherName", true, true, CURLE_PEER_FAILED_VERIFICATION},
                                           TlsCase{"UnknownAuthority", false, false, CURLE_PEER_FAILED_VERIFICATION}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

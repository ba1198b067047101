#pragma once

#include <memory>
#include <string>
#include <vector>

namespace support {

// PEM files of a server's certificate and private key.
struct TlsFiles {
    std::string certificatePath;
    std::string privateKeyPath;
};

// A certificate authority made at test time. Its certificate ("ca.pem") and the server certificates
// it issues are written as PEM into a temporary folder that goes away with the object. Clients trust
// the servers by using caFilePath() as their CA file.
class TestCertificateAuthority {
public:
    // Null when a key or certificate cannot be made or written.
    static std::unique_ptr<TestCertificateAuthority> create();
    ~TestCertificateAuthority();

    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& caFilePath() const { return mCaFilePath; }
    const std::string& folder() const { return mFolder; }

    // A server certificate for the given host names and IP addresses (subject alternative names),
    // written as "<fileStem>.crt.pem" and "<fileStem>.key.pem". Both paths are empty on failure.
    TlsFiles issueServerCertificate(const std::string& fileStem, const std::vector<std::string>& dnsNames,
                                    const std::vector<std::string>& ipAddresses);

private:
    struct Keys;
    TestCertificateAuthority();

    std::unique_ptr<Keys> mKeys;
    std::string mFolder;
    std::string mCaFilePath;
    long mNextSerial = 2;
};

}  // namespace support

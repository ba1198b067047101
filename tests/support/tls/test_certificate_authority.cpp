/*
 * Makes a self-signed P-256 root with OpenSSL and signs server certificates with it. create() sets
 * up the temporary folder first, then the root key and certificate, and writes only the
 * certificate to disk; the root's private key stays in memory in Keys. issueServerCertificate()
 * takes its issuer name and signing key from there and writes into the same folder. The helpers
 * report failure as null or false, which these two methods turn into a null or empty result.
 */
#include "tests/support/tls/test_certificate_authority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace support {

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

// Two days, 172800 seconds, counted from now and not from the start of validity an hour ago, so a
// certificate spans 49 hours.
constexpr long kValiditySeconds = 2 * 24 * 3600;

KeyPtr makeKey() { return KeyPtr(EVP_EC_gen("P-256")); }

// The value is in OpenSSL's configuration syntax. The issuer is passed because the authority key
// identifier is taken from it; the root passes itself. The subject's public key must already be
// set, since the "hash" identifier is computed from it.
bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) {
        return false;
    }
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so ext is freed whether or not it was added.
    X509_EXTENSION_free(ext);
    return added;
}

// A certificate for the subject's key with common name cn, valid from an hour ago; not yet signed.
CertPtr makeCertificate(EVP_PKEY* subjectKey, const std::string& cn, long serial) {
    CertPtr cert(X509_new());
    // Version numbers count from zero, so 2 means X.509 v3, which extensions need.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) || X509_set_pubkey(cert.get(), subjectKey) != 1) {
        return nullptr;
    }
    // This name belongs to cert and is edited in place, so it is not freed here.
    X509_NAME* name = X509_get_subject_name(cert.get());
    if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("ZEV test CA"), -1, -1, 0) != 1 ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0) != 1) {
        return nullptr;
    }
    return cert;
}

// Writes the certificate if one is given, otherwise the key, unencrypted. The result of fclose
// counts too, because buffered data may fail to reach the disk only then.
bool writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        return false;
    }
    const bool written = cert ? PEM_write_X509(file, cert) == 1
                              : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(file) == 0 && written;
}

}  // namespace

struct TestCertificateAuthority::Keys {
    KeyPtr key;
    CertPtr cert;
};

TestCertificateAuthority::TestCertificateAuthority() : mKeys(std::make_unique<Keys>()) {}

TestCertificateAuthority::~TestCertificateAuthority() {
    // The folder name is empty when mkdtemp failed. The error_code overload keeps a failed removal
    // from throwing out of the destructor; a create() that gives up halfway also cleans up here.
    if (!mFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
}

std::unique_ptr<TestCertificateAuthority> TestCertificateAuthority::create() {
    std::unique_ptr<TestCertificateAuthority> ca(new TestCertificateAuthority());
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "zev_test_ca_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string names the real folder only after
    // this call.
    if (!mkdtemp(folderTemplate.data())) {
        return nullptr;
    }
    ca->mFolder = folderTemplate;
    ca->mCaFilePath = ca->mFolder + "/ca.pem";

    Keys& keys = *ca->mKeys;
    keys.key = makeKey();
    if (!keys.key) {
        return nullptr;
    }
    keys.cert = makeCertificate(keys.key.get(), "ZEV test root", 1);
    X509* cert = keys.cert.get();
    // The issuer is the certificate's own subject, which makes it a root. The subject key
    // identifier must come before the authority one, which copies it, and signing comes last
    // because the signature covers all fields set before. X509_sign returns the signature's size,
    // 0 on failure.
    if (!cert || X509_set_issuer_name(cert, X509_get_subject_name(cert)) != 1 ||
        !addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(cert, cert, NID_subject_key_identifier, "hash") ||
        !addExtension(cert, cert, NID_authority_key_identifier, "keyid:always") ||
        X509_sign(cert, keys.key.get(), EVP_sha256()) == 0 || !writePem(ca->mCaFilePath, cert, nullptr)) {
        return nullptr;
    }
    return ca;
}

TlsFiles TestCertificateAuthority::issueServerCertificate(const std::string& fileStem,
                                                          const std::vector<std::string>& dnsNames,
                                                          const std::vector<std::string>& ipAddresses) {
    std::string altNames;
    for (const std::string& dns : dnsNames) {
        altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    }
    for (const std::string& ip : ipAddresses) {
        altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    }
    KeyPtr key = makeKey();
    // With at least one name or address, the front() calls below have an element to return.
    if (!key || altNames.empty()) {
        return {};
    }
    const std::string cn = dnsNames.empty() ? ipAddresses.front() : dnsNames.front();
    // The root has serial 1 and the first server certificate 2. A number is used up even if a
    // later step fails, so none is given twice.
    CertPtr cert = makeCertificate(key.get(), cn, mNextSerial++);
    X509* issuer = mKeys->cert.get();
    if (!cert || X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) != 1 ||
        !addExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature") ||
        !addExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth") ||
        !addExtension(cert.get(), issuer, NID_subject_key_identifier, "hash") ||
        !addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always") ||
        !addExtension(cert.get(), issuer, NID_subject_alt_name, altNames) ||
        X509_sign(cert.get(), mKeys->key.get(), EVP_sha256()) == 0) {
        return {};
    }
    // Issuing again with the same stem overwrites the earlier pair.
    TlsFiles files{mFolder + "/" + fileStem + ".crt.pem", mFolder + "/" + fileStem + ".key.pem"};
    if (!writePem(files.certificatePath, cert.get(), nullptr) || !writePem(files.privateKeyPath, nullptr, key.get())) {
        return {};
    }
    return files;
}

}  // namespace support

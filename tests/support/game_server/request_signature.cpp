/*
 * Recomputes the MD5 signature of a request from a URL and the identity in its client info, then
 * compares it with the one the envelope carries. The check tries the request path first and the
 * full URL only if that fails, both with the same identity and suffix.
 */
#include "tests/support/game_server/request_signature.h"

#include <openssl/evp.h>

#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"

namespace support {

namespace {

constexpr size_t kMaxSignedLength = 511;

// Each digest byte becomes two characters, high nibble first, so MD5's 16 bytes give 32.
std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace

std::string expectedSignature(const std::string& pathAfterBase, const std::string& platformName,
                              const std::string& accountId, const std::string& deviceId, const std::string& suffix) {
    // A leading slash is added only when absent, so "a/b" and "/a/b" sign the same text.
    std::string text = pathAfterBase.starts_with("/") ? pathAfterBase : "/" + pathAfterBase;
    text += platformName + accountId + deviceId + suffix;
    // The limit applies to the joined text; the min keeps resize from padding a shorter one with
    // zero bytes.
    text.resize(std::min(text.size(), kMaxSignedLength));
    return md5Hex(text);
}

bool isSignatureValid(const gs_protocol::Request& envelope, const std::string& requestPath, const std::string& fullUrl,
                      const std::string& suffix) {
    const gs_protocol::ClientInfo& info = envelope.client_info();
    const auto matches = [&](const std::string& signedUrl) {
        return envelope.signature() == expectedSignature(signedUrl, info.env().name(), info.account().id(),
                                                         info.device().device_id().id(), suffix);
    };
    return envelope.has_signature() && (matches(requestPath) || matches(fullUrl));
}

}  // namespace support

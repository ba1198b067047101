#pragma once

#include <string>

namespace gs_protocol {
class Request;
}

namespace support {

// The signature a game-server request must carry: the lower-case MD5 hex digest of "/" with the URL path
// after the base URL, the platform name, the account id, the device id and the suffix shared with the
// client, the text cut to 511 characters.
std::string expectedSignature(const std::string& pathAfterBase, const std::string& platformName,
                              const std::string& accountId, const std::string& deviceId, const std::string& suffix);

// Whether the envelope's signature matches the request path ("/proto_gs_api/..." on a server whose base
// URL is its root) or, for a client that named the server by a full URL outside its base URLs, "/" with
// that whole URL (scheme, the Host header and the path).
bool isSignatureValid(const gs_protocol::Request& envelope, const std::string& requestPath, const std::string& fullUrl,
                      const std::string& suffix);

}  // namespace support

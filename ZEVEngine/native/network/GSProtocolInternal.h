#pragma once

#include <cstdint>

#include "ZEVEngine/native/network/protocol/proto/protocol.pb.h"

// What the request layer's files share among themselves.
namespace GSProtocol {

// The one request envelope whose client information persists between requests.
gs_protocol::Request& _getRequestEnvelope();
// The current language's name into the client information's account.
void _setClientInfoLanguage();
// The location's country code (at most 31 characters).
void _setClientInfoCountryCode(const char* countryCode);

// Server clock.
bool _initServerClock();
void _shutdownServerClock();
// An answer's server time plus the whole seconds of its time to first byte; an earlier time is ignored.
void _updateServerClock(int64_t serverTime, double startTransferSeconds);

}  // namespace GSProtocol

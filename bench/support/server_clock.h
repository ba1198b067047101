#pragma once

// The server clock as the client has it once logged in: started, then set from an answer's server time through
// the request layer's own entry; stopped when the object goes.

#include <cstdint>

#include "ZEVEngine/native/network/GSProtocolInternal.h"

namespace bench_support {

class ServerClock {
public:
    explicit ServerClock(int64_t answerTime) {
        GSProtocol::_initServerClock();
        GSProtocol::_updateServerClock(answerTime, 0);
    }
    ~ServerClock() { GSProtocol::_shutdownServerClock(); }
    ServerClock(const ServerClock&) = delete;
    ServerClock& operator=(const ServerClock&) = delete;
};

}  // namespace bench_support

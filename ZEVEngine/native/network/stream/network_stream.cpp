#include "network/stream/network_stream.h"

namespace network_stream {

bool init() { return true; }

void shutdown() {}

}  // namespace network_stream

#pragma once

#include "ZEVEngine/native/network/network_host.h"

// The request layer's view of the account, the language and the configuration "config", which stand above it.
namespace network_link {

const network_host::Host& host();

}  // namespace network_link

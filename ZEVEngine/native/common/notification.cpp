#include "ZEVEngine/native/common/notification.h"

namespace notification {

void init() {}

void shutdown() {}

}  // namespace notification

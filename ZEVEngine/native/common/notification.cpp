#include "common/notification.h"

namespace notification {

void init() {}

void shutdown() {}

}  // namespace notification

/*
 * Reports a failed pool check at the caller's file and line; an unnamed pool skips the log line
 * but still raises the assertion.
 */
#include "ZEVEngine/native/tools/pool.h"

#include "ZEVEngine/native/core/zev_log.h"

namespace pool_impl {

void reportFailure(const char* poolName, const char* function, const char* file, int line, const char* condition) {
    if (poolName && *poolName)
        zev_log(elError, file, function, line, "MemoryPool '%s' failed with '%s'\n", poolName, condition);
    __zev_assert(file, line, condition);
}

}  // namespace pool_impl

/*
 * Reports a failed assertion to the log and to stderr, then aborts the process.
 */
#include "ZEVEngine/ios/app/shell_assert.h"

#include <cstdio>
#include <cstdlib>

#include "ZEVEngine/native/core/zev_log.h"

namespace host {

void stopOnFailedAssertion(const char* file, int line, const char* expression) {
    ZEV_LOG_ERROR("Fatal assertion '%s' failed at %s:%d\n", expression, file, line);
    // abort need not flush stdio buffers, so pending output is pushed out first.
    std::fflush(stdout);
    std::fprintf(stderr, "Fatal assertion '%s' failed at %s:%d\n", expression, file, line);
    std::abort();
}

}  // namespace host

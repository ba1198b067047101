/*
 * Reports the first failed assertion of a run and wraps the C heap so that a failed allocation is
 * logged and announced. Both paths call hooks kept in atomics, so they can be installed or cleared
 * with null while other threads run. Execution continues after either report, so callers must
 * handle the failure themselves.
 */
#include "ZEVEngine/native/core/prerequisites.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

constexpr size_t kStackTextCapacity = 2048;

std::atomic<bool> gAssertionReported{false};
std::atomic<prerequisites::ScriptStackProvider> gScriptStackProvider{nullptr};
std::atomic<prerequisites::OutOfMemoryHandler> gOutOfMemoryHandler{nullptr};
CriticalSection* gGlobalLock = nullptr;

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

void __zev_assert(const char* file, int line, const char* expression) {
    // The exchange lets one thread through even when several fail at once. Since the flag is set
    // before the provider runs, an assertion raised in there returns here instead of recursing.
    if (gAssertionReported.exchange(true)) return;
    if (!file) file = "";
    if (!expression) expression = "";
    zev_log(elPlain, file, "__zev_assert", line, "!!!!!assertion fault in file %s at line %d with expresion '%s'\n", file,
            line, expression);

    char stackText[kStackTextCapacity] = {0};
    auto provider = gScriptStackProvider.load();
    // On other threads the report goes out with an empty stack text.
    if (provider && task::isMainThread()) {
        std::string stack = provider();
        if (!stack.empty()) {
            // Copying one byte less than the capacity keeps the final zero: a 3000-byte stack is
            // cut to 2047.
            std::strncpy(stackText, stack.c_str(), kStackTextCapacity - 1);
            zev_log(elInfo, file, "__zev_assert", line, "Additional info:\n%s\n", stackText);
        }
    }
    platform::onAssertionFault(baseName(file), line, expression, stackText);
}

#ifdef ZEV_TEST_HOOKS
namespace {
// 0 means no limit; with 1024, a request of 1024 bytes passes and 1025 fails.
std::atomic<uint32_t> gAllocationLimit{0};
}  // namespace
#endif

void* zev_malloc(uint32_t size) {
#ifdef ZEV_TEST_HOOKS
    const uint32_t limit = gAllocationLimit.load();
    void* ptr = limit && size > limit ? nullptr : std::malloc(size);
#else
    void* ptr = std::malloc(size);
#endif
    if (!ptr) {
        zev_log(elError, __FILE__, "zev_malloc", __LINE__, "zev_malloc fail to allocate data with size %u\n", size);
        // The handler frees no memory for a retry here: null is still returned after it.
        if (auto handler = gOutOfMemoryHandler.load()) handler();
    }
    return ptr;
}

void zev_free(void* ptr) { std::free(ptr); }

namespace prerequisites {

void init() {
    gGlobalLock = createCriticalSection();
    std::srand(static_cast<unsigned>(zev_time::getSecondsSince1970()));
}

void shutdown() {
    destroyCriticalSection(gGlobalLock);
    gGlobalLock = nullptr;
}

void setScriptStackProvider(ScriptStackProvider provider) { gScriptStackProvider.store(provider); }

void setOutOfMemoryHandler(OutOfMemoryHandler handler) { gOutOfMemoryHandler.store(handler); }

}  // namespace prerequisites

#ifdef ZEV_TEST_HOOKS
namespace prerequisites::testing {

void resetAssertionReported() { gAssertionReported.store(false); }

void setAllocationLimit(uint32_t bytes) { gAllocationLimit.store(bytes); }

}  // namespace prerequisites::testing
#endif

#pragma once

#include <cstdint>
#include <string>

// Assertions and raw memory, the base every engine module stands on.

// Reports a failed assertion (only the first of a run) and returns normally.
void __zev_assert(const char* file, int line, const char* expression);

#define ZEV_ASSERT(cond) \
    do { \
        if (!(cond)) __zev_assert(__FILE__, __LINE__, #cond); \
    } while (0)

// Heap allocation; on failure logs, calls the out-of-memory handler and answers null.
void* zev_malloc(uint32_t size);
void zev_free(void* ptr);

namespace prerequisites {

void init();
void shutdown();

// Gives the current script call stack as text ("" when no script runs); installed by the script host.
using ScriptStackProvider = std::string (*)();
void setScriptStackProvider(ScriptStackProvider provider);

// Called, on the failing thread, when zev_malloc cannot allocate; installed by the application at start-up.
using OutOfMemoryHandler = void (*)();
void setOutOfMemoryHandler(OutOfMemoryHandler handler);

}  // namespace prerequisites

#ifdef ZEV_TEST_HOOKS
namespace prerequisites::testing {

// Test builds only: clears the "reported" flag so that the next assertion is reported again.
void resetAssertionReported();
// Test builds only: zev_malloc fails, as with an exhausted heap, for every request above `bytes`; 0 lifts it.
void setAllocationLimit(uint32_t bytes);

}  // namespace prerequisites::testing
#endif

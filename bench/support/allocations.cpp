#include "bench/support/allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
std::atomic<bool> gEverywhere{false};
std::atomic<uint64_t> gTotal{0};

}  // namespace

namespace bench_support::allocations {

void countOnThisThread(bool counting) { tCounting = counting; }
void countEverywhere(bool counting) { gEverywhere.store(counting, std::memory_order_relaxed); }

void count() {
    if (tCounting || gEverywhere.load(std::memory_order_relaxed)) gTotal.fetch_add(1, std::memory_order_relaxed);
}

uint64_t total() { return gTotal.load(std::memory_order_relaxed); }
void reset() { gTotal.store(0, std::memory_order_relaxed); }

}  // namespace bench_support::allocations

// In a unit of its own, so that no caller sees the malloc behind new and the free behind delete.
void* operator new(size_t size) {
    bench_support::allocations::count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

#include "ZEVEngine/native/lua/sandbox/luaZevWatchdog.h"

#include <lua.hpp>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The signal the watched thread gets: ignored by default, so one that arrives after the handler's work is done
// does no harm.
constexpr int kSignal = SIGURG;
// How often the watcher looks for a new call while it knows no deadline: a call's deadline is seen at most this late.
constexpr auto kLookInterval = std::chrono::milliseconds(5);
// Coroutines resumed inside each other that the handler reaches (the library's C stack allows far fewer).
constexpr int kMaxThreads = 256;

// Written by the state's thread, read by its signal handler (and the state and deadline by the watcher).
std::atomic<lua_State*> gState{nullptr};
std::atomic<luaWatchdog::Hook> gHook{nullptr};
std::atomic<bool> gArmed{false};
std::atomic<lua_State*> gThreads[kMaxThreads];
std::atomic<int> gThreadCount{0};
// The deadline of the running call (0: none) and the number of the arming it belongs to.
std::atomic<int64_t> gDeadline{0};
std::atomic<uint64_t> gArming{0};

pthread_t gStateThread;

// The watcher's thread and what it waits on; never destroyed, so a process that ends with a state still watched ends
// with its watcher waiting.
struct Watcher {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

Watcher& watcher() {
    static Watcher* const instance = new Watcher;
    return *instance;
}

void onSignal(int) {
    if (gArmed.load(std::memory_order_relaxed)) luaWatchdog::hookRunningThreads();
}

}  // namespace

void luaWatchdog::hookRunningThreads() {
    const luaWatchdog::Hook hook = gHook.load(std::memory_order_relaxed);
    if (lua_State* L = gState.load(std::memory_order_relaxed)) lua_sethook(L, hook, LUA_MASKCOUNT, 1);
    const int count = gThreadCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count && i < kMaxThreads; ++i) {
        if (lua_State* co = gThreads[i].load(std::memory_order_relaxed)) lua_sethook(co, hook, LUA_MASKCOUNT, 1);
    }
}

namespace {

void installHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(kSignal, &action, nullptr);
    });
}

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The deadline of one arming, read whole: 0 while no call is armed.
int64_t readDeadline(uint64_t& arming) {
    for (;;) {
        arming = gArming.load(std::memory_order_acquire);
        const int64_t deadline = gDeadline.load(std::memory_order_acquire);
        if (gArming.load(std::memory_order_acquire) == arming) return deadline;
    }
}

void watchLoop() {
    Watcher& w = watcher();
    std::unique_lock lock(w.mutex);
    uint64_t signalled = 0;  // the arming already signalled
    while (!w.stopping) {
        uint64_t arming = 0;
        const int64_t deadline = readDeadline(arming);
        const int64_t now = nowNanos();
        const bool pending = deadline != 0 && arming != signalled;
        if (pending && now >= deadline) {
            signalled = arming;
            pthread_kill(gStateThread, kSignal);
            continue;
        }
        auto wake = Clock::now() + kLookInterval;
        if (pending) wake = std::min(wake, Clock::now() + std::chrono::nanoseconds(deadline - now));
        w.wake.wait_until(lock, wake);
    }
}

}  // namespace

namespace luaWatchdog {

bool watch(lua_State* L, Hook hook) {
    if (gState.load() != nullptr) return false;
    installHandler();
    gStateThread = pthread_self();
    gHook.store(hook);
    gThreadCount.store(0);
    gState.store(L);
    watcher().stopping = false;
    watcher().thread = std::thread(watchLoop);
    return true;
}

void unwatch(lua_State* L) {
    if (gState.load() != L) return;
    Watcher& w = watcher();
    {
        const std::lock_guard lock(w.mutex);
        w.stopping = true;
    }
    w.wake.notify_one();
    w.thread.join();
    disarm();
    gState.store(nullptr);
}

void arm(int64_t deadlineNanos) {
    gDeadline.store(0, std::memory_order_release);
    gArming.fetch_add(1, std::memory_order_acq_rel);
    gDeadline.store(deadlineNanos, std::memory_order_release);
    gArmed.store(true, std::memory_order_relaxed);
}

void disarm() {
    gArmed.store(false, std::memory_order_relaxed);
    gDeadline.store(0, std::memory_order_release);
}

void enterThread(lua_State* co) {
    const int count = gThreadCount.load(std::memory_order_relaxed);
    if (count < kMaxThreads) gThreads[count].store(co, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_release);
    gThreadCount.store(count + 1, std::memory_order_relaxed);
}

void leaveThread() { gThreadCount.store(gThreadCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed); }

}  // namespace luaWatchdog

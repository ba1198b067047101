#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/core/zev_log.h"

struct CriticalSection {
    bool inited;
    pthread_mutex_t mutex;
    // Entries not yet left, over all holders: a held mutex is never handed to pthread_mutex_destroy.
    std::atomic<int32_t> held;
};

namespace {

// The table lives as long as the program, so a handle never dangles, even one left in use at shutdown.
CriticalSection gMutexes[kMaxCriticalSections];
// Guards the slots' "inited" marks: the last worker of a waiting shutdown frees the task lock on its own thread.
std::mutex gTableGuard;

int32_t slotIndex(const CriticalSection* section) {
    if (section < gMutexes || section >= gMutexes + kMaxCriticalSections) return -1;
    return static_cast<int32_t>(section - gMutexes);
}

bool makeRecursiveMutex(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attr;
    int rc = pthread_mutexattr_init(&attr);
    if (rc != 0) {
        ZEV_LOG_ERROR("Coulnd't create mutex attr! error is %d\n", rc);
        return false;
    }
    rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (rc != 0) {
        ZEV_LOG_ERROR("Coulnd't set mutex attr type to PTHREAD_MUTEX_RECURSIVE! error is %d\n", rc);
        pthread_mutexattr_destroy(&attr);
        return false;
    }
    rc = pthread_mutex_init(mutex, &attr);
    if (rc != 0) {
        ZEV_LOG_ERROR("Coulnd't create mutex! error is %d\n", rc);
        pthread_mutexattr_destroy(&attr);
        return false;
    }
    rc = pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        ZEV_LOG_ERROR("Coulnd't destroy mutex attr! error is %d\n", rc);
        pthread_mutex_destroy(mutex);
        return false;
    }
    return true;
}

}  // namespace

CriticalSection* createCriticalSection() {
    std::lock_guard<std::mutex> guard(gTableGuard);
    for (auto& slot : gMutexes) {
        if (slot.inited) continue;
        if (!makeRecursiveMutex(&slot.mutex)) return nullptr;
        slot.inited = true;
        return &slot;
    }
    ZEV_LOG_ERROR("Coulnd't create mutex! Max num limit reached (%d)\n", kMaxCriticalSections);
    return nullptr;
}

void destroyCriticalSection(CriticalSection* section) {
    if (slotIndex(section) < 0) return;
    std::lock_guard<std::mutex> guard(gTableGuard);
    ZEV_ASSERT(section->inited);
    if (!section->inited) return;
    // A held lock stays in use rather than being destroyed under its holder (destroying a locked mutex is
    // undefined for POSIX, so it is refused here, as EBUSY).
    int rc = section->held.load() > 0 ? EBUSY : pthread_mutex_destroy(&section->mutex);
    if (rc != 0) {
        ZEV_LOG_ERROR("Coulnd't destroy mutex! error is %d\n", rc);
        return;
    }
    section->inited = false;
}

void enterCriticalSection(CriticalSection* section) {
    if (!section) return;
    pthread_mutex_lock(&section->mutex);
    section->held.fetch_add(1);
}

void leaveCriticalSection(CriticalSection* section) {
    if (!section) return;
    section->held.fetch_sub(1);
    pthread_mutex_unlock(&section->mutex);
}

namespace critical_section_impl {

int32_t logSectionsInUse() {
    std::lock_guard<std::mutex> guard(gTableGuard);
    int32_t inUse = 0;
    for (const auto& slot : gMutexes) {
        if (!slot.inited) continue;
        ZEV_LOG_ERROR("Coulnd't destroy mutex, because it in use!\n");
        ++inUse;
    }
    return inUse;
}

}  // namespace critical_section_impl

#include "core/task.h"

#include <mutex>
#include <thread>

struct CriticalSection {
    std::recursive_mutex mutex;
};

namespace {
const std::thread::id gMainThread = std::this_thread::get_id();
}

CriticalSection* createCriticalSection() { return new CriticalSection; }

void destroyCriticalSection(CriticalSection* section) { delete section; }

CriticalSectionLock::CriticalSectionLock(CriticalSection* section) : mSection(section) {
    if (mSection) mSection->mutex.lock();
}

CriticalSectionLock::~CriticalSectionLock() {
    if (mSection) mSection->mutex.unlock();
}

namespace task {

bool isMainThread() { return std::this_thread::get_id() == gMainThread; }

}  // namespace task

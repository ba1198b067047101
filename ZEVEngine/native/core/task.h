#pragma once

// Worker tasks and the fixed table of recursive locks.

struct CriticalSection;

CriticalSection* createCriticalSection();
void destroyCriticalSection(CriticalSection* section);

// Holds a critical section locked for its lifetime; a null section locks nothing.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection* section);
    ~CriticalSectionLock();
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* mSection;
};

namespace task {

// True on the engine's main thread (the thread that loaded the program and runs the frame).
bool isMainThread();

}  // namespace task

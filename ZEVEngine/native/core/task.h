#pragma once

// Worker tasks and the fixed table of recursive locks.

struct CriticalSection;

CriticalSection* createCriticalSection();
void destroyCriticalSection(CriticalSection* section);

namespace task {

// True on the engine's main thread (the thread that loaded the program and runs the frame).
bool isMainThread();

}  // namespace task

#pragma once

#include <string>

// Why the current thread's latest load failed: a loader reports its reason (logged as an error line) and the
// caller that names the failed resource adds the reason to its own line.
namespace load_failure {

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The reason reported since the last take ("" when none), forgotten.
std::string take();

}  // namespace load_failure

#pragma once

// The engine log: one entry per call, written to standard output with a header per level.

enum LogLevel {
    elCriticalError = 0,
    elError = 1,
    elWarning = 2,
    elInfo = 3,
    elLua = 4,
    elPlain = 5,
};

void zev_log(int level, const char* file, const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void zev_logRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs with the caller's file, function and line.
#define ZEV_LOG(level, ...) zev_log((level), __FILE__, __func__, __LINE__, __VA_ARGS__)
#define ZEV_LOG_ERROR(...) ZEV_LOG(elError, __VA_ARGS__)
#define ZEV_LOG_WARNING(...) ZEV_LOG(elWarning, __VA_ARGS__)
#define ZEV_LOG_INFO(...) ZEV_LOG(elInfo, __VA_ARGS__)

#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/tools.h"

// Downloads, size queries and uploads over HTTP(S) outside the game-server envelope. Each request runs
// on a worker of its own; its bytes, progress and end reach the callbacks on the main thread, from the
// transport's update on queue 0. Main thread only.
namespace network_stream {

enum RequestKind : int32_t {
    rkDownload = 0,
    rkRequestSize = 1,
    rkUpload = 2,
    numRequestKinds = 3,
};

// count: bytes received (download) or sent (upload) so far.
using CompleteCallback = void (*)(const char* url, int64_t count);
// A download ignores the cancel flag; an upload that sets it ends with no further callback.
using ProgressCallback = void (*)(const char* url, int32_t percent, int64_t done, bool& cancel);
// Each delivered piece of a download; the flag is not read.
using DataCallback = void (*)(const char* url, const void* bytes, int64_t length, bool& flag);
// The whole answer of a download in a zev_malloc block (null when nothing arrived); setting keep hands
// the block to the callback, else it is freed after the call.
using WholeDataCallback = void (*)(const char* url, void* bytes, int64_t length, bool& keep);
// The announced length, -1 when the server announced none.
using SizeCallback = void (*)(const char* url, int64_t size);

// The finished transfer being completed: valid only inside its completion callback.
struct LastRequestStats {
    TransferStats stats;
    int32_t resultCode;  // libcurl's
    int32_t httpCode;    // -1 when no answer arrived
};

bool init();
void shutdown();

// An answer longer than byteLimit (0: no limit) is cut and the download ends failed.
bool download(const char* url, CompleteCallback complete, ProgressCallback progress, DataCallback data,
              int64_t resumeOffset, int64_t byteLimit = 0);
// Bounded by the download-data limit setting; an answer past it reaches the callback as nothing.
bool downloadData(const char* url, WholeDataCallback wholeData);
bool requestSize(const char* url, SizeCallback size);
// The bytes are copied at once.
bool upload(const char* url, const void* bytes, int64_t length, CompleteCallback complete,
            ProgressCallback progress);
bool startRequestImpl(int32_t kind, const char* url, CompleteCallback complete, ProgressCallback progress,
                      DataCallback data, int64_t resumeOffset, WholeDataCallback wholeData, SizeCallback size,
                      const void* uploadBytes, int64_t uploadLength, int64_t byteLimit = 0);

// Non-null only inside a completion callback, for the URL being completed, when its statistics are present.
const LastRequestStats* getLastRequestStats(const char* url);

}  // namespace network_stream

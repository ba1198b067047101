#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/platform.h"

// The platform's own transfers behind hooks 9 to 11, each on a background thread of its own with its callbacks on
// the main thread (the main run loop); a 15-second timeout for the connection and for a stalled transfer.
namespace host {

// Hook of platform::loadURLAsync: a download (headers: "key|value|..." pairs, a trailing key ignored). Statuses
// other than 200 and 206, a failure or a callback answering false complete with no bytes. Answers the loader.
void* loadURLAsync(const char* url, platform::URLCompleteCallback onComplete, platform::URLProgressCallback onProgress,
                   platform::URLStreamCallback onStream, const char* headers);
// Hook of platform::requestURLDataSize: the announced length of a HEAD request, 0 when none or on failure.
void* requestURLDataSize(const char* url, platform::URLSizeCallback onComplete);
// Hook of platform::sendDataAsync: a PUT of the bytes as they are, "Content-Type: multipart/form-data;"; the
// callback tells success (an answer with a 2xx status) from failure, once.
void* sendDataAsync(const char* url, const void* data, uint32_t length, platform::URLSendCallback onComplete);

}  // namespace host

#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

// Large server answers the scripts need often, cached as property lists by a short request name: downloaded from
// the URL the scripts set, kept in memory and, unless temporary, in "big_req_<name>.plist" listed with its server
// time in "big_requests_v2.plist" (Documents, binary form). A named script handler gets the data. Names that
// could leave the documents folder are refused. Main thread only.
namespace big_request_loader {

void init();
void shutdown();

// Asks for the request's data: true when the handler was called now (cached, or the request cannot be made),
// false while it downloads (the handler is called when it ends).
bool query(const char* name, const char* handlerTable, const char* handlerFunction, bool temporary);
// Downloads again when the held data is older than the time.
void refreshIfOlder(const char* name, int32_t time);
// Temporary requests older than the time forget their URL and data.
void clearTemporaryOlderThan(int32_t time);
// Sets the download URL; a download asked for before starts now.
void setUrl(const char* name, const char* url);
// Drops the data, the URL and the file of the request.
void clear(const char* name);
// The stream transport's completion of a download.
void onLoadComplete(const char* url, void* bytes, int64_t size, bool& keep);
void onEvent(unsigned char event, void* data);

}  // namespace big_request_loader

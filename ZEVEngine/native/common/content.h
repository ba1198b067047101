#pragma once

// Downloadable content: the archives the server keeps up to date, downloaded into persistent storage.

namespace content {

bool init();
void shutdown();
// Starts the queued downloads; the run ends with EVENT_CONTENT_DOWNLOADING_COMPLETE.
void startDownload();

}  // namespace content

#include "common/content.h"

namespace content {

bool init() { return true; }

void shutdown() {}

// Downloads are queued from the start answer's content list, which this module does not read yet.
void startDownload() {}

}  // namespace content

/*
 * Finds, downloads and opens the content archive of a downloadable quest. isResourcesLoaded() is
 * the entry point: it opens an archive that is present or starts a download and answers false for
 * now. From there onEvent() carries the work on, first with the answer to the info request, then
 * with the end of the download or its error. mContentState links the stages, and a failed request
 * or download returns it to csNotLoaded so that a later call can try again.
 */
#include <cstdio>

#include "ZEVEngine/native/common/content.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/lifetime/steps.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "sources/gameAPI/logic/Quests/Quest.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/GameAPIEventHandler.h"

namespace gameAPI {

// With names limited to 31 bytes the longest result is 6 + 31 + 3 = 40 characters, well within the
// buffer. A quest named "intro" gives "quest_intro", or "quest_intro_2x" when retina textures are
// enabled.
std::string Quest::contentName() const {
    char name[64];
    std::snprintf(name, sizeof(name), "%s%s%s", "quest_", mName.c_str(),
                  TextureLoader::isRetinaEnabled() ? "_2x" : "");
    return name;
}

bool Quest::isResourcesLoaded() {
    // A quest without downloadable content is ready at once and never touches the content system.
    if (!mDownloadable) return true;
    const std::string archive = contentName();
    if (mContentState == csLoaded) return true;
    if (!content::hasContentFile(archive.c_str())) {
        ZEV_LOG_INFO("isResourcesLoaded() not loaded.\n");
        startDownloadResources();
        return false;
    }
    if (!content::open(archive.c_str())) ZEV_LOG_INFO("isResourcesLoaded() can't open content.\n");
    mContentState = csLoaded;
    return true;
}

void Quest::startDownloadResources() {
    const std::string archive = contentName();
    if (mContentState == csDownloading) {
        ZEV_LOG_INFO("startDownloadResources() already downloading.\n");
        return;
    }
    if (mContentState == csLoaded || content::hasContentFile(archive.c_str())) {
        ZEV_LOG_INFO("startDownloadResources() already loaded.\n");
        return;
    }
    // Another quest's download also blocks this one. The state stays csNotLoaded, so the caller
    // has to ask again later.
    if (content::isDownloading()) {
        ZEV_LOG_INFO("startDownloadResources() some content is already downloading.\n");
        return;
    }
    // Set first: a request that cannot be sent answers at once.
    mContentState = csDownloading;
    event::subscribe(EVENT_CONTENT_REQUEST_COMPLETE, this);
    // If the state were set after this call, it would overwrite the csNotLoaded of an immediate
    // failure, and later calls would stop at "already downloading".
    content::requestContentInfo(archive.c_str());
}

// Leaves mContentState alone; each caller sets the state that fits its outcome.
void Quest::endDownloadEvents() {
    event::unsubscribe(EVENT_CONTENT_DOWNLOADING_COMPLETE, this);
    event::unsubscribe(EVENT_CONTENT_DOWNLOADING_ERROR, this);
}

void Quest::onEvent(unsigned char event, void* data) {
    switch (event) {
        case EVENT_CONTENT_REQUEST_COMPLETE: {
            event::unsubscribe(EVENT_CONTENT_REQUEST_COMPLETE, this);
            // Both subscriptions are in place before startDownload(), so an answer given during
            // that call is still heard.
            event::subscribe(EVENT_CONTENT_DOWNLOADING_COMPLETE, this);
            event::subscribe(EVENT_CONTENT_DOWNLOADING_ERROR, this);
            // Missing data counts as -1, and any result other than 0 is a failure.
            const int32_t result = data ? *static_cast<const int32_t*>(data) : -1;
            if (result == 0) {
                content::startDownload();
                return;
            }
            ZEV_LOG_INFO("onEvent() EVENT_CONTENT_REQUEST_COMPLETE error.\n");
            // Nothing will be downloaded: the archive may be asked for again.
            endDownloadEvents();
            mContentState = csNotLoaded;
            return;
        }
        case EVENT_CONTENT_DOWNLOADING_ERROR:
            endDownloadEvents();
            ZEV_LOG_INFO("onEvent() EVENT_CONTENT_DOWNLOADING_ERROR.\n");
            // A later call may download again.
            mContentState = csNotLoaded;
            return;
        case EVENT_CONTENT_DOWNLOADING_COMPLETE: {
            endDownloadEvents();
            // The data is only tested for null, which marks a failed download; its content is not
            // read.
            if (!data) {
                ZEV_LOG_INFO("onEvent() EVENT_CONTENT_DOWNLOADING_COMPLETE error.\n");
                mContentState = csNotLoaded;
                return;
            }
            // The call may end the base: an ended quest opens nothing.
            lifetime::runWhileStands(
                {this},
                [this] {
                    // The state is still csDownloading here, so a listener that calls
                    // isResourcesLoaded() finds the file and opens it itself.
                    if (GameAPIEventHandler* listener = mStarBase ? mStarBase->getListener() : nullptr)
                        listener->onQuestContentDownloadingComplete();
                },
                [this] {
                    // Keeps the archive from being opened a second time when the listener has just
                    // done so.
                    if (mContentState == csLoaded) return;
                    if (!content::open(contentName().c_str())) ZEV_LOG_INFO("onEvent() can't open content.\n");
                    mContentState = csLoaded;
                });
            return;
        }
        default: return;
    }
}

}  // namespace gameAPI

/*
 * Keeps the engine's language and the one stored on the server in step. A stored language is
 * applied to the engine; without one the engine's language goes the other way, at once if the base
 * has started and otherwise from onBaseStarted(). The engine holds the value itself, so reading
 * and sending both ask it.
 */
#include "sources/gameAPI/logic/Settings/Settings.h"

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace gameAPI {

Settings::Settings(StarBase* starBase) : mStarBase(starBase) { ZEV_ASSERT(mStarBase); }

bool Settings::load(const game_logic::profile_data::ProfileData* info) {
    if (!info) {
        ZEV_ASSERT(info);
        return false;
    }
    if (info->has_settings() && info->settings().has_language()) {
        // The server counts languages from 1 and the engine from 0: a stored 1 becomes 0 here, and
        // sendLanguage() adds the 1 back.
        const int32_t language = static_cast<int32_t>(info->settings().language()) - 1;
        applyLanguage(language);
    } else {
        setLanguage(localization::getLanguage());
    }
    mLoaded = true;
    return true;
}

bool Settings::applyLanguage(int32_t language) {
    if (language < 0 || language >= localization::numLanguages) {
        __zev_assert(__FILE__, __LINE__, "language < numLanguages");
        return false;
    }
    // Strings are reloaded only on a real change.
    if (language != localization::getLanguage()) {
        localization::setLanguage(language, true);
        localization::reloadStrings();
    }
    return true;
}

bool Settings::setLanguage(int32_t language) {
    if (!applyLanguage(language)) return false;
    if (mStarBase->isStarted()) {
        sendLanguage();
    } else {
        // Only a flag is kept, so several choices before the start end in one action with the
        // latest language.
        mSendPending = true;
    }
    return true;
}

int32_t Settings::getLanguage() const { return localization::getLanguage(); }

void Settings::sendLanguage() {
    const int32_t language = localization::getLanguage();
    if (language < 0 || language >= localization::numLanguages) {
        __zev_assert(__FILE__, __LINE__, "language < numLanguages");
        return;
    }
    mSendPending = false;
    const protocol::ActionParam param = protocol::ActionParam::makeInt("localisation_type", language + 1);
    constexpr int32_t kSetLocalisation = 51;
    protocol::addStarBaseAction(kSetLocalisation, &param, 1);
}

void Settings::onBaseStarted() {
    if (mSendPending) sendLanguage();
}

}  // namespace gameAPI

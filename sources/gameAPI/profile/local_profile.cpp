/*
 * Keeps the player's profile as two plist trees: a local one stored in a file and a server one
 * sent as a key with its MD5 beside it. loadProfile creates both, setProfile replaces the server
 * tree with received data, and loadProfileToScripts passes them to the scripts and the model
 * section. Saving goes the other way: saveProfile refills the trees and starts a countdown,
 * updateProfile runs it down, and submitProfile writes the file and sends the copy if its MD5 is
 * new. The trees, the countdown and the copy on its way are shared by all these functions.
 */
#include "sources/gameAPI/profile/local_profile.h"

#include <cstring>
#include <string>

#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/exports/luaZevEngineExports.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/tools.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/protocol.h"
#include "sources/gameAPI/star_base_mode.h"

namespace {

constexpr const char* kProfileFile = "profile.plist";
constexpr const char* kSetKeyValuePath = "/proto_gs_api/star_base/owner/set_key_value";
constexpr uint32_t kMaxServerProfileSize = 32 * 1024 * 1024;
constexpr float kSaveDelaySeconds = 1.0f;

plist::Element* gLocalProfile = nullptr;
plist::Element* gServerProfile = nullptr;
// MD5 of the copy the server is known to hold, taken from received data or from a send that was
// fully answered. It outlives loadProfile and is cleared by releaseProfile.
std::string gLastServerProfileMD5;
// Zero or less means that no delayed save is waiting.
float gSaveCountdown = 0.0f;
game::model_section::Section gModelSection;

// The copy on its way: its MD5 becomes the server's once both requests were answered with success.
struct SentCopy {
    GSRequest* profileRequest = nullptr;
    GSRequest* md5Request = nullptr;
    bool profileDone = false;
    bool md5Done = false;
    std::string md5;
};
SentCopy gSent;

// In any other mode, saving, submitting and loading to the scripts do nothing.
bool hasProfileMode() {
    const int32_t mode = gameAPI::profile::getStarBaseMode();
    return mode == gameAPI::modeOwn || mode == gameAPI::modeAttack;
}

// Takes the pointer by reference to null it, so releasing twice does no harm.
void releaseTree(plist::Element*& tree) {
    if (tree) plist::releaseElement(tree);
    tree = nullptr;
}

plist::Element* newDict() { return plist::createElement(plist::tDict, nullptr, nullptr); }

// Calls the script function with the tree lent for the call.
void callWithTree(const char* function, plist::Element* tree) {
    const ScriptElem lent = engine_export::lendTree(tree);
    callLuaProc(nullptr, function, lent);
    engine_export::endLoan(lent);
}

void fillTrees() {
    callWithTree("onSaveProfile", gLocalProfile);
    callWithTree("onSaveProfileServer", gServerProfile);
    if (!gServerProfile || !gModelSection.key) return;
    plist::Elem server(gServerProfile);
    // The old section goes first, so the new one starts from an empty dictionary and keeps no
    // stale keys. This comes after the script call, so the model's values win over what a script
    // left under the same key.
    server.removeElem(gModelSection.key);
    gModelSection.save(server.addDict(gModelSection.key));
}

void forgetSentCopy() { gSent = SentCopy{}; }

void onSetKeyValueAnswer(const GSProtocol::Response& response) {
    const bool ok = response.status == GSProtocol::Response::sCompleted && response.errorCode == 0;
    if (!ok) {
        // The server may not hold the copy: the next save sends it again.
        ZEV_LOG_WARNING("Profile copy was not stored by the server (status %d, code %d)\n", response.status,
                        response.errorCode);
        forgetSentCopy();
        return;
    }
    if (response.request == gSent.profileRequest) gSent.profileDone = true;
    if (response.request == gSent.md5Request) gSent.md5Done = true;
    // The two answers may arrive in either order; the MD5 counts only once both flags are set.
    if (gSent.profileDone && gSent.md5Done) {
        gLastServerProfileMD5 = gSent.md5;
        forgetSentCopy();
    }
}

void onEvent(unsigned char event, void* data) {
    if (event != EVENT_GS_REQUEST_FINISHED || !data) return;
    const auto& response = *static_cast<const GSProtocol::Response*>(data);
    // The null test matters: with no copy on its way both stored handles are null, and a response
    // without a request would match them.
    if (response.request && (response.request == gSent.profileRequest || response.request == gSent.md5Request))
        onSetKeyValueAnswer(response);
}

GSRequest* sendKeyValue(const char* key, const void* value, uint32_t size) {
    KeyValues args;
    addKeyValue(args, "key", key);
    addKeyValueData(args, "value", value, size);
    return gameAPI::protocol::makeRequest(kSetKeyValuePath, args, GSProtocol::getDefaultQueue());
}

void sendServerCopy(const uint8_t* bytes, uint32_t size, const char* md5) {
    GSRequest* profileRequest = sendKeyValue("profileServer", bytes, size);
    if (!profileRequest) {
        ZEV_LOG_INFO("Couldn't send profile to server.\n");
        return;
    }
    GSRequest* md5Request = sendKeyValue("profileServerMD5", md5, static_cast<uint32_t>(std::strlen(md5)));
    if (!md5Request) {
        ZEV_ASSERT(!"handle != 0");
        ZEV_LOG_INFO("Couldn't send profileMD5 to server.\n");
        return;
    }
    // Recorded only when both requests exist. It replaces an older pair, whose late answers then
    // match nothing and are ignored.
    gSent = SentCopy{profileRequest, md5Request, false, false, md5};
}

}  // namespace

namespace game {

void loadProfile() {
    releaseTree(gLocalProfile);
    releaseTree(gServerProfile);
    gLocalProfile = loadPlistFromFile(kProfileFile, file::stDocuments);
    // A missing file or a root that isn't a dictionary starts an empty profile, so the code after
    // this can rely on a dictionary.
    if (!gLocalProfile || plist::Elem(gLocalProfile).getType() != plist::tDict) {
        releaseTree(gLocalProfile);
        gLocalProfile = newDict();
    }
    // Reads the local tree, so it has to follow the load above.
    applyLanguageSetting();
    gServerProfile = newDict();
    gSaveCountdown = 0.0f;
    forgetSentCopy();
    // Unsubscribing first keeps a single subscription when the profile is loaded again without a
    // release between.
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
    event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
}

// Drops a waiting save without submitting it; a caller that wants it kept calls saveProfileNow
// before.
void releaseProfile() {
    client_services::clearPopups();
    releaseTree(gLocalProfile);
    releaseTree(gServerProfile);
    forgetSentCopy();
    gLastServerProfileMD5.clear();
    gSaveCountdown = 0.0f;
    event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onEvent);
}

// The trees are filled at once, only the writing waits. Each call restarts the delay, so saves at
// 0 and 0.6 seconds lead to one submit at about 1.6 seconds.
void saveProfile() {
    if (!hasProfileMode()) return;
    fillTrees();
    gSaveCountdown = kSaveDelaySeconds;
}

void saveProfileNow() {
    if (!hasProfileMode()) return;
    fillTrees();
    submitProfile();
}

// The countdown is already at or below zero when submitProfile runs, so a failed submit is not
// repeated until the next save.
void updateProfile(float seconds) {
    if (gSaveCountdown <= 0.0f) return;
    gSaveCountdown -= seconds;
    if (gSaveCountdown <= 0.0f) submitProfile();
}

void submitProfile() {
    if (!hasProfileMode()) return;
    // The file comes first: if it can't be written, nothing is sent to the server either.
    if (gLocalProfile && !savePlistToFile(kProfileFile, file::stDocuments, gLocalProfile, false)) {
        ZEV_ASSERT(!"data");
        ZEV_LOG_INFO("Couldn't save profile.\n");
        return;
    }
    if (!gServerProfile) {
        gSaveCountdown = 0.0f;
        return;
    }
    uint32_t size = 0;
    uint8_t* bytes = plist::saveToMemory(gServerProfile, true, &size);
    // The limit itself is refused too, so the largest copy is one byte under 32 MB. The buffer
    // belongs to this function and is freed on each way out.
    if (!bytes || size >= kMaxServerProfileSize) {
        ZEV_ASSERT(bytes && "data");
        ZEV_ASSERT(size < kMaxServerProfileSize && "dataSize < 32 * 1024 * 1024");
        ZEV_LOG_INFO("Couldn't save profile.\n");
        if (bytes) zev_free(bytes);
        return;
    }
    char md5[33];
    getMD5String(bytes, static_cast<int32_t>(size), md5);
    // An unchanged profile is not sent again, whether the server has confirmed it or the same copy
    // is still on its way.
    const bool known = gLastServerProfileMD5 == md5 || (gSent.profileRequest && gSent.md5 == md5);
    if (!known) sendServerCopy(bytes, size, md5);
    zev_free(bytes);
    gSaveCountdown = 0.0f;
}

void setProfile(const void* bytes, uint32_t size, const char* announcedMD5) {
    char md5[33];
    getMD5String(bytes, static_cast<int32_t>(size), md5);
    if (gLastServerProfileMD5 == md5) return;
    // Without an announced MD5 this comparison is skipped. A mismatch returns before the present
    // tree is touched.
    if (announcedMD5 && *announcedMD5 && std::strcmp(announcedMD5, md5) != 0) {
        ZEV_LOG_WARNING("Server profile MD5 '%s' does not match its data; the copy is ignored\n", announcedMD5);
        return;
    }
    if (!bytes || !plist::isPlistData(bytes, size)) {
        ZEV_ASSERT(!"wtf!?");
        return;
    }
    releaseTree(gServerProfile);
    gServerProfile = game_tools::loadPlistChecked(bytes, size, nullptr, "server profile", __FILE__, __LINE__);
    if (gServerProfile) {
        gLastServerProfileMD5 = md5;
    } else {
        ZEV_LOG_ERROR("Couldn't read profile plist data\n");
        // An empty dictionary stands in after a failed read, so later saves still have a tree to
        // fill; the remembered MD5 stays as it was.
        gServerProfile = newDict();
    }
}

void loadProfileToScripts() {
    if (!hasProfileMode()) return;
    applyLanguageSetting();
    callWithTree("onLoadProfile", gLocalProfile);
    callWithTree("onLoadProfileServer", gServerProfile);
    if (!gModelSection.key) return;
    // The local tree is read first and the server tree second. fillTrees writes the section to the
    // server tree alone, so load has to cope with a key that is absent.
    gModelSection.load(plist::Elem(gLocalProfile).getElem(gModelSection.key));
    gModelSection.load(plist::Elem(gServerProfile).getElem(gModelSection.key));
}

// While the section has no key, fillTrees and loadProfileToScripts pass over it.
void model_section::install(const Section& section) { gModelSection = section; }
void model_section::remove() { gModelSection = Section{}; }

void applyLanguageSetting() {
    // Starts out of range on purpose, so a missing local profile falls through to the platform's
    // language below.
    int language = localization::numLanguages;
    if (gLocalProfile)
        language = localization::getLanguageByName(
            plist::Elem(gLocalProfile).getElemByPath("settings.language").getString(""));
    if (language < 0 || language >= localization::numLanguages) language = platform::getPreferredLanguage();
    // Without a known language the current one stays.
    if (language >= 0 && language < localization::numLanguages) localization::setLanguage(language, true);
}

}  // namespace game

namespace game::testing {

const char* getLastServerProfileMD5() { return gLastServerProfileMD5.c_str(); }
float getSaveCountdown() { return gSaveCountdown; }
// The tree is released by loadProfile and releaseProfile, so fetch the element again after either.
plist::Elem getLocalProfile() { return plist::Elem(gLocalProfile); }
plist::Elem getServerProfile() { return plist::Elem(gServerProfile); }

}  // namespace game::testing

// Mails to player support: a support request with the device's system block, and a corporation report.
#include <string>

#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/root/root.h"

namespace {

constexpr size_t kMaxBlock = 2047;
constexpr size_t kMaxSubject = 127;
constexpr size_t kMaxReportBody = 1023;
constexpr size_t kMaxNoMailText = 511;

const char* text(const char* id) { return localization::getString(id, id); }

// The text is copied into the returned string before the local buffer goes away. A failed query
// gives an empty string, so the block keeps its layout.
std::string deviceInfo(platform::DeviceInfoKind kind) {
    platform::DeviceText value;
    return platform::getDeviceInfo(kind, value) ? value.c_str() : "";
}

// Replaces every `what` while the result stays within `limit` characters.
std::string replaced(std::string value, const std::string& what, const std::string& with, size_t limit) {
    // The search resumes after the inserted text, so a value that itself contains the placeholder
    // is not expanded again and the loop ends. The first replacement that would pass the limit
    // stops the loop, leaving that placeholder and later ones as they are.
    for (size_t at = value.find(what); at != std::string::npos; at = value.find(what, at + with.size())) {
        if (value.size() - what.size() + with.size() > limit) break;
        value.replace(at, what.size(), with);
    }
    return value.substr(0, limit);
}

std::string systemBlock() {
    std::string block = "System info: " + deviceInfo(platform::diModel) + ", " + deviceInfo(platform::diSystemName) +
                        "(v" + deviceInfo(platform::diSystemVersion) + ")(rev.371)";
    block += "\n(" + deviceInfo(platform::diAdvertisingId) + ")";
    block += std::string("\n(") + account_new::getId() + ")";
    // The player's name exists only with a loaded base; without one the block ends after the
    // account id.
    if (gameAPI::StarBase* base = gameAPI::profile::getStarBase())
        block += std::string("\n(") + base->getPlayerInfo().getName() + ")";
    return block.substr(0, kMaxBlock);
}

const char* subjectSuffix(int32_t kind) {
    switch (kind) {
        case 1: return " - Didn't receive purchased item";
        case 2: return " - Lost my account";
        case 3: return " - Game bug";
        case 4: return " - Other";
        // An unknown kind still sends a mail, with no suffix in its subject.
        default: return "";
    }
}

void send(const std::string& subject, const std::string& body) {
    const char* address = settings::get(settings::siSupportEmail);
    // When the mail can't be handed over, an alert shows the address in place of &email, so the
    // player can still write by other means.
    if (platform::sendMail(address, subject.c_str(), body.c_str())) return;
    platform::showAlert("", replaced(text("IDS_SUPPORT_NO_MAIL"), "&email", address, kMaxNoMailText).c_str(),
                        nullptr);
}

}  // namespace

namespace root {

void sendSupportEmail(int32_t kind, const char* playerText) {
    std::string body = "\n\n\n\n";
    if (playerText) body += std::string(playerText) + "\n\n";
    // The system block goes last, so a long player text pushes it towards the cut at kMaxBlock and
    // its tail is lost first.
    body += std::string(text("IDS_SUPPORT_DESCRIPTION")) + "\n" + text("IDS_SUPPORT_BODY") + "\n" + systemBlock();
    const std::string subject =
        std::string("Support request (VELK v&version)").append(subjectSuffix(kind)).substr(0, kMaxSubject);
    // For kind 1 the subject has 32 + 32 = 64 characters; replacing the 8 of &version with the 5
    // of 2.5.0 leaves 61, well under kMaxSubject.
    send(replaced(subject, "&version", "2.5.0", kMaxSubject), body.substr(0, kMaxBlock));
}

void sendCorporationReportEmail(const char* uid, const char* name, const char* description) {
    ZEV_ASSERT(uid && name && description && "withStr");
    // Where the assertion lets execution go on, this return keeps null from reaching the
    // std::string parameters below.
    if (!uid || !name || !description) return;
    std::string body = std::string("\n\n\n\n") + text("IDS_REPORT_BODY") + "\n";
    body += replaced(text("IDS_REPORT_UID"), "&uid", uid, kMaxReportBody) + "\n";
    body += replaced(text("IDS_REPORT_NAME"), "&name", name, kMaxReportBody) + "\n";
    body += replaced(text("IDS_REPORT_DESC"), "&desc", description, kMaxReportBody);
    // Each field was limited on its own, so together they can still exceed kMaxReportBody; this
    // cut takes the end of the description first.
    send(std::string(text("IDS_REPORT_SUBJECT")).substr(0, kMaxSubject), body.substr(0, kMaxReportBody));
}

}  // namespace root

// The build-information label at the bottom of the first screen and the admin-panel link behind it.
#include <cctype>
#include <string>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/graphics/2d/Sprite.h"
#include "ZEVEngine/native/graphics/2d/placed_sprites.h"
#include "ZEVEngine/native/graphics/Render.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "sources/gameAPI/game_tools.h"
#include "sources/gameplay/perf_manager/perf_manager.h"
#include "sources/root/root.h"

namespace {

constexpr const char* kLabelFont = "Arial-BoldMT";
constexpr int32_t kLabelFontSize = 12;
constexpr uint32_t kLabelWhite = 0xffffff;
constexpr uint32_t kLabelPlacement = 4;  // top-left corner
// Above the map, under the HUD: the HUD's buttons stand over the label where a small screen brings them together.
constexpr int32_t kLabelLayer = root::kHUDLayer - 1;
// A bit mask tested against the touch's modifiers, so other bits may be set as well.
constexpr uint32_t kAdminTapModifier = 1;

// Scripts may end any sprite, the label included: it is held by tracked reference.
lifetime::TrackedRef<Sprite> gLabel;
// One subscription serves all labels: it outlasts their rebuilding and ends in
// forgetHomeBuildInfo.
bool gTapSubscribed = false;
// The account and server of the link last logged; together they keep logAdminLinkOnChange from
// repeating itself.
SimpleString<64> gLinkAccountId;
SimpleString<256> gLinkBaseUrl;

const char* paramOr(plist::Element* params, const char* key, const char* fallback) {
    return plist::Elem(params).getElemByPath(key).getString(fallback);
}

// Builds the two-line label text. The config source is appended only when it is not empty, so
// "local" adds ", def: local", and the whole is cut to 255 characters.
std::string labelText(plist::Element* params) {
    SimpleString<256> text;
    text.format("name: %s\nv%s, %s, acc: %s, mem: %s, cpu: %s, tex: %s", paramOr(params, "device_name", "none"),
                "2.5.0", GSProtocol::getBaseUrl(true), account_new::getId(),
                perf_manager::getLevelDisplayName(perf_manager::getMemLevel()),
                perf_manager::getLevelDisplayName(perf_manager::getPerfLevel()),
                TextureLoader::getPreferredExtension());
    std::string result = text.c_str();
    const char* source = paramOr(params, "config_source", "");
    if (*source) result += std::string(", def: ") + source;
    result += ", git: 371";
    return result.substr(0, 255);
}

// Red marks the production server, yellow a server in the local network; any other keeps the
// label's white. Red is tested first and wins.
void colourByServer(Sprite* label) {
    std::string url = GSProtocol::getBaseUrl(true);
    // Lower case for the comparison; the cast to unsigned char is needed because tolower is
    // undefined for negative char values.
    for (char& c : url) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string host = settings::get(settings::siProductionGameServerHost);
    // The empty test matters: find with an empty host succeeds on every address and would colour
    // all servers red.
    if ((!host.empty() && url.find(host) != std::string::npos) || url == settings::get(settings::siProductionSecureUrl))
        label->setColorRGBA(1, 0, 0, 1);
    else if (url.find("192.168") != std::string::npos)
        label->setColorRGBA(1, 1, 0, 1);
}

// Creates the label, moves it to the bottom edge and colours it. If creation fails, gLabel stays
// empty and no touch subscription is made.
void makeLabel(bool visible) {
    float width = 0;
    float height = 0;
    if (Render* render = render::getRender()) render->getScreenSize(width, height);
    const placed_sprites::TextValues values{.maxWidth = static_cast<int32_t>(width)};
    // In screen points, as the taps it answers are.
    Sprite* label = placed_sprites::createText(labelText(account_new::getControlParams()).c_str(), values,
                                               kLabelLayer, 0, 0, sfScreenSpace, kLabelFont, kLabelFontSize,
                                               kLabelWhite, kLabelPlacement);
    gLabel = lifetime::TrackedRef<Sprite>(label);
    if (!label) return;
    // The position is that of the top-left corner, so the label's height is taken off the
    // screen's: height 768 and a label of 30 give y 738.
    label->setPosition(label->getX(), height - label->getHeight());
    colourByServer(label);
    label->setVisible(visible);
    if (!gTapSubscribed) {
        gTapSubscribed = true;
        event::subscribeHandler(EVENT_TOUCH, &root::onEvent);
    }
}

// Called on each label update, but logs only when the account or the server differs from the last
// logged pair.
void logAdminLinkOnChange() {
    const char* accountId = account_new::getId();
    const char* baseUrl = GSProtocol::getBaseUrl(true);
    if (gLinkAccountId == accountId && gLinkBaseUrl == baseUrl) return;
    gLinkAccountId = accountId;
    gLinkBaseUrl = baseUrl;
    // The account id is a credential of the player's page: the log shows only its end.
    ZEV_LOG_INFO("Link to admin panel is '%s'\n",
                 game_tools::getPlayerAdminUrl(game_tools::maskSecret(accountId).c_str()).c_str());
}

}  // namespace

namespace root {

// Rebuilds the label from scratch, since its text, colour and position all depend on values that
// may have changed. Without control parameters, or with game.disable_home_info set, the old label
// goes and none replaces it.
void updateHomeBuildInfo() {
    const Sprite* label = gLabel.get();
    // Read before the old label is destroyed, so a label hidden by the developer key stays hidden
    // after a resize. With no label yet, the new one is visible.
    const bool visible = !label || label->isVisible();
    destroyHomeBuildInfo();
    plist::Element* params = account_new::getControlParams();
    const bool disabled =
        plist::Elem(config::get(ctConfig)).getElemByPath("game.disable_home_info").getBool(false);
    if (params && !disabled) makeLabel(visible);
    logAdminLinkOnChange();
}

// A label already ended by a script gives a null reference here and is only forgotten.
void destroyHomeBuildInfo() {
    if (Sprite* label = gLabel.get()) label->destroy();
    gLabel = {};
}

// Full reset for the shutdown: besides the label it drops the touch subscription and the
// remembered link, so the next start logs the link again.
void forgetHomeBuildInfo() {
    destroyHomeBuildInfo();
    if (gTapSubscribed) event::unsubscribeHandler(EVENT_TOUCH, &root::onEvent);
    gTapSubscribed = false;
    gLinkAccountId = "";
    gLinkBaseUrl = "";
}

Sprite* getHomeBuildInfoLabel() { return gLabel.get(); }

void setHomeBuildInfoVisible(bool visible) {
    if (Sprite* label = gLabel.get()) label->setVisible(visible);
}

// Opens the player's admin page on a single new touch with the modifier bit set, inside the
// visible label. True only when the platform reports that it opened the link.
bool onHomeBuildInfoTap(const TouchEvent& touch) {
    if (touch.kind != TouchEvent::kBegan || touch.numChanged != 1 || !(touch.modifiers & kAdminTapModifier))
        return false;
    const Sprite* label = gLabel.get();
    if (!label || !label->isVisible()) return false;
    const TouchEvent::Point& point = touch.changedPoints[0];
    // Points on the border miss: for a label at x 10 and 200 wide, x must lie strictly between 10
    // and 210.
    if (point.x <= label->getX() || point.x >= label->getX() + label->getWidth() || point.y <= label->getY() ||
        point.y >= label->getY() + label->getHeight())
        return false;
    return platform::openURL(game_tools::getPlayerAdminUrl().c_str());
}

}  // namespace root

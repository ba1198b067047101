/*
 * Runs the chat client over a transport that refuses to connect or send, so the chat's own code
 * runs without a network. The maker is set before chat::init, so that it is in place when the chat
 * asks for a transport, and is cleared only after chat::shutdown.
 */
#include "fuzz/support/offline_chat.h"

#include "ZEVEngine/native/network/chat/Xmpp.h"
#include "ZEVEngine/native/network/chat/chat.h"
#include "sources/gameAPI/logic/PlayerInfo/PlayerInfo.h"
#include "sources/gameAPI/logic/StarBase.h"

namespace fuzz_support {

namespace {

// Takes every call and stays disconnected, as a transport whose connection attempts are refused.
class OfflineTransport final : public chat::Xmpp {
public:
    // The maker hands out an object made with new, so release has to end it; no member may be used
    // afterwards.
    void release() override { delete this; }
    bool connect(const chat::Credentials&) override { return false; }
    bool disconnect() override { return true; }
    int32_t getState() override { return chat::xsDisconnected; }
    int32_t takeReachedState() override { return chat::xsDisconnected; }
    bool sendMessage(const char*, const char*, const void*, uint32_t) override { return false; }
    bool sendPresence(const char*, bool) override { return false; }
    void setDisplayName(const char*) override {}
    void setCustomInfo(const char*) override {}
    bool popMessage(chat::AbstractMessageResponse&) override { return false; }
};

}  // namespace

void startOfflineChat(gameAPI::StarBase& base) {
    chat::testing::setTransportMaker([]() -> chat::Xmpp* { return new OfflineTransport(); });
    chat::init(base.getPlayerId(), base.getPlayerInfo().getName(), true);
    chat::connect(base.getPlayerInfo().getCountryCode());
}

void stopOfflineChat() {
    chat::shutdown();
    chat::testing::setTransportMaker(nullptr);
}

}  // namespace fuzz_support

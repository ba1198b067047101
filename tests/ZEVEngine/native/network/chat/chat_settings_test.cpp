// The chat's "network.chat_*" settings come from the configuration its host hands over.
#include <gtest/gtest.h>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/chat/chat_services.h"
#include "ZEVEngine/native/network/network_host.h"
#include "tests/support/engine_rig.h"

namespace {

// Builds a small configuration tree, serves it through the network host's callback and reads it
// back with the chat's typed getters, then removes the host and reads again.
class ChatSettingsTest : public support::EngineRig {
protected:
    ChatSettingsTest() : EngineRig({.through = "plist::init"}) {}
};

TEST_F(ChatSettingsTest, ComeFromTheHostsConfigurationElseTheDefault) {
    // Static because the captureless lambda passed to install can only name a variable with static
    // storage.
    static plist::Elem sConfiguration;
    sConfiguration = plist::createElement(plist::tDict, nullptr, nullptr);
    // The dot in a setting name marks the nesting: "network.chat_host" is key "chat_host" inside
    // this dictionary.
    plist::Elem network = sConfiguration.addDict("network");
    network.addString("chat_host", "chat.example");
    network.addInt("chat_background_lifetime", 90);
    network.addFloat("chat_reconnect_delay", 2.5f);
    network_host::install({.configuration = [] { return sConfiguration.get(); }});

    using namespace chat::services;
    EXPECT_STREQ(getSettingString("network.chat_host", "default"), "chat.example");
    EXPECT_EQ(getSettingInt("network.chat_background_lifetime", 1), 90);
    EXPECT_FLOAT_EQ(getSettingFloat("network.chat_reconnect_delay", 1.0f), 2.5f);
    // This key was never added, so 7 comes back even with a configuration installed.
    EXPECT_EQ(getSettingInt("network.chat_absent", 7), 7);

    // Without a configuration every setting is its default.
    network_host::remove();
    EXPECT_STREQ(getSettingString("network.chat_host", "default"), "default");
    EXPECT_EQ(getSettingInt("network.chat_background_lifetime", 1), 1);
    // Released only after remove(), while no installed callback can still hand the tree out.
    plist::releaseElement(sConfiguration.get());
}

}  // namespace

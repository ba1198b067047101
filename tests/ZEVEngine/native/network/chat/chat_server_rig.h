#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/ZEVEngine/native/core/core_rig.h"
#include "ZEVEngine/native/network/chat/Xmpp.h"
#include "tests/support/prosody/prosody_server.h"
#include "tests/support/pump.h"
#include "tests/support/tls/test_certificate_authority.h"
#include "tests/ZEVEngine/native/network/chat/xmpp_peer.h"

// The engine's core modules, a test CA and Prosody with the accounts "engine", "peer" and "other".
class ChatServerRig : public CoreRig {
protected:
    static constexpr const char* kRoom = "room1@conference.localhost";

    explicit ChatServerRig(const char* through = "task::init") : CoreRig(through) {}

    void SetUp() override {
        CoreRig::SetUp();
        mCa = support::TestCertificateAuthority::create();
        ASSERT_TRUE(mCa);
        startProsody({"localhost", "conference.localhost"}, true);
    }
    void TearDown() override {
        mPeer.reset();
        mProsody.reset();
        CoreRig::TearDown();
    }

    // Replaces the running server with one for the given certificate names and TLS offer.
    void startProsody(const std::vector<std::string>& names, bool offerTls) {
        mProsody.reset();
        support::TlsFiles files = mCa->issueServerCertificate("server", names, {"127.0.0.1"});
        ASSERT_FALSE(files.certificatePath.empty());
        mProsody = std::make_unique<support::ProsodyServer>(support::ProsodyOptions{
            files.certificatePath, files.privateKeyPath, offerTls,
            {{"engine", "engine-pass"}, {"peer", "peer-pass"}, {"other", "other-pass"}}, false});
        ASSERT_TRUE(mProsody->start());
    }

    chat::Credentials credentials(const char* user = "engine", const char* password = "engine-pass") const {
        chat::Credentials c;
        c.userId = "42";
        c.displayName = "Engine";
        c.userJID.format("%s@localhost/game", user);
        c.systemJID = "system@localhost";
        c.password = password;
        c.customPort = mProsody->port();
        c.host = "127.0.0.1";
        c.caFile = mCa->caFilePath().c_str();
        return c;
    }

    // The other party, connected and present.
    XmppPeer& peer() {
        if (!mPeer) {
            mPeer = std::make_unique<XmppPeer>();
            EXPECT_TRUE(mPeer->connect("peer@localhost/phone", "peer-pass", mProsody->port(), mCa->caFilePath()));
            EXPECT_TRUE(pumpUntil([&] { return mPeer->isConnected(); }));
        }
        return *mPeer;
    }

    // Runs frames of the real elapsed time (and the peer's loop) until pred holds; false when the limit
    // passes first.
    template <typename Pred>
    bool pumpUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        support::RealTimeFrames frames;
        return support::stepUntil(pred, limit, [&] {
            if (mPeer) mPeer->pump(2);
            else std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frames();
        });
    }
    // Runs frames for a while whatever happens.
    void pumpFor(std::chrono::milliseconds time) {
        pumpUntil([] { return false; }, time);
    }

    std::unique_ptr<support::TestCertificateAuthority> mCa;
    std::unique_ptr<support::ProsodyServer> mProsody;
    std::unique_ptr<XmppPeer> mPeer;
};

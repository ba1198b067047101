#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ZEVEngine/native/network/chat/Xmpp.h"

// A chat transport whose states the test moves, for timings a real connection cannot pin down: it reaches
// the states it is told, one or several between two frames, and records what the chat asks of it.
class ScriptedXmpp final : public chat::Xmpp {
public:
    // Makes the chat's transports of this kind while alive.
    struct Install {
        Install() {
            chat::testing::setTransportMaker([]() -> chat::Xmpp* {
                if (onMade) onMade();
                return new ScriptedXmpp();
            });
        }
        ~Install() { chat::testing::setTransportMaker(nullptr); }
    };

    // Runs as each transport is made, when set: the moment the chat sets up its connection.
    static inline void (*onMade)() = nullptr;

    // The transport the chat holds; null once released.
    static ScriptedXmpp* current() { return sCurrent; }

    // The chat thread reached the state.
    void reach(int32_t state) {
        mState = state;
        mReached.push_back(state);
    }

    int connects() const { return mConnects; }
    int disconnects() const { return mDisconnects; }
    // Presences sent while connected: room JID ("" for the general one) and whether unavailable.
    const std::vector<std::pair<std::string, bool>>& presences() const { return mPresences; }

    void release() override { delete this; }
    bool connect(const chat::Credentials&) override {
        ++mConnects;
        return mState != chat::xsConnected;
    }
    bool disconnect() override {
        ++mDisconnects;
        return true;
    }
    int32_t getState() override { return mState; }
    int32_t takeReachedState() override {
        if (mReached.empty()) return mState;
        const int32_t state = mReached.front();
        mReached.pop_front();
        return state;
    }
    bool sendMessage(const char*, const char*, const void*, uint32_t) override { return mState == chat::xsConnected; }
    bool sendPresence(const char* roomJid, bool unavailable) override {
        if (mState != chat::xsConnected) return false;
        mPresences.emplace_back(roomJid ? roomJid : "", unavailable);
        return true;
    }
    void setDisplayName(const char*) override {}
    void setCustomInfo(const char*) override {}
    bool popMessage(chat::AbstractMessageResponse&) override { return false; }

private:
    ScriptedXmpp() { sCurrent = this; }
    ~ScriptedXmpp() override {
        if (sCurrent == this) sCurrent = nullptr;
    }

    static inline ScriptedXmpp* sCurrent = nullptr;
    int32_t mState = chat::xsNone;
    std::deque<int32_t> mReached;
    int mConnects = 0;
    int mDisconnects = 0;
    std::vector<std::pair<std::string, bool>> mPresences;
};

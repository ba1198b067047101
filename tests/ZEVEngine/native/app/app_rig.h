#pragma once

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "tests/support/engine_rig.h"
#include "tests/support/game_server/game_server.h"

// The game server on loopback that the engine's account talks to. Its define service holds every request,
// so the account stays before authentication and a test drives the initial loading itself.
class HeldGameServer {
public:
    bool start() {
        if (!mServer.start()) return false;
        mServer.setBehaviour(support::GameServer::kDefineServiceKey, support::Behaviour::hang);
        settings::set(settings::siGameServerUrl, mServer.url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, mServer.url(false).c_str());
        settings::set(settings::siDefineServiceHost, mServer.hostAndPort().c_str());
        return true;
    }
    // After app::shutdown: the held request ends, and its transfer closes before the next start-up.
    void afterShutdown() {
        mServer.releaseHangs();
        EXPECT_TRUE(support::pollUntil([] { return !zev_curl::isShutdownPending(); }));
    }
    ~HeldGameServer() {
        mServer.stop();
        settings::resetAll();
    }
    size_t requestCount() const { return mServer.requestCount(); }
    bool waitForRequests(size_t count) const { return mServer.waitForRequests(count, support::kWaitLimit); }
    std::vector<support::RecordedRequest> requests() const { return mServer.requests(); }

private:
    support::GameServer mServer{support::GameServerOptions{}};
};

// What the engine told the platform hooks and the test's event handlers, in order. Every entry is also printed
// as "[record] <entry>" so that a test reading the log sees it among the log lines.
class AppRecord {
public:
    static std::vector<std::string>& entries() {
        static std::vector<std::string> list;
        return list;
    }
    static void add(const std::string& entry) {
        entries().push_back(entry);
        std::printf("[record] %s\n", entry.c_str());
        std::fflush(stdout);
    }
    static std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(entries());
        return taken;
    }

    static bool setGlobalValue(const char* key, const char* value) {
        add(std::string("setGlobalValue ") + key + "=" + value);
        return true;
    }
    static bool trackAnalyticsEvent(const char* category, const char* action, const char* label, const char* value) {
        add(std::string("trackAnalyticsEvent ") + category + "/" + action + "/" + label + "/" + value);
        return true;
    }
    static void onInitialLoadingProgress(int32_t progress) { add("onInitialLoadingProgress " + std::to_string(progress)); }
    static void onInitialLoadingComplete() {
        add(std::string("onInitialLoadingComplete, complete=") + (app::isInitialLoadingComplete() ? "yes" : "no"));
    }
    static void step(const char* name) { add(std::string("step ") + name); }

    // Hooks that report what the engine publishes at start-up and during the initial loading.
    static void installHooks() {
        platform::setSetGlobalValueCallback(&setGlobalValue);
        platform::setTrackAnalyticsEventCallback(&trackAnalyticsEvent);
        platform::setOnInitialLoadingProgressCallback(&onInitialLoadingProgress);
        platform::setOnInitialLoadingCompleteCallback(&onInitialLoadingComplete);
    }
    // Has the recorder enter deliveries of the event among the entries.
    static void recordEvent(support::EventRecorder& events, unsigned char number) {
        events.listen(number, [](unsigned char delivered, void*) {
            add("event " + std::to_string(delivered));
            return std::any();
        });
    }
    // The events the engine application posts.
    static void recordAppEvents(support::EventRecorder& events) {
        for (unsigned char number : {1, 2, 3, 5, 6, 11, 12, 13}) recordEvent(events, number);
    }
};

// The engine started as a shell starts it, with the recording hooks installed; shut down after each test.
class AppRig : public support::EngineRig {
protected:
    AppRig() : EngineRig({.params = [this](EngineInitParams& params) { customise(params); }}) {}

    void SetUp() override {
        EngineRig::SetUp();
        ASSERT_TRUE(mGameServer.start());
        start();
    }
    void TearDown() override {
        if (mRunning) stop();
        AppRecord::take();
        EngineRig::TearDown();
    }
    void start(bool tablet = false) {
        AppRecord::take();
        AppRecord::installHooks();
        platform::setIsTabletCallback(tablet ? +[] { return true; } : +[] { return false; });
        ASSERT_TRUE(startThrough(support::kAllSteps));
        AppRecord::recordAppEvents(events);
        mRunning = true;
        AppRecord::take();
    }
    void stop() {
        stopAfter(nullptr);
        mGameServer.afterShutdown();
        mRunning = false;
    }
    virtual void customise(EngineInitParams&) {}

    HeldGameServer mGameServer;
    bool mRunning = false;
};

/*
 * Base fixture for tests that talk to the game server and the content server. SetUp works in two
 * stages: the engine comes up as far as plist::init, the settings are pointed at the loopback
 * servers, and then the rest starts through GSProtocol::init, so the network modules find the test
 * addresses from the beginning. Events are copied as they are posted, and tests read them back
 * with seenOf or order. TearDown undoes the second stage and lets pending transfers end before the
 * servers stop.
 */
#pragma once

// The engine modules under content and account, temporary storage roots, the test game server and
// content server on loopback, and a recorder of the engine events these modules post.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/task.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/stream/network_stream.h"
#include "ZEVEngine/native/network/zev_curl.h"
#include "tests/ZEVEngine/native/network/gs_rig.h"
#include "tests/support/content_server/content_server.h"
#include "tests/support/engine_rig.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/tls/rig_certificates.h"

// A copy taken while the event is delivered; which of the two data fields is filled depends on the
// event.
struct PostedEvent {
    int event;
    intptr_t value;     // the data value, or the int32 the data points to
    std::string text;   // event 36's name
};

class ServerRig : public support::EngineRig {
protected:
    // Stops at plist::init so that SetUp can still change settings before the network modules
    // start. The device id is fixed, which makes it predictable in requests.
    ServerRig()
        : EngineRig({.through = "plist::init", .storage = true, .params = [](EngineInitParams& params) {
                         std::snprintf(params.deviceId, sizeof(params.deviceId), "%s", "DEV-0001");
                     }}) {}

    void SetUp() override {
        EngineRig::SetUp();
        root = storage->root();
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        // Checked before the pointer is used in the next line; without a certificate authority the
        // test ends here.
        ASSERT_TRUE(rigCertificates().ca);
        settings::set(settings::siCAFile, rigCertificates().ca->caFilePath().c_str());
        ASSERT_TRUE(gameServer.start());
        ASSERT_TRUE(contentServer.start());
        settings::set(settings::siGameServerUrl, gameServer.url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, gameServer.url(true).c_str());
        settings::set(settings::siDefineServiceHost, gameServer.hostAndPort().c_str());
        // Listening starts before the second stage, so events posted during the modules' start are
        // recorded too.
        for (unsigned char number : kRecorded) events.listen(number, &copyPosted);
        ASSERT_TRUE(startThrough("GSProtocol::init"));
        // Requests go out under the device id until an account module names an account.
        event::fire(EVENT_ACCOUNT_ID_CHANGED, nullptr);
    }

    void TearDown() override {
        stopAfter("plist::init");
        // Transfers still closing need their servers, so these are stopped only after the wait,
        // which lasts 20 seconds at most.
        EXPECT_TRUE(pumpUntil([] { return !zev_curl::isShutdownPending(); }));
        gameServer.stop();
        contentServer.stop();
        EngineRig::TearDown();
        // Clears the server addresses and the certificate file path, which would otherwise remain
        // for the next test.
        settings::resetAll();
    }

    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return EngineRig::pumpUntil(done, limit);
    }

    std::vector<PostedEvent> seenOf(int number) const { return events.dataOf<PostedEvent>(number); }
    std::vector<int> order() const { return events.numbers(); }

    // Set in SetUp and empty before it.
    std::filesystem::path root;
    // Built before SetUp runs, so the signature suffix is the one in the settings at construction;
    // changing the setting later does not reach the server.
    support::GameServer gameServer{{settings::get(settings::siRequestSignatureSuffix), rigCertificates().loopback}};
    support::ContentServer contentServer{{rigCertificates().loopback, {}}};

private:
    static constexpr unsigned char kRecorded[] = {
        EVENT_CONFIGS_UPDATE_INFO,        EVENT_CONTENT_REQUEST_COMPLETE,    EVENT_CONTENT_DOWNLOADING_PROGRESS,
        EVENT_CONTENT_DOWNLOADING_COMPLETE, EVENT_CONTENT_DOWNLOADING_ERROR, EVENT_CONTENT_SETUP,
        EVENT_STATIC_CONTENT_UPDATE_INFO, EVENT_ACCOUNT_AUTHENTICATED,       EVENT_ACCOUNT_ID_CHANGED,
        EVENT_ACCOUNT_SERVICE_STATE,      EVENT_DEFINE_SERVICE_PARAMS};

    static std::any copyPosted(unsigned char number, void* data) {
        PostedEvent e{number, 0, {}};
        if (number == EVENT_CONTENT_REQUEST_COMPLETE) {
            // The data may be null here, which is recorded as 0.
            e.value = data ? *static_cast<int32_t*>(data) : 0;
        } else if (number == EVENT_CONTENT_DOWNLOADING_ERROR) {
            // Copied into a string, so the record does not rely on the sender's text staying
            // alive.
            e.text = static_cast<const char*>(data);
        } else {
            // The pointer is stored as a number without being followed. For events that pass a
            // real address it can be compared, but not read from later.
            e.value = reinterpret_cast<intptr_t>(data);
        }
        return e;
    }
};

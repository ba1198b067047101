/*
 * Gives the request-layer tests a common base: it brings the engine up, points the settings at a
 * local game server and records the layer's events as plain copies. SetUp leaves the layer
 * unstarted, so a test can still change settings or server behaviour before it calls startLayer.
 * From there a test makes requests, pumps until they are reported, and reads the copies back
 * through seenOf or finishedEvent. TearDown stops the server, shuts the layer down if it still
 * runs, and resets the settings and account before the engine itself goes down.
 */
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "tests/support/engine_rig.h"
#include "tests/support/game_server/game_server.h"
#include "tests/support/rig_device_info.h"
#include "tests/support/tls/rig_certificates.h"

// What a listener saw of one event 80 to 83, copied during the dispatch.
struct SeenEvent {
    int event = 0;
    // Kept for comparing with the handle a test holds; the request behind it may be gone once the
    // dispatch is over.
    GSRequest* request = nullptr;
    GSQueue* queue = nullptr;
    std::string url;
    // Holds the response status, or the connection state for EVENT_GS_CONNECTION_STATE; it stays
    // -1 for a queue-empty event, which carries neither.
    int32_t status = -1;
    int32_t errorCode = 0;
    std::string errorName;
    std::string errorMessage;
    std::string data;
    bool hasInfo = false;
    int32_t infoValue = 0;  // the answer list's "value", when it has one
    int32_t resultCode = 0;
    int32_t attempt = 0;
    uint32_t receiveCapacity = 0;  // the request's receive buffer during the dispatch
    TransferStats stats;
};

inline bool rigIsTablet() { return true; }

// The engine modules the request layer stands on, the test game server on loopback (HTTP and HTTPS with
// the test CA) and a recorder of the layer's events. The layer itself is started by startLayer.
class GSRig : public support::EngineRig {
protected:
    static constexpr const char* kDeviceId = "DEV-0001";
    static constexpr const char* kAccountId = "ACC-42";
    static constexpr const char* kAction = "proto_gs_api/test/action";

    // withStorage: temporary storage roots under the file module.
    explicit GSRig(bool withStorage = false)
        : EngineRig({.through = "plist::init", .storage = withStorage, .params = [](EngineInitParams& params) {
                         // The copy is bounded by the field's size and always ends in a zero, so a
                         // longer id would be cut, not overrun the struct.
                         std::snprintf(params.deviceId, sizeof(params.deviceId), "%s", kDeviceId);
                     }}) {}

    // The order matters: the CA must exist before its path is read, and the server must have
    // started before its two addresses go into the settings.
    void SetUp() override {
        EngineRig::SetUp();
        platform::setGetDeviceInfoCallback(&support::rigDeviceInfo);
        ASSERT_TRUE(rigCertificates().ca);
        settings::set(settings::siCAFile, rigCertificates().ca->caFilePath().c_str());
        ASSERT_TRUE(server.start());
        settings::set(settings::siGameServerUrl, server.url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, server.url(true).c_str());
        // The loop takes in both ends and relies on the ids being consecutive. An id added between
        // them would be recorded too, and copySeen would read its data as a Response unless it got
        // a branch of its own.
        for (unsigned char id = EVENT_GS_REQUEST_FINISHED; id <= EVENT_GS_REQUEST_RETRY; ++id) {
            events.listen(id, &copySeen);
        }
    }

    void TearDown() override {
        server.stop();
        // Shut down only what startLayer really started and stopLayer has not already ended. The
        // account and settings calls below undo process-wide state that would otherwise reach the
        // next test.
        if (mLayerStarted) GSProtocol::shutdown();
        account_new::testing::clearId();
        account_new::testing::setControlParams(nullptr);
        settings::resetAll();
        EngineRig::TearDown();
    }

    // GSProtocol::init, then the account id (when given) or the device id as the account.
    bool startLayer(const char* accountId = kAccountId) {
        // The flag is set before the early return, so a failed init leaves it false and TearDown
        // does not shut down a layer that never started.
        mLayerStarted = GSProtocol::init();
        if (!mLayerStarted) return false;
        if (accountId) {
            account_new::_setAuthenticatedID(accountId);
        } else {
            // No id is set on this path, so the change event is fired by hand, without data.
            event::fire(EVENT_ACCOUNT_ID_CHANGED, nullptr);
        }
        return true;
    }
    void stopLayer() {
        if (mLayerStarted) GSProtocol::shutdown();
        // Clearing the flag keeps TearDown from a second shutdown and lets a test call startLayer
        // again with other settings.
        mLayerStarted = false;
    }

    // Searches everything recorded so far, so it returns at once when the report is already there.
    // Requests are matched by address alone: a test that makes several in turn should clear the
    // events between them, or an old report could answer for a new request.
    bool pumpUntilFinished(GSRequest* request) {
        return pumpUntil([this, request] { return finishedEvent(request) != nullptr; });
    }

    // Returns copies, which stay valid while further events are recorded, unlike the pointer from
    // finishedEvent.
    std::vector<SeenEvent> seenOf(int eventId) const { return events.dataOf<SeenEvent>(eventId); }
    // The request's finished event, valid until the next event is recorded; nullptr before it.
    const SeenEvent* finishedEvent(GSRequest* request) const {
        for (const support::EventRecorder::Entry& entry : events.entries()) {
            // The pointer form of any_cast gives nullptr for an entry of another type, so foreign
            // entries are skipped instead of throwing.
            const auto* e = std::any_cast<SeenEvent>(&entry.data);
            if (e && e->event == EVENT_GS_REQUEST_FINISHED && e->request == request) return e;
        }
        return nullptr;
    }

    // The integer sits under "value", the key copySeen reads into infoValue, so tests can tell
    // answers apart by number.
    static gs_protocol::Response plistAnswer(int32_t value, std::optional<int32_t> serverTime = std::nullopt) {
        return support::GameServer::success("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>value</key><integer>" +
                                                std::to_string(value) + "</integer></dict></plist>",
                                            serverTime);
    }

    GSRequest* request(const char* actionOrURL = kAction, GSQueue* queue = nullptr) {
        KeyValues args;
        addKeyValue(args, "arg", "1");
        return GSProtocol::makeRequest(actionOrURL, args, queue ? queue : GSProtocol::getDefaultQueue());
    }

    // The signature suffix is read while the fixture is being constructed, before SetUp or a test
    // body can change that setting.
    support::GameServer server{{settings::get(settings::siRequestSignatureSuffix), rigCertificates().loopback}};
    bool mLayerStarted = false;

private:
    // The event id decides what data points to: a queue, a ConnectionState or a Response. A wrong
    // branch would misread memory, so a new event id needs its own case here.
    static std::any copySeen(unsigned char eventId, void* data) {
        SeenEvent e;
        e.event = eventId;
        if (eventId == EVENT_GS_QUEUE_EMPTY) {
            e.queue = static_cast<GSQueue*>(data);
        } else if (eventId == EVENT_GS_CONNECTION_STATE) {
            const auto* state = static_cast<GSProtocol::ConnectionState*>(data);
            e.status = state->state;
            e.url = state->url;
        } else {
            const auto* r = static_cast<GSProtocol::Response*>(data);
            e.request = r->request;
            e.queue = r->queue;
            e.url = r->url;
            e.status = r->status;
            e.errorCode = r->errorCode;
            e.errorName = r->errorName;
            e.errorMessage = r->errorMessage;
            // Copied by length, so zero bytes inside the body survive; a null body leaves the
            // string empty.
            if (r->data) e.data.assign(reinterpret_cast<const char*>(r->data), r->dataSize);
            e.hasInfo = r->info != nullptr;
            // 0 is also the default for a missing "value", so check hasInfo where the difference
            // matters.
            e.infoValue = plist::Elem(r->info).getElem("value").getInt(0);
            e.resultCode = r->resultCode;
            e.attempt = r->attempt;
            e.stats = r->stats;
            if (r->request && r->request->receiveBuffer) e.receiveCapacity = r->request->receiveBuffer->capacity;
        }
        return e;
    }
};

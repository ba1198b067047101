// Requests per second through the whole game-server request layer (envelope, signature, queue, libcurl
// multi transport, answer parsing, event 80) against the test game server on loopback, next to raw libcurl
// sending the same POST bodies with the same number of transfers in flight. Both run on kept-alive
// connections, so the figures are of the request handling, not of TCP set-up. "vs_raw_curl" is the layer's
// rate divided by the median rate of the measured raw runs.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/common/account_new.h"
#include "ZEVEngine/native/common/network_link.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/network_host.h"
#include "tests/support/game_server/game_server.h"

namespace {

constexpr const char* kAction = "proto_gs_api/bench/echo";
constexpr int kBatch = 2000;
constexpr int kInFlight = 16;

bool deviceInfo(platform::DeviceInfoKind, char* buffer, uint32_t size) {
    std::snprintf(buffer, size, "bench");
    return true;
}

// The engine modules, the layer and the server, made once for the program.
struct Rig {
    Rig() {
        vary::init();
        vary::createQueue(0, vary::VaryQueueDesc{24, 0.01f, 0.05f, "ENGINE_VARY_APP_QUEUE"});
        event::init();
        plist::init();
        platform::setGetDeviceInfoCallback(&deviceInfo);
        ready = server.start();
        server.setAnswer(kAction, support::GameServer::success(
                                      "<plist version=\"1.0\"><dict><key>value</key><integer>1</integer></dict></plist>"));
        settings::set(settings::siGameServerUrl, server.url(false).c_str());
        settings::set(settings::siGameServerSecureUrl, server.url(false).c_str());
        network_host::install(network_link::host());
        ready = ready && GSProtocol::init();
        account_new::_setAuthenticatedID("bench-account");
        queue = GSProtocol::createQueue(32, true, 15, 1, false);
        event::subscribeHandler(EVENT_GS_REQUEST_FINISHED, &onFinished);
        // One request through the layer gives the exact body raw libcurl sends.
        send(1);
        const std::vector<support::RecordedRequest> received = server.requests();
        if (!received.empty()) body = received.back().body;
        ready = ready && !body.empty() && failures == 0;
    }

    ~Rig() {
        event::unsubscribeHandler(EVENT_GS_REQUEST_FINISHED, &onFinished);
        GSProtocol::shutdown();
        network_host::remove();
        server.stop();
        plist::shutdown();
        event::shutdown();
        vary::shutdown();
    }

    static void onFinished(unsigned char, void* data) {
        const auto* response = static_cast<GSProtocol::Response*>(data);
        ++finished;
        if (response->status != GSProtocol::Response::sCompleted) ++failures;
    }

    // count requests through the layer, kInFlight at a time.
    void send(int count) {
        finished = 0;
        int made = 0;
        KeyValues args;
        addKeyValue(args, "action", "echo");
        while (finished < count) {
            while (made < count && made - finished < kInFlight) {
                if (GSProtocol::makeRequest(kAction, args, queue) == GS_HANDLE_INVALID) break;
                ++made;
            }
            app::update(0.02f);
        }
    }

    // A worker per connection: the layer's and the raw loop's connections both stay open between batches.
    support::GameServer server{{.keptAliveConnections = 4 * kInFlight}};
    GSQueue* queue = nullptr;
    std::string body;
    bool ready = false;
    static inline int finished = 0;
    static inline int failures = 0;
};

Rig& rig() {
    static Rig instance;
    return instance;
}

// Rate of each raw run with its iteration count: the runs that find the iteration count come first.
struct RawRun {
    int64_t iterations;
    double rate;
};
std::vector<RawRun>& rawRuns() {
    static std::vector<RawRun> runs;
    return runs;
}

// The median rate of the measured raw runs (those with the most iterations); 0 when none ran.
double rawRate() {
    int64_t most = 0;
    for (const RawRun& run : rawRuns()) most = std::max(most, run.iterations);
    std::vector<double> rates;
    for (const RawRun& run : rawRuns()) {
        if (run.iterations == most) rates.push_back(run.rate);
    }
    if (rates.empty()) return 0;
    std::sort(rates.begin(), rates.end());
    return rates[rates.size() / 2];
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// count POSTs of the layer's body with raw libcurl: one multi handle, kInFlight easy handles reused.
void sendRaw(CURLM* multi, std::vector<CURL*>& handles, curl_slist* headers, const std::string& url,
             const std::string& body, int count) {
    int made = 0;
    int done = 0;
    std::vector<CURL*> idle = handles;
    while (done < count) {
        while (made < count && !idle.empty()) {
            CURL* handle = idle.back();
            idle.pop_back();
            curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(handle, CURLOPT_USERAGENT, "zev");
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
            curl_multi_add_handle(multi, handle);
            ++made;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            curl_multi_remove_handle(multi, message->easy_handle);
            idle.push_back(message->easy_handle);
            ++done;
        }
    }
}

void BM_RawCurl(benchmark::State& state) {
    Rig& r = rig();
    if (!r.ready) {
        state.SkipWithError("rig not ready");
        return;
    }
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> handles(kInFlight);
    for (CURL*& handle : handles) {
        handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // as the layer's handles
    }
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type:application/octet-stream");
    headers = curl_slist_append(headers, "Expect:");
    const std::string url = r.server.url(false) + kAction;

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sendRaw(multi, handles, headers, url, r.body, kBatch);
        r.server.clearRequests();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rawRuns().push_back({static_cast<int64_t>(state.iterations()), static_cast<double>(state.iterations()) * kBatch / seconds});
    state.SetItemsProcessed(state.iterations() * kBatch);

    curl_slist_free_all(headers);
    for (CURL* handle : handles) curl_easy_cleanup(handle);
    curl_multi_cleanup(multi);
}

void BM_GSProtocol(benchmark::State& state) {
    Rig& r = rig();
    if (!r.ready) {
        state.SkipWithError("rig not ready");
        return;
    }
    Rig::failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        r.send(kBatch);
        r.server.clearRequests();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (Rig::failures > 0) state.SkipWithError("requests failed");
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (const double raw = rawRate(); raw > 0) {
        state.counters["vs_raw_curl"] = static_cast<double>(state.iterations()) * kBatch / seconds / raw;
    }
}

BENCHMARK(BM_RawCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GSProtocol)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

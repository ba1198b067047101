/*
 * Hands finished game-server responses to script procedures and publishes the server clock
 * helpers. deliverResponse wraps the engine's response in a handle that lives on its stack, lends
 * the info tree for the call and takes it back afterwards. The response itself is neither copied
 * nor owned.
 */
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/lua/luaZevCalls.h"
#include "ZEVEngine/native/lua/exports/luaZevServiceExports.h"

namespace {

using GSProtocol::Response;

ScriptElem getInfo(ScriptResponse* r) { return r->info; }
int32_t getStatus(ScriptResponse* r) { return r->response->status; }
const char* getUrl(ScriptResponse* r) { return r->response->url; }
int32_t getErrorCode(ScriptResponse* r) { return r->response->errorCode; }

// A decimal text (leading spaces and a sign allowed, up to the first other character) less the server time, in
// 32-bit arithmetic that wraps instead of overflowing.
int32_t getTimeDifferenceWithServerTime(const char* timestamp) {
    ZEV_ASSERT(timestamp != nullptr);
    if (!timestamp) return 0;
    // Text without digits counts as 0, and a value beyond 64 bits is clamped by strtoll.
    const long long value = std::strtoll(timestamp, nullptr, 10);
    // Positive means the timestamp lies ahead of the server clock. For "100" at server time 160
    // the unsigned result is 4294967236, which reads as -60 when signed.
    const uint32_t difference = static_cast<uint32_t>(value) - static_cast<uint32_t>(GSProtocol::getServerTimeCurrent());
    return static_cast<int32_t>(difference);
}

}  // namespace

namespace engine_export {

void deliverResponse(const char* table, const char* procedure, const GSProtocol::Response& response) {
    ScriptResponse handle;
    handle.response = &response;
    handle.info = lendTree(response.info);
    callLuaProc(table, procedure, &handle);
    // Must follow the call: from here on, elements the script kept from this tree resolve to empty
    // ones, as they carry the same tree number. A response without info has tree number 0, which
    // endLoan ignores.
    endLoan(handle.info);
}

void exportServerResponses() {
    luaExportConstants("GSProtocolResponse", {{"sCompleted", Response::sCompleted},
                                              {"sFailed", Response::sFailed},
                                              {"sCancelled", Response::sCancelled},
                                              {"sConnectionError", Response::sConnectionError},
                                              {"sConnectionTimeout", Response::sConnectionTimeout}});
    luaExportClass<ScriptResponse>({
        {"getInfo", luaMethod<&getInfo>},
        {"getStatus", luaMethod<&getStatus>},
        {"getUrl", luaMethod<&getUrl>},
        {"getErrorCode", luaMethod<&getErrorCode>},
    });
    luaExportFunctions({
        {"GSProtocol_getTimeDifferenceWithServerTime", luaFunction<&getTimeDifferenceWithServerTime>},
        {"GSProtocol_isDebug", luaFunction<&GSProtocol::isDebug>},
        {"getServerTimeCurrent", luaFunction<&GSProtocol::getServerTimeCurrent>},
    });
}

}  // namespace engine_export

#include "common/account_new.h"

#include "core/engine_events.h"
#include "core/event.h"
#include "core/plist.h"
#include "core/prerequisites.h"
#include "core/zev_log.h"
#include "tools/simple_string.h"

namespace {

SimpleString<64> gAccountId;
plist::Element* gControlParams = nullptr;

}  // namespace

namespace account_new {

bool hasId() { return !gAccountId.empty(); }

const char* getId() { return gAccountId.c_str(); }

void _setAuthenticatedID(const char* id) {
    ZEV_ASSERT(id);
    if (!id) return;
    ZEV_LOG_INFO("ZEV Account ID is '%s'\n", id);
    const uint32_t length = simple_string_impl::strlen(id);
    gAccountId.assign(id, length < gAccountId.capacity() ? length : gAccountId.capacity());
    event::fire(EVENT_ACCOUNT_ID_CHANGED, nullptr);
}

plist::Element* getControlParams() { return gControlParams; }

}  // namespace account_new

#ifdef ZEV_TEST_HOOKS
namespace account_new::testing {

void setControlParams(plist::Element* params) {
    if (gControlParams) plist::releaseElement(gControlParams);
    gControlParams = params;
}

void clearId() { gAccountId.clear(); }

}  // namespace account_new::testing
#endif

/*
 * Wraps each change of the base in a payments operation of the script kind, opened before the
 * change and lasting until the call ends. The base's own result is returned as it is, so a refusal
 * reaches the caller as false.
 */
#include "sources/gameAPI/logic/actions/script_changes.h"

#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/payments/PaymentOperation.h"

namespace script_changes {

bool addResource(gameAPI::StarBase& base, gameAPI::resources::ResourceType type, int32_t count) {
    payments::Operation change(base, "script resource change", payments::Kind::script);
    return base.addResource(type, count);
}

bool addCrystals(gameAPI::StarBase& base, int32_t count, const char* reason) {
    payments::Operation change(base, "script crystals change", payments::Kind::script);
    return base.addCrystals(count, reason);
}

bool addAntimatter(gameAPI::StarBase& base, int32_t count) {
    payments::Operation change(base, "script antimatter change", payments::Kind::script);
    return base.addAntimatter(count);
}

}  // namespace script_changes

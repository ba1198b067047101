#pragma once

namespace plist {
class Element;
}

// The player's account identity on the device and the define service's parameters. So far only what the
// request envelope reads: the account id and the parameters of event 118.
namespace account_new {

// The account id is not empty.
bool hasId();
// The account id; "" when none.
const char* getId();
// Sets the account id (at most 63 characters) and posts EVENT_ACCOUNT_ID_CHANGED.
void _setAuthenticatedID(const char* id);
// The define-service parameters; null until an answer was parsed.
plist::Element* getControlParams();

}  // namespace account_new

#ifdef ZEV_TEST_HOOKS
namespace account_new::testing {

// Test builds only: the parameters of the next event 118 (the module takes the tree; null releases it),
// and a forgotten account id without an event.
void setControlParams(plist::Element* params);
void clearId();

}  // namespace account_new::testing
#endif

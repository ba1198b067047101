#pragma once

// Coupon codes: one code at a time goes to the game server, and the crystals it rewards are credited to the own
// base and told to its script listener. Codes never appear whole in the log. Main thread only.
namespace coupons {

void init();
void shutdown();
// False for an empty code, while a code is pending, or outside the own base.
bool useKey(const char* code);
void onEvent(unsigned char event, void* data);

}  // namespace coupons

#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

struct lua_State;

// The memory of the property-list trees the scripts make or load. Every name and storage block comes from the
// script state's own allocator, so it counts against the script memory limit together with the script heap; the
// element objects come from the scripts' share of the element pool, so the engine's own documents always find
// elements left.
namespace luaTreeMemory {

// Elements the scripts' trees may hold at once.
constexpr uint32_t kElementShare = plist::kElementPoolCapacity / 4;

// The allocator of the scripts' trees in the state L (made on first use; it lives while an element of it does).
// Trees made with it must not outlive the state: the program copies a tree it takes over.
plist::Allocator* allocatorOf(lua_State* L);
// Called once the state's trees have been freed, as the state closes: the allocator gives nothing more.
void stateClosing(lua_State* L);
// True when `bytes` more would fit now (what a change of a tree is about to take): asked before a change, so the
// change itself never runs short halfway. False is logged as a refusal of `what`.
bool admit(lua_State* L, uint64_t bytes, const char* what);
// Elements of the scripts' trees alive now.
uint32_t elementsHeld();

}  // namespace luaTreeMemory

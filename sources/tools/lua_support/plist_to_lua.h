#pragma once

#include "ZEVEngine/native/core/plist.h"

struct lua_State;

// Pushes a property-list tree as a script value: dictionaries and arrays as tables (arrays from 1), data as text.
void pushPlistToLua(lua_State* L, plist::Elem elem);

#pragma once

#include "ZEVEngine/native/lua/luaZevClasses.h"

namespace revenge_helper_export {

// The class table RevengeHelper has no objects; its functions act on the loaded star base's revenge and on the
// values kept from one star base to the next.
struct RevengeHelper {};

void exportClass();

}  // namespace revenge_helper_export

ZEV_LUA_CLASS(revenge_helper_export::RevengeHelper, "RevengeHelper");

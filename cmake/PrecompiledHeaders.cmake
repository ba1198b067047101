# Headers parsed once per target instead of once per unit: the standard library and Lua everywhere, protobuf's
# runtime with the game's schema where the game is, and the test framework in the test programs, which share one per
# support tier. The tree's own headers stay out, so that a change to one of them rebuilds only its users.
set(ZEV_PCH_STANDARD <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <functional> <map>
  <memory> <optional> <string> <vector> <lua.hpp>)
set(ZEV_PCH_SCHEMA [["sources/gameAPI/protocol/proto/profile_data.pb.h"]])

# A library of the engine or the platform: the standard library and Lua.
function(zev_precompile_standard target)
  target_precompile_headers(${target} PRIVATE ${ZEV_PCH_STANDARD})
endfunction()

# The game's libraries: nearly all their units read the schema. The first one given builds the header, the others
# reuse it.
function(zev_precompile_game first)
  target_precompile_headers(${first} PRIVATE ${ZEV_PCH_STANDARD} ${ZEV_PCH_SCHEMA})
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${first})
  endforeach()
endfunction()

# The test programs of one support tier: the first one given builds the header, the others reuse it (their flags
# are the same). The engine's tier, which has no game, leaves the schema out.
function(zev_precompile_tests tier first)
  set(headers ${ZEV_PCH_STANDARD} <gtest/gtest.h> <gmock/gmock.h>)
  if(NOT tier STREQUAL "engine")
    list(APPEND headers ${ZEV_PCH_SCHEMA})
  endif()
  target_precompile_headers(${first} PRIVATE ${headers})
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${first})
  endforeach()
endfunction()

# The compiler cache keys a unit on its precompiled header's contents, not the time it was made.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

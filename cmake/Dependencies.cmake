# Every library the project links comes from Debian's packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Lua 5.1's C++ build is linked in from its static archive (in liblua5.1-0-dev with the shared one): the program's
# calls into the library, and the library's calls of its own API, are then direct calls instead of calls through the
# shared library's linkage table, which every native function of the sandbox would pay on each call of the API.
pkg_check_modules(LUA REQUIRED lua5.1-c++)
find_library(LUA_STATIC_LIBRARY NAMES liblua5.1-c++.a PATHS ${LUA_LIBDIR} /usr/lib/x86_64-linux-gnu REQUIRED)
add_library(zev_lua STATIC IMPORTED)
set_target_properties(zev_lua PROPERTIES IMPORTED_LOCATION ${LUA_STATIC_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES "${LUA_INCLUDE_DIRS}" INTERFACE_LINK_LIBRARIES "m;dl")
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libssl libcrypto)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LZO REQUIRED IMPORTED_TARGET lzo2)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(PROTOBUF_LITE REQUIRED IMPORTED_TARGET protobuf-lite)
pkg_check_modules(STROPHE REQUIRED IMPORTED_TARGET libstrophe)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# System fonts of the shell's text rendering.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# HTTP(S) server of the test rigs and of the local game server tool.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# bit32 for Lua 5.1 (lua-bit32-dev): linked in and opened by the script host. Debian's C++ build of
# Lua keeps the C names of the API (extern "C") and only raises errors as C++ exceptions, so this
# library, built as C, links against it and its errors unwind through its frames.
# Its static archive as well, so its calls reach the same copy of the library.
find_library(LUA_BIT32_STATIC_LIBRARY NAMES liblua5.1-bit32.a PATHS /usr/lib/x86_64-linux-gnu REQUIRED)
add_library(zev_lua_bit32 STATIC IMPORTED)
set_target_properties(zev_lua_bit32 PROPERTIES IMPORTED_LOCATION ${LUA_BIT32_STATIC_LIBRARY} INTERFACE_LINK_LIBRARIES zev_lua)
find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
find_program(PROTOC_EXECUTABLE protoc REQUIRED)

if(ZEV_BUILD_TESTS OR ZEV_BUILD_BENCH)
  find_package(GTest REQUIRED)
endif()
if(ZEV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

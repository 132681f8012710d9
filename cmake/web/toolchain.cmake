# The browser build: Emscripten's own toolchain, finding libraries only in the
# prefix that scripts/web/build-deps fills. Neither the host's libraries nor
# Emscripten's stand-in SDL2 config (which would fetch a port) may be picked.
#
#   -DCMAKE_TOOLCHAIN_FILE=cmake/web/toolchain.cmake -DVELUNORA_WEB_DEPS=<cache>/prefix
# (or VELUNORA_WEB_DEPS in the environment).

if(NOT VELUNORA_WEB_DEPS)
  set(VELUNORA_WEB_DEPS "$ENV{VELUNORA_WEB_DEPS}")
endif()
if(NOT VELUNORA_WEB_DEPS)
  message(FATAL_ERROR "VELUNORA_WEB_DEPS: give the prefix that scripts/web/build-deps installed into")
endif()
get_filename_component(VELUNORA_WEB_DEPS "${VELUNORA_WEB_DEPS}" ABSOLUTE)
# try_compile projects read this file again, without the cache.
set(ENV{VELUNORA_WEB_DEPS} "${VELUNORA_WEB_DEPS}")

find_program(VELUNORA_EMCC emcc REQUIRED)
get_filename_component(_velunora_em_root "${VELUNORA_EMCC}" REALPATH)
get_filename_component(_velunora_em_root "${_velunora_em_root}" DIRECTORY)
include("${_velunora_em_root}/cmake/Modules/Platform/Emscripten.cmake")

list(PREPEND CMAKE_FIND_ROOT_PATH "${VELUNORA_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${VELUNORA_WEB_DEPS}")
# pkg-config runs only while configuring: point it at the prefix alone.
set(ENV{PKG_CONFIG_LIBDIR} "${VELUNORA_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# One threading and exception model for the whole program: single-threaded,
# and WebAssembly's own exceptions (smaller and faster than the JavaScript
# ones; they rule out ASYNCIFY, so loops go through emscripten_set_main_loop).
# The libraries are C and need neither.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
# SDL's audio calls two runtime functions the linker would otherwise drop; the
# setting goes through a response file since CMake mangles its "$".
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions @${CMAKE_CURRENT_LIST_DIR}/sdl-audio.rsp")
# CMake would append its own -O3 to an _INIT value.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")

# Linking runs emscripten's JavaScript tools under node; a node that is not
# Debian's own does not look in Debian's module folders (acorn lives there).
set(_velunora_node_path "$ENV{NODE_PATH}")
foreach(_dir /usr/share/nodejs /usr/lib/nodejs /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/nodejs)
  if(IS_DIRECTORY "${_dir}")
    list(APPEND _velunora_node_path "${_dir}")
  endif()
endforeach()
string(REPLACE ";" ":" _velunora_node_path "${_velunora_node_path}")
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${_velunora_node_path}")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${_velunora_node_path}")

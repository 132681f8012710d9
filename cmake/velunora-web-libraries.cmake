# The browser build's libraries: SDL2 and its add-ons, FreeType, SQLite and
# expat, built statically for the browser into VELUNORA_WEB_DEPS by
# scripts/web/build-deps and found through its pkg-config files only.
if(NOT VELUNORA_WEB_DEPS)
  set(VELUNORA_WEB_DEPS "$ENV{VELUNORA_WEB_DEPS}")
endif()
if(NOT VELUNORA_WEB_DEPS OR NOT EXISTS "${VELUNORA_WEB_DEPS}/lib/pkgconfig")
  message(FATAL_ERROR "VELUNORA_WEB_DEPS: give the prefix that scripts/web/build-deps installed into")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${VELUNORA_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELUNORA_WEB_LIBS REQUIRED sdl2 SDL2_image SDL2_ttf SDL2_mixer sqlite3 expat)
add_library(velunora_web_libs INTERFACE)
target_include_directories(velunora_web_libs INTERFACE ${VELUNORA_WEB_LIBS_STATIC_INCLUDE_DIRS})
target_link_options(velunora_web_libs INTERFACE ${VELUNORA_WEB_LIBS_STATIC_LDFLAGS})
target_compile_options(velunora_web_libs INTERFACE ${VELUNORA_WEB_LIBS_STATIC_CFLAGS_OTHER})
set(VELUNORA_SDL2 velunora_web_libs)
set(VELUNORA_EXPAT velunora_web_libs)

# nlohmann/json is headers only: the host's, alone in a folder of their own,
# since the host's include folder must not reach the browser's C library.
find_path(VELUNORA_HOST_JSON_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELUNORA_HOST_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-headers)
file(CREATE_LINK ${VELUNORA_HOST_JSON_DIR}/nlohmann ${CMAKE_BINARY_DIR}/host-headers/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${CMAKE_BINARY_DIR}/host-headers)

# Single-threaded, WebAssembly's own exceptions (catch must work; they rule
# out ASYNCIFY, so the loop is the browser's, emscripten_set_main_loop).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

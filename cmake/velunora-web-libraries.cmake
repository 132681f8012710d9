# The browser build's libraries: SDL2 and its add-ons, FreeType, SQLite and
# expat, built statically for the browser into VELUNORA_WEB_DEPS by
# scripts/web/build-deps, and found there only. The toolchain
# (cmake/web/toolchain.cmake) sets the threading and exception model.
if(NOT VELUNORA_WEB_DEPS)
  set(VELUNORA_WEB_DEPS "$ENV{VELUNORA_WEB_DEPS}")
endif()
if(NOT VELUNORA_WEB_DEPS OR NOT EXISTS "${VELUNORA_WEB_DEPS}/lib/pkgconfig")
  message(FATAL_ERROR "VELUNORA_WEB_DEPS: give the prefix that scripts/web/build-deps installed into")
endif()
# Linked by their archives' paths: emcc takes "-lSDL2" for a request of its
# own SDL2 port, which it would download.
add_library(velunora_web_libs INTERFACE)
foreach(lib SDL2_image SDL2_ttf SDL2_mixer freetype SDL2 sqlite3 expat)
  find_library(VELUNORA_WEB_LIB_${lib} NAMES lib${lib}.a PATHS ${VELUNORA_WEB_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
  target_link_libraries(velunora_web_libs INTERFACE ${VELUNORA_WEB_LIB_${lib}})
endforeach()
target_include_directories(velunora_web_libs INTERFACE ${VELUNORA_WEB_DEPS}/include ${VELUNORA_WEB_DEPS}/include/SDL2)
set(VELUNORA_SDL2 velunora_web_libs)
set(VELUNORA_EXPAT velunora_web_libs)

# nlohmann/json is headers only: the host's, alone in a folder of their own,
# since the host's include folder must not reach the browser's C library.
find_path(VELUNORA_HOST_JSON_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELUNORA_HOST_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-headers)
file(CREATE_LINK ${VELUNORA_HOST_JSON_DIR}/nlohmann ${CMAKE_BINARY_DIR}/host-headers/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${CMAKE_BINARY_DIR}/host-headers)

# The app for the browser: build-web/app/ holds index.html, velunora.js,
# velunora.wasm and velunora.data (the content, the fonts and the music,
# preloaded into the page's file system).
file(GLOB VELUNORA_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(velunora_web STATIC ${VELUNORA_WEB_SOURCES} ${VELUNORA_SDL_AUDIO_SOURCES})
target_link_libraries(velunora_web PUBLIC velunora_sdl velunora_sqlite_access)
target_compile_definitions(velunora_web PRIVATE VELUNORA_VERSION="${PROJECT_VERSION}")

set(VELUNORA_WEB_OUT ${CMAKE_BINARY_DIR}/app)
set(VELUNORA_WEB_MEDIA ${CMAKE_BINARY_DIR}/media)
set(VELUNORA_WEB_PAGE ${CMAKE_SOURCE_DIR}/src/platform/web/page)

# The music, the chime and the timer's ambient sound, rendered from their
# scripts as on the desktop.
add_custom_command(OUTPUT ${VELUNORA_WEB_MEDIA}/audio/fondo_musica.ogg
  COMMAND bash ${CMAKE_SOURCE_DIR}/content/make-music ${VELUNORA_WEB_MEDIA}/audio/fondo_musica.ogg
  DEPENDS ${CMAKE_SOURCE_DIR}/content/make-music COMMENT "Rendering the background music")
add_custom_command(OUTPUT ${VELUNORA_WEB_MEDIA}/audio/notification_alert.ogg
  COMMAND bash ${CMAKE_SOURCE_DIR}/content/make-chime ${VELUNORA_WEB_MEDIA}/audio/notification_alert.ogg
  DEPENDS ${CMAKE_SOURCE_DIR}/content/make-chime COMMENT "Rendering the reminder chime")
add_custom_command(OUTPUT ${VELUNORA_WEB_MEDIA}/audio/ambiente_temporizador.ogg
  COMMAND bash ${CMAKE_SOURCE_DIR}/content/make-ambient ${VELUNORA_WEB_MEDIA}/audio/ambiente_temporizador.ogg
  DEPENDS ${CMAKE_SOURCE_DIR}/content/make-ambient COMMENT "Rendering the timer's ambient sound")
add_custom_target(velunora_web_media DEPENDS
  ${VELUNORA_WEB_MEDIA}/audio/fondo_musica.ogg ${VELUNORA_WEB_MEDIA}/audio/notification_alert.ogg
  ${VELUNORA_WEB_MEDIA}/audio/ambiente_temporizador.ogg)

# The faces text is drawn with (fonts-noto-core, else fonts-dejavu-core).
find_file(VELUNORA_WEB_FONT_REGULAR NAMES NotoSans-Regular.ttf DejaVuSans.ttf
  PATH_SUFFIXES truetype/noto truetype/dejavu PATHS /usr/share/fonts NO_CMAKE_FIND_ROOT_PATH)
find_file(VELUNORA_WEB_FONT_BOLD NAMES NotoSans-Bold.ttf DejaVuSans-Bold.ttf
  PATH_SUFFIXES truetype/noto truetype/dejavu PATHS /usr/share/fonts NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELUNORA_WEB_FONT_REGULAR OR NOT VELUNORA_WEB_FONT_BOLD)
  message(FATAL_ERROR "no Noto Sans or DejaVu Sans to put in the page (fonts-noto-core or fonts-dejavu-core)")
endif()
get_filename_component(VELUNORA_WEB_FONT_REGULAR_NAME ${VELUNORA_WEB_FONT_REGULAR} NAME)
get_filename_component(VELUNORA_WEB_FONT_BOLD_NAME ${VELUNORA_WEB_FONT_BOLD} NAME)

file(GLOB_RECURSE VELUNORA_WEB_CONTENT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/data/* ${CMAKE_SOURCE_DIR}/content/img/*)

add_executable(velunora_web_app src/app/main_web.cpp)
target_link_libraries(velunora_web_app PRIVATE velunora_app velunora_web)
set_target_properties(velunora_web_app PROPERTIES OUTPUT_NAME velunora SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${VELUNORA_WEB_OUT})
target_link_options(velunora_web_app PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--pre-js ${VELUNORA_WEB_PAGE}/pre.js"
  # One option each: CMake would fold repeated "--preload-file" words into one.
  "--preload-file=${CMAKE_SOURCE_DIR}/content/data@/content/data"
  "--preload-file=${CMAKE_SOURCE_DIR}/content/img@/content/img"
  "--preload-file=${VELUNORA_WEB_MEDIA}/audio@/media/audio"
  "--preload-file=${VELUNORA_WEB_FONT_REGULAR}@/fonts/${VELUNORA_WEB_FONT_REGULAR_NAME}"
  "--preload-file=${VELUNORA_WEB_FONT_BOLD}@/fonts/${VELUNORA_WEB_FONT_BOLD_NAME}")
# The page's scripts are copied after the link: a change to one links again.
set_property(TARGET velunora_web_app APPEND PROPERTY LINK_DEPENDS ${VELUNORA_WEB_PAGE}/pre.js ${VELUNORA_WEB_CONTENT}
  ${VELUNORA_WEB_PAGE}/push-subscription.js ${VELUNORA_WEB_PAGE}/sw-push.js ${VELUNORA_WEB_PAGE}/index.html)
add_dependencies(velunora_web_app velunora_web_media)
# The page and its icon beside the program, and a gzip copy of what the page
# loads, which the server sends to a browser that takes gzip.
find_program(VELUNORA_GZIP gzip REQUIRED)
add_custom_command(TARGET velunora_web_app POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${VELUNORA_WEB_PAGE}/index.html ${VELUNORA_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${VELUNORA_WEB_PAGE}/oauth.html ${VELUNORA_WEB_OUT}/oauth.html
  COMMAND ${CMAKE_COMMAND} -E copy ${VELUNORA_WEB_PAGE}/push-subscription.js ${VELUNORA_WEB_OUT}/push-subscription.js
  COMMAND ${CMAKE_COMMAND} -E copy ${VELUNORA_WEB_PAGE}/sw-push.js ${VELUNORA_WEB_OUT}/sw-push.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/content/img/logo.svg ${VELUNORA_WEB_OUT}/logo.svg
  COMMAND ${VELUNORA_GZIP} -9 -n -k -f index.html logo.svg push-subscription.js sw-push.js velunora.js velunora.wasm
    velunora.data
  WORKING_DIRECTORY ${VELUNORA_WEB_OUT})
add_custom_target(web ALL DEPENDS velunora_web_app)

# The browser build (emcmake cmake ... from scripts/web.sh). The same engine,
# game and app sources as the desktop, with the web backend in place of SDL and
# libcurl; content the browser draws (sprites, fonts, sounds) goes in a
# preloaded package, texts the game parses stay embedded.
set(RILLMARK_SIMDJSON_DIR "" CACHE PATH "Folder with simdjson.cpp and simdjson.h (amalgamated)")
if(NOT EXISTS "${RILLMARK_SIMDJSON_DIR}/simdjson.cpp")
  message(FATAL_ERROR "RILLMARK_SIMDJSON_DIR must hold simdjson.cpp and simdjson.h (scripts/web.sh fetches them)")
endif()
# glm is header-only: its Debian headers are used through a folder of their
# own, so the host's C library headers stay out of the include path.
find_path(GLM_HOST_INCLUDE glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(GLM_INCLUDE ${CMAKE_BINARY_DIR}/glm-include)
file(MAKE_DIRECTORY ${GLM_INCLUDE})
file(CREATE_LINK ${GLM_HOST_INCLUDE}/glm ${GLM_INCLUDE}/glm SYMBOLIC)

add_compile_options(-Wall -Wextra -Wno-unused-command-line-argument)
add_compile_options(-fmacro-prefix-map=${CMAKE_CURRENT_SOURCE_DIR}/=)
# Exceptions are used by the game's parsers (std::stoi and friends).
add_compile_options(-fexceptions)
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

add_library(rillmark_simdjson STATIC ${RILLMARK_SIMDJSON_DIR}/simdjson.cpp)
target_include_directories(rillmark_simdjson SYSTEM PUBLIC ${RILLMARK_SIMDJSON_DIR})
target_compile_options(rillmark_simdjson PRIVATE -w)

add_library(rillmark_glm INTERFACE)
target_include_directories(rillmark_glm SYSTEM INTERFACE ${GLM_INCLUDE})

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp platform/web/*.cpp)
# The browser's fetch replaces libcurl, its event loop the desktop's threads.
list(REMOVE_ITEM PLATFORM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform/http.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/analytics_desktop.cpp)
add_library(rillmark_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(rillmark_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(rillmark_platform PUBLIC rillmark_glm rillmark_simdjson)
target_compile_definitions(rillmark_platform PUBLIC GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
include(cmake/version.cmake)

include(cmake/embed.cmake)
rillmark_embed(rillmark_content ${CMAKE_CURRENT_SOURCE_DIR}/content levels/* templates/*)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS
  rules/*.cpp widgets/*.cpp online/*.cpp sync/*.cpp core/*.cpp presentation/*.cpp screens/*.cpp)
add_library(rillmark_game STATIC ${GAME_SOURCES})
target_link_libraries(rillmark_game PUBLIC rillmark_platform)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
add_library(rillmark_app STATIC ${APP_SOURCES})
target_link_libraries(rillmark_app PUBLIC rillmark_game)
target_compile_definitions(rillmark_app PUBLIC RILLMARK_CONTENT_DIR="/content")

# The linker writes into raw/; stage.mjs makes the served site/ from it.
set(WEB_OUT ${CMAKE_BINARY_DIR}/raw)
set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
add_executable(rillmark app/main.cpp)
target_link_libraries(rillmark PRIVATE rillmark_app rillmark_content)
set_target_properties(rillmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_OUT} SUFFIX ".js")
set(content ${CMAKE_CURRENT_SOURCE_DIR}/content)
target_link_options(rillmark PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency,UTF8ToString
  -sEXIT_RUNTIME=0 -sINVOKE_RUN=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_rm_http_done,_rm_scene_state,_rm_camera_state,_rm_save_prefs,_rm_prefs_refresh,_rm_wake
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/web_library.js"
  "SHELL:--preload-file ${content}/sprites@/content/sprites"
  "SHELL:--preload-file ${content}/fonts@/content/fonts")
# Sounds are not in the package: the first screen does not need them, and the
# page fetches them after its first frame.
file(GLOB_RECURSE WEB_CONTENT CONFIGURE_DEPENDS ${content}/sprites/* ${content}/fonts/*)
file(GLOB WEB_JS CONFIGURE_DEPENDS platform/web/*.js)
set_property(TARGET rillmark APPEND PROPERTY LINK_DEPENDS "${WEB_CONTENT};${WEB_JS}")

# The page, its worker and manifest sit beside the code; the site is staged
# from them (hashed names, icons, compressed copies). The icons are drawn by
# the desktop build's SVG reader, and the manifest's screenshots are the
# desktop build's pictures (scripts/web.sh makes both).
set(RILLMARK_SVG_TO_PNG "" CACHE FILEPATH "The desktop build's rillmark_svg_to_png")
set(RILLMARK_WEB_SCREENSHOTS "" CACHE PATH "Folder with screenshot-menu.png and screenshot-play.png")
find_program(RILLMARK_NODE node REQUIRED)
file(GLOB WEB_PAGE CONFIGURE_DEPENDS platform/web/page/*)
add_custom_command(TARGET rillmark POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE} ${WEB_OUT}
  COMMAND ${RILLMARK_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/stage.mjs --raw ${WEB_OUT} --out ${WEB_SITE}
    --icon ${content}/sprites/app-icon.svg --sounds ${content}/sounds --svg-to-png ${RILLMARK_SVG_TO_PNG}
    --screenshots ${RILLMARK_WEB_SCREENSHOTS}
  VERBATIM)
set_property(TARGET rillmark APPEND PROPERTY LINK_DEPENDS
  "${WEB_PAGE};${CMAKE_CURRENT_SOURCE_DIR}/platform/web/stage.mjs;${content}/sprites/app-icon.svg")

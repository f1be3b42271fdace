# The web build (WebAssembly, WebGL 2), configured with emcmake and -DTILLBROOK_TARGET=web.
# The same platform, game and app code as the desktop; the services that reach the outside
# world take their web backends: the window, HTTP and the file host's address, and the
# preference store's syncing to the browser's storage. The third-party libraries come from
# scripts/bootstrap-web, which lists their folders in TILLBROOK_WEB_PREFIXES_FILE.

set(TILLBROOK_WEB_PREFIXES_FILE "$ENV{HOME}/.cache/tillbrook-web/prefixes.cmake"
  CACHE FILEPATH "The third-party folders written by scripts/bootstrap-web")
include(${TILLBROOK_WEB_PREFIXES_FILE})
list(APPEND CMAKE_FIND_ROOT_PATH ${TILLBROOK_WEB_PREFIXES})
list(APPEND CMAKE_PREFIX_PATH ${TILLBROOK_WEB_PREFIXES})

# The compatibility <coroutine> maps onto std::experimental, which this clang calls deprecated.
add_compile_options(-Wall -Wextra -pthread -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fexceptions)

set(WEB_INCLUDE_DIRS)
foreach(prefix ${TILLBROOK_WEB_PREFIXES})
  foreach(dir include include/SDL2 include/bullet include/stb include/freetype2)
    if(IS_DIRECTORY ${prefix}/${dir})
      list(APPEND WEB_INCLUDE_DIRS ${prefix}/${dir})
    endif()
  endforeach()
endforeach()
set(WEB_LIBRARIES)
foreach(lib SDL2_ttf freetype SDL2_mixer SDL2 BulletDynamics BulletCollision LinearMath
    sqlite3)
  find_library(WEB_LIB_${lib} ${lib} PATHS ${TILLBROOK_WEB_PREFIXES} PATH_SUFFIXES lib
    NO_DEFAULT_PATH REQUIRED)
  list(APPEND WEB_LIBRARIES ${WEB_LIB_${lib}})
endforeach()

# Desktop-only backends, and the desktop's front ends (headless runs, the window loop): curl,
# the embedded host, the SDL window (the web window stands in), EGL offscreen pictures, PNG
# files (zlib), the libraries opened on first use (linked here) and Recast/Detour (the
# walkable grid stands in).
file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX
  ".*/platform/(net/HttpClient|net/CurlLibrary|device/FileHost|device/LoopbackFileServer|window/SdlWindow|gfx/OffscreenContext|gfx/PngFile|system/LazyLibraries|navigation/NavMesh|navigation/NavMeshBuilder|navigation/NavMeshMemory|navigation/NavTileCache)\\.cpp$")
add_library(tillbrook_platform OBJECT ${PLATFORM_SOURCES})
target_include_directories(tillbrook_platform PUBLIC ${CMAKE_SOURCE_DIR})
# First, so that <coroutine> finds the compatibility header.
target_include_directories(tillbrook_platform BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/web/compat)
target_include_directories(tillbrook_platform SYSTEM PUBLIC ${WEB_INCLUDE_DIRS})
target_compile_definitions(tillbrook_platform PUBLIC FMT_HEADER_ONLY
  TILLBROOK_WEB)

# The same layers as the desktop: platform -> plugins -> game -> the page.
file(GLOB_RECURSE PLUGIN_SOURCES CONFIGURE_DEPENDS plugins/*.cpp)
add_library(tillbrook_plugins OBJECT ${PLUGIN_SOURCES})
target_link_libraries(tillbrook_plugins PUBLIC tillbrook_platform)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  core/*.cpp gameplay/*.cpp farming/*.cpp frontend/*.cpp)
add_library(tillbrook_game OBJECT ${GAME_SOURCES})
target_link_libraries(tillbrook_game PUBLIC tillbrook_plugins)

set(APP_SOURCES app/AppSettings.cpp app/WebMain.cpp)
add_executable(tillbrook_web ${APP_SOURCES})
target_link_libraries(tillbrook_web PRIVATE tillbrook_game tillbrook_plugins tillbrook_platform
  ${WEB_LIBRARIES})
set_target_properties(tillbrook_web PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The package (scenes, assets, the font) in the page's file system at /package, as the
# desktop keeps it beside the binary.
set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
target_link_options(tillbrook_web PRIVATE
  -sPTHREAD_POOL_SIZE=4 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  -sFETCH=0 -sTOTAL_STACK=5242880 -lidbfs.js
  # This emscripten's HTML minifier call is broken; the page is small anyway.
  -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@/package/scenes"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/package/assets"
  "SHELL:--preload-file ${WEB_FONT}@${WEB_FONT}"
  "SHELL:--shell-file ${WEB_DIR}/index.html"
  "SHELL:--pre-js ${WEB_DIR}/prejs.js"
  "SHELL:--js-library ${WEB_DIR}/library.js")
# The package is written at link time: any scene or asset changed links the page again.
file(GLOB_RECURSE WEB_PACKAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/*
  ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET tillbrook_web APPEND PROPERTY LINK_DEPENDS
  ${WEB_DIR}/index.html ${WEB_DIR}/prejs.js ${WEB_DIR}/library.js ${WEB_PACKAGE_FILES})

# The page's other files beside it.
add_custom_command(TARGET tillbrook_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/manifest.webmanifest ${WEB_DIR}/sw.js
    ${CMAKE_BINARY_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${WEB_DIR}/icons ${CMAKE_BINARY_DIR}/icons)

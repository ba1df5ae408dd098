# The browser build (the `web` preset: Debian's emscripten). CMakeLists.txt includes this file
# when the compiler is emscripten; everything the compiler and linker must do differently for the
# browser is here. What behaves differently at run time is behind src/platform/PlatformDrivers.h
# (src/platform/web/), never an #ifdef in the game's code. docs/web.md says how it all fits.

# The libraries come from scripts/build-web, built from Debian's source packages. Emscripten's own
# ports (-sUSE_SDL=2 ...) download at build time, and the SDL2 config in emscripten's sysroot
# belongs to that port: CMake looks in our root first and takes SDL2 from it by name.
if(DEFINED ENV{SUNDOWN_WEB_ROOT} AND NOT "$ENV{SUNDOWN_WEB_ROOT}" STREQUAL "")
  set(SUNDOWN_WEB_ROOT "$ENV{SUNDOWN_WEB_ROOT}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(SUNDOWN_WEB_ROOT "$ENV{XDG_CACHE_HOME}/sundown-web/current")
else()
  set(SUNDOWN_WEB_ROOT "$ENV{HOME}/.cache/sundown-web/current")
endif()
if(NOT EXISTS "${SUNDOWN_WEB_ROOT}/.merged")
  message(FATAL_ERROR "no browser libraries in ${SUNDOWN_WEB_ROOT}: run scripts/build-web (or set SUNDOWN_WEB_ROOT)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${SUNDOWN_WEB_ROOT}")
list(PREPEND CMAKE_PREFIX_PATH "${SUNDOWN_WEB_ROOT}")
set(SDL2_DIR "${SUNDOWN_WEB_ROOT}/lib/cmake/SDL2")
set(ENV{PKG_CONFIG_LIBDIR} "${SUNDOWN_WEB_ROOT}/lib/pkgconfig:${SUNDOWN_WEB_ROOT}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Debian's emcc runs its JavaScript tools (at link time) with the node on PATH, which finds their
# modules only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# libc++ 13 lacks <coroutine>, floating-point std::from_chars and std::bit_cast: web/compat fills
# them in, ahead of libc++ on the include path.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
# Exceptions are off by default in emscripten; the coroutine hand-offs (symmetric transfer) need
# real tail calls, which also rules out Asyncify. One thread: no -pthread anywhere.
add_compile_options(-fexceptions -mtail-call)
# Web requests go through the browser (emscripten_fetch) instead of libcurl.
add_link_options(-fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1 -sFETCH=1)

# The page sees the source tree's content at this path in its file system (preloaded below).
set(SUNDOWN_RUNTIME_SOURCE_DIR /sundown)

file(GLOB SUNDOWN_WEB_SCRIPTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.js)

# The tunes. There is no FluidSynth for the browser, so every score is rendered when the page is
# built, by the desktop build's own renderer (tools/MusicClips.cpp, a native program scripts/build-web
# builds and names in SUNDOWN_MUSIC_CLIPS_TOOL), into an Ogg Vorbis clip packed beside its score,
# where the page's renderer reads it (src/platform/audio/PrerenderedMusic.h). A changed score or
# renderer renders again.
if(DEFINED ENV{SUNDOWN_MUSIC_CLIPS_TOOL} AND NOT "$ENV{SUNDOWN_MUSIC_CLIPS_TOOL}" STREQUAL "")
  set(SUNDOWN_MUSIC_CLIPS_TOOL "$ENV{SUNDOWN_MUSIC_CLIPS_TOOL}" CACHE FILEPATH "the native score renderer" FORCE)
endif()
if(NOT SUNDOWN_MUSIC_CLIPS_TOOL)
  message(FATAL_ERROR "no native score renderer: run scripts/build-web, which builds it (or set SUNDOWN_MUSIC_CLIPS_TOOL)")
endif()
file(GLOB SUNDOWN_SCORES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/music/*.score)
set(SUNDOWN_MUSIC_CLIPS)
set(SUNDOWN_MUSIC_PRELOADS)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/music)
foreach(score ${SUNDOWN_SCORES})
  get_filename_component(name ${score} NAME_WE)
  set(clip ${PROJECT_BINARY_DIR}/music/${name}.ogg)
  add_custom_command(OUTPUT ${clip}
    COMMAND ${SUNDOWN_MUSIC_CLIPS_TOOL} ${score} ${clip}
    DEPENDS ${score} ${SUNDOWN_MUSIC_CLIPS_TOOL}
    COMMENT "Rendering the tune ${name}" VERBATIM)
  list(APPEND SUNDOWN_MUSIC_CLIPS ${clip})
  list(APPEND SUNDOWN_MUSIC_PRELOADS "SHELL:--preload-file ${clip}@${SUNDOWN_RUNTIME_SOURCE_DIR}/content/music/${name}.ogg")
endforeach()
add_custom_target(sundown_web_music DEPENDS ${SUNDOWN_MUSIC_CLIPS})

# sundown_web_page(TARGET PAGES EXPORT): links TARGET as TARGET.js (a factory function named EXPORT
# that starts one run), .wasm and .data (the content and the fonts), and puts the pages (a list of
# file names in web/) and the pages' scripts beside them; .data also holds the rendered tunes. The pages are ours rather than emcc's generated one (whose HTML
# minifier is broken in Debian's emscripten).
function(sundown_web_page target pages export)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  list(TRANSFORM pages PREPEND ${PROJECT_SOURCE_DIR}/web/)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pages} ${SUNDOWN_WEB_SCRIPTS} $<TARGET_FILE_DIR:${target}>)
  set(fonts /usr/share/fonts/truetype/dejavu)
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@${SUNDOWN_RUNTIME_SOURCE_DIR}/content"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf"
    ${SUNDOWN_MUSIC_PRELOADS}
    -lidbfs.js
    -sEXIT_RUNTIME=1 -sMODULARIZE=1 -sEXPORT_NAME=${export}
    "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','ENV']")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/content/build.json
    ${SUNDOWN_MUSIC_CLIPS})
  add_dependencies(${target} sundown_web_music)
endfunction()

# The web build (a configure of its own, with Debian's emscripten toolchain
# file; `make web` runs it into build-web/): the same engine and game sources,
# the browser platform in engine/platform/web/, the GL renderer on WebGL 2 with
# the GLSL ES preludes, and app/web_main.cpp as the entry. The link writes
# wobble.html (from web/shell.html), wobble.js, wobble.wasm and wobble.data
# (data/ and assets/ packed for the page's virtual file system), and the page's
# manifest and icons are copied beside them.
#
# Emscripten keeps its compiled system libraries in a cache. The build points
# it into build-web/ (EM_CACHE; `make web` sets it for the configure step too)
# so a clean machine builds them there once and nothing outside the checkout
# is written. Debian's node finds emscripten's JavaScript tools through
# NODE_PATH.

set(WOBBLE_EM_CACHE "${CMAKE_BINARY_DIR}/em-cache" CACHE PATH "Emscripten's cache of system libraries")
set(WOBBLE_EM_ENV env "EM_CACHE=${WOBBLE_EM_CACHE}" "EM_FROZEN_CACHE=" "NODE_PATH=/usr/share/nodejs")
set(CMAKE_C_COMPILER_LAUNCHER ${WOBBLE_EM_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${WOBBLE_EM_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${WOBBLE_EM_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${WOBBLE_EM_ENV})

# Header-only libraries come from the host's Debian packages. The host's
# /usr/include as a whole must not reach the web compiler (its C library
# headers are not emscripten's), so only these folders are linked in.
set(WOBBLE_WEB_INCLUDE "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${WOBBLE_WEB_INCLUDE}")
foreach(dir nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "the web build needs /usr/include/${dir} (run scripts/install_deps.sh)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${WOBBLE_WEB_INCLUDE}/${dir}" SYMBOLIC)
endforeach()

# Components register themselves from static initialisers, so the archives
# are linked whole, as on the desktop; wasm-ld spells it as GNU ld does.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# libc++ 13 has only <experimental/coroutine> (engine/core/coroutine_compat.h),
# which clang 14 calls deprecated; nothing else is there to use.
set(WOBBLE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wno-deprecated-experimental-coroutine)
if(WOBBLE_WERROR)
  list(APPEND WOBBLE_WARNINGS -Werror)
endif()

add_library(wobble_web_flags INTERFACE)
target_include_directories(wobble_web_flags INTERFACE ${CMAKE_SOURCE_DIR})
target_include_directories(wobble_web_flags SYSTEM INTERFACE "${WOBBLE_WEB_INCLUDE}" "${WOBBLE_WEB_INCLUDE}/stb")
target_compile_definitions(wobble_web_flags INTERFACE WOBBLE_GLES=1 WOBBLE_HAS_GL=1 WOBBLE_WEB=1)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/platform/sdl/")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/render/gl/egl_")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/editor/")
add_library(engine STATIC ${ENGINE_SOURCES})
target_compile_options(engine PRIVATE ${WOBBLE_WARNINGS})
target_link_libraries(engine PUBLIC wobble_web_flags)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_compile_options(game PRIVATE ${WOBBLE_WARNINGS})
target_link_libraries(game PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,engine>")

# What the page downloads besides the code: the level data and the drawing
# assets, without the scripts that make them.
file(GLOB_RECURSE WOBBLE_WEB_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/* ${CMAKE_SOURCE_DIR}/assets/*)
set(WOBBLE_WEB_SHELL ${CMAKE_SOURCE_DIR}/web/shell.html)

add_executable(wobble ${CMAKE_SOURCE_DIR}/app/web_main.cpp ${CMAKE_SOURCE_DIR}/app/command_line.cpp)
set_target_properties(wobble PROPERTIES SUFFIX ".html")
target_compile_options(wobble PRIVATE ${WOBBLE_WARNINGS})
target_link_libraries(wobble PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,game>")
target_link_options(wobble PRIVATE
  "SHELL:-s USE_WEBGL2=1"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=33554432"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  "SHELL:-s EXPORTED_FUNCTIONS=['_main','_malloc','_free','_wobble_state','_wobble_platform_page_event']"
  "SHELL:--shell-file ${WOBBLE_WEB_SHELL}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *.py"
  "SHELL:--exclude-file *.md"
  "SHELL:--exclude-file *.sh")
set_property(TARGET wobble APPEND PROPERTY LINK_DEPENDS ${WOBBLE_WEB_SHELL} ${WOBBLE_WEB_DATA_FILES})

# The page's companions: the web manifest and the home-screen icons.
file(GLOB WOBBLE_WEB_STATIC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/static/*)
set(WOBBLE_WEB_STATIC_OUT "")
foreach(f ${WOBBLE_WEB_STATIC})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND WOBBLE_WEB_STATIC_OUT ${CMAKE_BINARY_DIR}/${name})
endforeach()
add_custom_target(wobble_page_files ALL DEPENDS ${WOBBLE_WEB_STATIC_OUT})

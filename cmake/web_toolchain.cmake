# The web build's compiler set-up, read before the engine and the game are
# defined (cmake/web.cmake then makes the page). `make web` configures
# build-web/ with Debian's emscripten toolchain file.
#
# Emscripten keeps its compiled system libraries in a cache. The build points
# it into build-web/ (EM_CACHE; `make web` sets it for the configure step too)
# so a clean machine builds them there once and nothing outside the checkout
# is written. Debian's acorn, which emscripten's JavaScript tools need, is
# found by the node on PATH through NODE_PATH.

set(WOBBLE_EM_CACHE "${CMAKE_BINARY_DIR}/em-cache" CACHE PATH "Emscripten's cache of system libraries")
set(WOBBLE_EM_ENV env "EM_CACHE=${WOBBLE_EM_CACHE}" "EM_FROZEN_CACHE=" "NODE_PATH=/usr/share/nodejs")
set(CMAKE_C_COMPILER_LAUNCHER ${WOBBLE_EM_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${WOBBLE_EM_ENV})
set(CMAKE_C_LINKER_LAUNCHER ${WOBBLE_EM_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${WOBBLE_EM_ENV})

# Components register themselves from static initialisers, so the archives
# are linked whole, as on the desktop; wasm-ld spells it as GNU ld does.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The GL renderer on OpenGL ES 3.0 / WebGL 2 headers and GLSL ES preludes.
add_compile_definitions(WOBBLE_GLES=1 WOBBLE_HAS_GL=1 WOBBLE_WEB=1)
# libc++ 13 has only <experimental/coroutine> (engine/core/coroutine_compat.h),
# which clang 14 calls deprecated; there is nothing else to use.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# nlohmann-json is header-only and comes from the host's Debian package. The
# host's /usr/include as a whole must not reach the web compiler (its C
# library's headers are not emscripten's), so only that folder is linked in.
# (stb's headers have a folder of their own, /usr/include/stb.)
set(WOBBLE_WEB_INCLUDE "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${WOBBLE_WEB_INCLUDE}")
foreach(dir nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "the web build needs /usr/include/${dir} (scripts/install_deps.sh installs it)")
  endif()
endforeach()
file(CREATE_LINK "/usr/include/nlohmann" "${WOBBLE_WEB_INCLUDE}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${WOBBLE_WEB_INCLUDE}")
